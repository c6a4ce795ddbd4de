// TextLine against a CPU reference: HarfBuzz shaping the same font files directly, at the
// scale Pango gives a font (its size in 1/1024 pt), summed by hand.

#include "platform/graphics/TextLine.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextRenderer.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <filesystem>

using namespace platform::graphics;
namespace fs = std::filesystem;

namespace {

const fs::path kFonts = fs::path(TINTORA_RESOURCES_DIR) / "Fonts";
// Tolerance, in points, for widths reached by two separate summations. Sums within one line use
// 1e-9 instead, since both sides then come from the same cluster values.
constexpr double kPoint64 = 1.0 / 64;

class TextLineTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The tests look fonts up by name, and a name that
    // isn't registered resolves to a fallback font, whose advances would not match the file that
    // shapedWidth opens.
    static void SetUpTestSuite() { ASSERT_TRUE(Font::registerFontsInFolder(kFonts.string()).ok()); }
};

// The advance of `text` shaped by HarfBuzz alone, in points.
double shapedWidth(const std::string& file, const std::string& text, double size) {
    hb_blob_t* blob = hb_blob_create_from_file((kFonts / file).c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // HarfBuzz takes an integer scale and returns advances in the same units, so 1024 units per
    // point keep the fractions: 23.5 pt becomes 24064, and each x_advance is divided by 1024 below
    // to get points again.
    const int scale = static_cast<int>(std::lround(size * 1024));
    hb_font_set_scale(font, scale, scale);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.c_str(), static_cast<int>(text.size()), 0, -1);
    // hb_shape needs a direction, and the script decides which font rules apply. Both are derived
    // from the characters just added, so this has to come after hb_buffer_add_utf8.
    hb_buffer_guess_segment_properties(buf);
    // No feature list means HarfBuzz's defaults, which include kerning, so pairs such as "AV" come
    // out tighter than the two letters' own advances.
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    double sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += pos[i].x_advance / 1024.0;
    // Each create call above returned a reference this function owns, so each needs its own
    // destroy.
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return sum;
}

// Box, in pixels, around the pixels whose alpha is above 64 of 255; fainter antialiased edges are
// left out. The largest column and row are inclusive, hence the + 1: ink in columns 3 to 7 gives x
// 3, width 5 and maxX 8.
Rect lineInkBounds(const Image& img) {
    int x0 = img.pixelWidth(), y0 = img.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelAt(x, y)[3] > 64) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // x1 moves off -1 only when a pixel counted, so this is the case of a blank image.
    if (x1 < 0) return Rect();
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

} // namespace

TEST_F(TextLineTest, WidthsMatchHarfBuzzShapedAdvances) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        double size;
        double kerning;
    };
    const Case cases[] = {
        {"Roboto-Regular", "Roboto-Regular.ttf", "AVATAR To Wave, yes.", 37, 0},
        {"DancingScript-Bold", "DancingScript-Bold.otf", "Happy Birthday", 23.5, 0},
        {"BebasNeue-Bold", "BebasNeue-Bold.otf", "LAYOUT TEXT", 15, 0},
        {"Roboto-Regular", "Roboto-Regular.ttf", "Kerned AV line", 20, 5},
        {"Quicksand-Bold", "Quicksand-Bold.ttf", "spaced", 30, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AttributedString s(c.text);
        if (c.kerning != 0) s.addKerning(c.kerning, 0, s.length());
        TextLine line(s, Font::named(c.name, c.size));
        // Kerning is added after every character, the last one included: "Kerned AV line" has 14
        // characters, so 5 pt of kerning widens it by 70 pt, and "spaced" at -1.5 pt loses 9 pt.
        const double expected =
            shapedWidth(c.file, c.text, c.size) + c.kerning * static_cast<double>(s.length());
        EXPECT_NEAR(line.typographicBounds().width, expected, kPoint64);
        // Clusters tile the line: each starts where the one before ends.
        double x = 0;
        for (const auto& cl : line.clusters()) {
            EXPECT_NEAR(cl.x, x, 1e-9);
            x += cl.advance;
        }
        EXPECT_NEAR(x, line.typographicBounds().width, 1e-9);
    }
}

TEST_F(TextLineTest, MixedFontsTakeTheLargestMetricsAndShapeEachRunInItsFont) {
    const Font big = Font::named("Roboto-Black", 40), small = Font::named("DancingScript-Bold", 20);
    AttributedString s("Big script");
    // Covers characters 0 to 2, "Big". The rest, starting with the space, takes the default font
    // given to TextLine.
    s.addFont(big, 0, 3);
    s.addBaselineOffset(6, 4, 6); // moves glyphs only
    TextLine line(s, small);
    const auto b = line.typographicBounds();
    EXPECT_DOUBLE_EQ(b.ascent, std::max(big.ascender(), small.ascender()));
    // Font descenders are negative, below the baseline, while the line's descent is a positive
    // distance, so the sign is turned before taking the larger.
    EXPECT_DOUBLE_EQ(b.descent, std::max(-big.descender(), -small.descender()));
    EXPECT_DOUBLE_EQ(b.leading, std::max(big.leading(), small.leading()));
    EXPECT_DOUBLE_EQ(b.height(), b.ascent + b.descent + b.leading);
    // Each run is shaped on its own, so the expected width is the sum of two separate shapings,
    // with the space belonging to the second run.
    EXPECT_NEAR(b.width,
                shapedWidth("Roboto-Black.ttf", "Big", 40) +
                    shapedWidth("DancingScript-Bold.otf", " script", 20),
                kPoint64);
    // Measuring the attributed text as a layout gives the same width.
    EXPECT_NEAR(TextRenderer::measure(s, small).width, b.width, kPoint64);
    ASSERT_EQ(line.clusters().size(), 10u);
    EXPECT_EQ(line.clusters()[0].font, big);
    EXPECT_EQ(line.clusters()[3].font, small);
    EXPECT_EQ(line.clusters()[4].baselineOffset, 6);

    // With no characters the default font adds no metrics either: the height is 0, not the font's
    // line height.
    const TextLine empty("", small);
    EXPECT_EQ(empty.typographicBounds().width, 0);
    EXPECT_EQ(empty.typographicBounds().height(), 0);
    EXPECT_TRUE(empty.clusters().empty());
}

