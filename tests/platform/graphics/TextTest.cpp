/*
 * Checks font lookup and metrics, the measuring and drawing of single lines, and the wrapping of
 * paragraphs. A name is resolved to a Font, which goes with the text to TextRenderer for one line
 * or to TextLayout for several. Results are held against fixed numbers or against one another,
 * such as character advances against the measured width. Drawing goes to an in-memory image, whose
 * ink box is compared with the measured size. The fixed widths belong to DejaVu Sans, so they hold
 * only when that name resolves to the real font.
 */
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextRenderer.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace platform::graphics;

namespace {

// Bounding box of pixels with any alpha; empty rect when nothing was drawn.
Rect inkBounds(const Image& img) {
    // The box starts inside out, so the first pixel counted sets all four edges, and x1 stays at
    // -1 when there is none.
    int x0 = img.pixelWidth(), y0 = img.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelAt(x, y)[3] > 64) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect();
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

} // namespace

// A name may be a family, which gives its regular face, or a single face such as
// "DejaVuSans-Bold", which gives the family plus a weight or slant. An unknown name still yields a
// font: the system family at the requested size, flagged as a fallback.
TEST(Font, ResolvesFamiliesFacesAndFallsBack) {
    struct Case {
        const char* name;
        const char* family;
        FontWeight weight;
        bool italic, fallback;
    };
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans", FontWeight::Regular, false, false},
        {"DejaVuSans-Bold", "DejaVu Sans", FontWeight::Bold, false, false},
        {"Quicksand", "Quicksand", FontWeight::Regular, false, false},
        {"Roboto", "Roboto", FontWeight::Regular, false, false},
        {"Roboto-Italic", "Roboto", FontWeight::Regular, true, false},
        {"NoSuchFont-Regular", Font::kSystemFamily, FontWeight::Regular, false, true},
    };
    for (const Case& c : cases) {
        Font f = Font::named(c.name, 20);
        EXPECT_EQ(f.familyName(), c.family) << c.name;
        EXPECT_EQ(f.weight(), c.weight) << c.name;
        EXPECT_EQ(f.isItalic(), c.italic) << c.name;
        EXPECT_EQ(f.isFallback(), c.fallback) << c.name;
        EXPECT_EQ(f.pointSize(), 20);
    }
}