TEST_F(TextLineTest, JustifiesIntoWordGapsElseBetweenCharacters) {
    const Font f = Font::named("Roboto-Regular", 20);
    struct Case {
        const char* text;
        std::vector<std::size_t> grown; // clusters whose advance takes the extra space
    };
    const Case cases[] = {
        {"one two three", {3, 7}},
        {" lead and trail ", {5, 9}}, // outer spaces are no word gaps
        {"abcd", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLine line(c.text, f);
        // The extra 30 pt is shared equally by the clusters that grow: two word gaps take 15 each,
        // and the three gaps inside "abcd" take 10 each. The last cluster never grows, so the text
        // itself ends at the target.
        const double target = line.typographicBounds().width + 30;
        const TextLine j = line.justified(target);
        ASSERT_EQ(j.clusters().size(), line.clusters().size());
        const auto& last = j.clusters().back();
        EXPECT_NEAR(last.x + last.advance, target, 1e-9);
        for (std::size_t i = 0; i < j.clusters().size(); ++i) {
            const bool grows = std::find(c.grown.begin(), c.grown.end(), i) != c.grown.end();
            const double expected = line.clusters()[i].advance + (grows ? 30.0 / c.grown.size() : 0);
            EXPECT_NEAR(j.clusters()[i].advance, expected, 1e-9) << i;
        }
    }
    // Already wide enough, or one cluster: unchanged.
    const TextLine word("word", f);
    // A target below the natural width never squeezes the text.
    EXPECT_EQ(word.justified(1).typographicBounds().width, word.typographicBounds().width);
    const TextLine one("W", f);
    // A single cluster has no gap after it to widen, so even a far larger target changes nothing.
    EXPECT_EQ(one.justified(500).typographicBounds().width, one.typographicBounds().width);
}

TEST_F(TextLineTest, DrawsOneClusterUnderAnyTransform) {
    const TextLine line("xI", Font::named("Roboto-Regular", 30));
    // The "I" alone, turned a quarter clockwise about the start of its baseline at (30, 30):
    // its top points right of that point and its advance runs downwards from it.
    auto ctx = DrawingContext::createImageContext({60, 60});
    // The glyph is turned about its own baseline start and then moved to (30, 30). In the other
    // order the quarter turn would carry the move to (-30, 30), outside the image.
    line.drawCluster(*ctx, 1, AffineTransform::translation(30, 30).rotated(M_PI / 2), Color::black());
    const Rect r = lineInkBounds(*ctx->makeImage());
    ASSERT_FALSE(r.isEmpty());
    EXPECT_GT(r.width(), 2 * r.height());
    EXPECT_GE(r.x(), 29);
    EXPECT_GE(r.y(), 29);
    // The advance now runs along y, so the ink has to end within one advance below 30, with a
    // pixel to spare for soft edges.
    EXPECT_LE(r.maxY(), 30 + line.clusters()[1].advance + 1);
    // Out of range draws nothing.
    auto none = DrawingContext::createImageContext({20, 20});
    // The line has two clusters, so index 7 is past the end.
    line.drawCluster(*none, 7, AffineTransform::identity(), Color::black());
    EXPECT_TRUE(lineInkBounds(*none->makeImage()).isEmpty());
}

TEST_F(TextLineTest, DrawingTheLineMatchesDrawingItsClusters) {
    AttributedString s("Mixed line");
    s.addFont(Font::named("Roboto-Black", 26), 0, 5);
    s.addBaselineOffset(4, 6, 4);
    const TextLine line(s, Font::named("DancingScript-Bold", 20));
    auto whole = DrawingContext::createImageContext({160, 50});
    line.draw(*whole, Point{5, 35}, Color::black());
    auto pieces = DrawingContext::createImageContext({160, 50});
    // drawCluster knows nothing of the line's position, so the caller adds the cluster's x to the
    // start at 5. The y stays at the baseline, 35, even for the raised "line": its baseline offset
    // is not part of the transform.
    for (std::size_t i = 0; i < line.clusters().size(); ++i)
        line.drawCluster(*pieces, i, AffineTransform::translation(5 + line.clusters()[i].x, 35),
                         Color::black());
    const Rect a = lineInkBounds(*whole->makeImage()), b = lineInkBounds(*pieces->makeImage());
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(a.x(), b.x(), 1);
    EXPECT_NEAR(a.y(), b.y(), 1);
    EXPECT_NEAR(a.maxX(), b.maxX(), 1);
    EXPECT_NEAR(a.maxY(), b.maxY(), 1);
}