TEST(Font, RegisteringFontFiles) {
    EXPECT_FALSE(Font::registerFontFile("/nonexistent/font.ttf"));
    EXPECT_TRUE(Font::registerFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // Fonts still resolve and measure after the font map was told to reload.
    EXPECT_NEAR(TextRenderer::measure("Hello, World", Font::named("DejaVu Sans", 17)).width, 102.618, 0.05);
}

TEST(Font, MetricsScaleWithSize) {
    Font f = Font::named("DejaVu Sans", 20);
    // DejaVu Sans: ascent 0.928 em, descent 0.236 em.
    EXPECT_NEAR(f.ascender(), 18.56, 0.1);
    // Negative because it lies below the baseline: 0.236 × 20 = 4.72. That is why the line height
    // subtracts it: 18.56 + 4.72 = 23.28, plus the leading.
    EXPECT_NEAR(f.descender(), -4.72, 0.1);
    EXPECT_GE(f.leading(), 0);
    EXPECT_NEAR(f.lineHeight(), f.ascender() - f.descender() + f.leading(), 1e-9);
    EXPECT_GT(f.capHeight(), 0);
    EXPECT_NEAR(f.withSize(40).ascender(), 2 * f.ascender(), 0.05);
}

TEST(TextRenderer, SingleLineWidthsAreStable) {
    // Measured once with the installed DejaVu Sans and Roboto; unhinted, so independent of scale.
    struct Case {
        const char* font;
        double size;
        const char* text;
        double width;
    };
    const Case cases[] = {
        {"DejaVu Sans", 17, "Hello, World", 102.618},
        {"DejaVu Sans", 12, "The quick brown fox", 121.213},
        {"DejaVuSans-Bold", 24, "Tintora", 97.676},
    };
    for (const Case& c : cases) {
        Size s = TextRenderer::measure(c.text, Font::named(c.font, c.size));
        EXPECT_NEAR(s.width, c.width, 0.05) << c.text;
        // A single line is as high as ascent plus descent; the leading is not counted.
        EXPECT_NEAR(s.height,
                    Font::named(c.font, c.size).ascender() - Font::named(c.font, c.size).descender(), 0.5);
    }
    EXPECT_EQ(TextRenderer::measure("", Font::named("DejaVu Sans", 17)), (Size{0, 0}));
}

TEST(TextLayout, WrapsAtWordsAndReportsLineRanges) {
    Font f = Font::named("DejaVu Sans", 10);
    TextLayout layout("alpha beta gamma delta", f);
    double oneLine = layout.size().width;
    // Room for "alpha beta" but not for "gamma" as well, which forces exactly one break.
    layout.setWidth(oneLine * 0.6);
    ASSERT_EQ(layout.lineCount(), 2);
    auto lines = layout.lines();
    // The space at the break stays in the first line's range, so the ranges join up without a
    // hole: 11 characters here, and the next line starts at character 11.
    EXPECT_EQ(layout.text().substr(lines[0].byteStart, lines[0].byteLength), "alpha beta ");
    EXPECT_EQ(layout.text().substr(lines[1].byteStart, lines[1].byteLength), "gamma delta");
    EXPECT_EQ(lines[1].charStart, 11u);
    EXPECT_GT(lines[1].frame.y(), lines[0].frame.y());
    EXPECT_LE(layout.size().width, oneLine * 0.6 + 1e-6);
    layout.setWidth(1); // narrower than any word: breaks inside words, never loops
    EXPECT_GT(layout.lineCount(), 4);
    layout.setMaxLines(2);
    EXPECT_EQ(layout.lineCount(), 2);
    // Multi-byte text: character offsets differ from byte offsets.
    TextLayout accents("été à Zürich", f);
    // As wide as the wider half plus a point, so each half fits whole but both together do not,
    // and the only break falls after "à ".
    accents.setWidth(
        std::max(TextRenderer::measure("été à ", f).width, TextRenderer::measure("Zürich", f).width) + 1);
    auto l = accents.lines();
    ASSERT_EQ(l.size(), 2u);
    // "été à " is 6 characters, but its three accented letters take two bytes each in UTF-8, so
    // the second line starts at byte 9.
    EXPECT_EQ(l[1].charStart, 6u);
    EXPECT_EQ(l[1].byteStart, 9u);
}

TEST(TextLayout, AParagraphsLineSpacingOpensEveryGapBetweenLinesAndNothingElse) {
    Font f = Font::named("DejaVu Sans", 12);
    struct Case {
        const char* text;
        int gaps;
    };
    for (const Case& c : {Case{"one", 0}, Case{"one\ntwo", 1}, Case{"one\ntwo\nthree", 2}}) {
        SCOPED_TRACE(c.text);
        AttributedString plain(c.text);
        AttributedString spaced(c.text);
        spaced.setParagraphLineSpacing(5);
        TextLayout a(plain, f), b(spaced, f);
        // Spacing goes between lines only, not above the first or below the last: three lines have
        // two gaps and grow by 10.
        EXPECT_NEAR(b.size().height - a.size().height, 5.0 * c.gaps, 0.01);
        EXPECT_NEAR(b.size().width, a.size().width, 1e-9);
        const auto la = a.lines(), lb = b.lines();
        ASSERT_EQ(la.size(), lb.size());
        // Line i has i gaps above it, so the first stays put and the third moves down by 10.
        for (std::size_t i = 0; i < la.size(); ++i)
            EXPECT_NEAR(lb[i].frame.y() - la[i].frame.y(), 5.0 * double(i), 0.01);
    }
}

TEST(TextRenderer, CharacterAdvancesSumToTheLineWidth) {
    Font f = Font::named("DejaVu Sans", 17);
    // A hex escape swallows every hex digit that follows it. The "t" after \x81 ends that escape;
    // a letter from a to f in its place would be read as part of the number.
    const std::string text = "AVATAR e\xCC\x81t\xC3\xA9"; // "e" + combining acute, then "é"
    auto adv = TextRenderer::characterAdvances(text, f);
    // One entry per code point, not per byte or visible letter: the 13 bytes hold 11 code points,
    // with the combining acute at index 8 after its "e" at 7.
    ASSERT_EQ(adv.size(), 11u);
    EXPECT_NEAR(std::accumulate(adv.begin(), adv.end(), 0.0), TextRenderer::measure(text, f).width, 1e-6);
    EXPECT_EQ(adv[8], 0.0); // the combining mark rides on its letter
    EXPECT_GT(adv[7], 0.0);
    // Kerning: "AV" sits tighter than the two letters measured alone.
    EXPECT_LT(adv[0], TextRenderer::measure("A", f).width);
}

TEST(TextRenderer, DrawsTextAndRotatedGlyphs) {
    Font f = Font::named("DejaVu Sans", 20);
    auto ctx = DrawingContext::createImageContext({120, 40}, false, 2.0);
    // The point is the top left of the text, not its baseline, which lies an ascender lower; the
    // limits on y below depend on this.
    TextRenderer::draw(*ctx, "Hi", f, Point{10, 5}, Color(1, 0, 0));
    auto img = ctx->makeImage();
    Rect ink = inkBounds(*img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.x(), 20); // 10 pt at 2 px per point
    EXPECT_LE(ink.maxX(), 2 * (10 + TextRenderer::measure("Hi", f).width) + 2);
    EXPECT_GE(ink.y(), 10);
    EXPECT_LE(ink.maxY(), 2 * (5 + f.ascender()) + 1); // no descenders in "Hi"
    // One pixel in from the left edge at mid height lands in the stem of the "H". Pixels are BGRA,
    // so index 1 is green and index 2 red.
    const std::uint8_t* p = img->pixelAt(static_cast<int>(ink.x()) + 1, static_cast<int>(ink.midY()));
    EXPECT_EQ(p[1], 0);
    EXPECT_GT(p[2], 100); // red

    // "I" is tall and thin; turned a quarter clockwise, its ink is wide and flat, its top
    // pointing right of the baseline point and centred on it vertically.
    auto g = DrawingContext::createImageContext({60, 60});
    // Here the point is on the baseline, at the middle of the glyph's width rather than its start.
    // After the quarter turn that width runs along y, so the ink is centred on y 30.
    TextRenderer::drawGlyphs(*g, {{"I", Point{30, 30}, M_PI / 2}}, Font::named("DejaVu Sans", 30),
                             Color::black());
    Rect r = inkBounds(*g->makeImage());
    EXPECT_GT(r.width(), 2 * r.height());
    EXPECT_GE(r.x(), 30 - 1);
    EXPECT_NEAR(r.midY(), 30, 2);
}
