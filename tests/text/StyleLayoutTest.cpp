// The font styles' generator (12), the manager and factory, and the shared utilities.

#include "tests/text/TextTestSupport.h"
#include "text/StyleGeneratorCustom12.h"
#include "text/StyleGeneratorFactory.h"
#include "text/StyleGeneratorManager.h"
#include "text/StyleGeneratorUtils.h"

#include "platform/graphics/TextLine.h"

#include <gtest/gtest.h>

using namespace tintora;
using platform::foundation::RandomSource;

namespace {

// The smallest style that generator 12 can lay out: its number and one font name. The other fields
// keep their defaults.
StyleProperty fontStyle(const std::string& font) {
    StyleProperty s;
    s.styleGeneratorEnum = 12;
    s.arrMuFontNames = std::vector<std::string>{font};
    return s;
}

// The shipped fonts are registered once for the suite, because the tests measure text in fonts
// looked up by name. The shared helper has no injected random source; tests that check draws build
// their own with a script or a seed.
class StyleLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }
    StyleGeneratorUtils utils;
};

} // namespace

TEST_F(StyleLayoutTest, SquareRootRuleFormsRowsOfKWordsWithTheRemainderOnTop) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        std::int64_t words;
    };
    // Row lengths differ by at most one word and the longer rows come first: 10 words give 4, 3
    // and 3, 8 words give 3, 3 and 2, and 5 words give 3 and 2.
    const Case cases[] = {
        {"one two three four five", {"one two three", "four five"}, 5},
        {"a b c d e f g h", {"a b c", "d e f", "g h"}, 8},
        {"1 2 3 4 5 6 7 8 9 10", {"1 2 3 4", "5 6 7", "8 9 10"}, 10},
        {"a b c d", {"a b", "c d"}, 4},
        {"word", {"word"}, 1},
        {"", {}, 0},
        // Tabs and line feeds separate words like spaces: no empty rows.
        {"a\tb\tc\nd", {"a b", "c d"}, 4},
        {"  padded \t words  ", {"padded words"}, 2},
        {"\n \t\n", {}, 0},
    };
    StyleGeneratorCustom12 generator;
    for (const Case& c : cases) {
        // The splitter and the word counter run on the same text because they must agree on what
        // separates words. The padded text has two words for both, despite its tab and outer
        // spaces.
        EXPECT_EQ(generator.splitTextIntoLines(c.text), c.lines) << c.text;
        EXPECT_EQ(utils.numberOfWordsInText(c.text), c.words) << c.text;
    }
}

TEST_F(StyleLayoutTest, LineBreakOffKeepsTheTextsOwnNonEmptyLines) {
    // Unlike the word rule, this split only cuts at line feeds. Spaces at the start, inside and at
    // the end of a line stay, and just the empty lines go.
    EXPECT_EQ(utils.splitTextIntoLines("First line\n\n  second  line \n"),
              (std::vector<std::string>{"First line", "  second  line "}));
    EXPECT_TRUE(utils.splitTextIntoLines("\n\n").empty());
}

TEST_F(StyleLayoutTest, Generator12StacksLinesAsWideAsTheWidest) {
    const StyleProperty style = fontStyle("KaushanScript-Regular");
    StyleGeneratorManager manager;
    auto detail = manager.generateStyleForText("Happy birthday to you all", true, 2, &style);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->arrMuLabelDetailInfo.size(), 2u);
    // The expected sizes are measured here on their own, with the same font at size 15, instead of
    // being read back from the layout.
    const auto font = platform::graphics::Font::named("KaushanScript-Regular", 15);
    // Five words split into three and two, which gives these two lines.
    const double w0 = platform::graphics::TextLine("Happy birthday to", font).typographicBounds().width;
    const double w1 = platform::graphics::TextLine("you all", font).typographicBounds().width;
    // One line's height serves for both, as they share font and size.
    const double h = platform::graphics::TextLine("you all", font).typographicBounds().height();
    const double widest = std::max(w0, w1);
    double y = 0;
    for (auto& line : detail->arrMuLabelDetailInfo) {
        EXPECT_EQ(line->labelType, LabelTypePlain);
        EXPECT_EQ(line->strFontName.toString(), "KaushanScript-Regular");
        EXPECT_EQ(line->flFontSize.toDouble(), 15);
        // The alignment is the argument 2 passed on. Both frames still start at x 0 and have the
        // widest line's width, so the alignment takes effect inside the frame and does not move
        // it.
        EXPECT_EQ(line->iTextAlignment.toInt(), 2);
        EXPECT_EQ(line->getTextColor(), platform::graphics::Color::white());
        const auto f = line->getFrame();
        EXPECT_EQ(f.origin.x, 0);
        EXPECT_DOUBLE_EQ(f.origin.y, y);
        EXPECT_DOUBLE_EQ(f.width(), widest);
        EXPECT_NEAR(f.height(), h, 1e-9);
        // Adding up the real frame heights means that each line must start exactly where the one
        // above ends, without a gap.
        y += f.height();
    }
    EXPECT_EQ(detail->getFrame(), platform::graphics::Rect(0, 0, widest, y));
    EXPECT_FALSE(detail->hasBackgroundImage);

    // Line break off: the text's own lines.
    auto own = manager.generateStyleForText("one\n\ntwo three four five", false, 0, &style);
    ASSERT_EQ(own->arrMuLabelDetailInfo.size(), 2u);
    // With the word rule these five words would have been split after "three"; here the second
    // line keeps its four words.
    EXPECT_EQ(own->arrMuLabelDetailInfo[1]->strText.toString(), "two three four five");
}

TEST_F(StyleLayoutTest, WhatCannotBeLaidOutGivesAnEmptyLayoutOrNone) {
    // Created before the layouts run so that it catches what they log.
    text_test::LogCapture logs;
    StyleGeneratorManager manager;
    const StyleProperty unknownFont = fontStyle("NoSuchFace-Regular");
    StyleProperty noFonts;
    noFonts.styleGeneratorEnum = 12;
    // An unknown font, a style without fonts and no style at all each give a real layout object
    // with no lines and an empty frame, so callers get no null in these cases.
    for (const StyleProperty* style : std::vector<const StyleProperty*>{&unknownFont, &noFonts, nullptr}) {
        auto detail = manager.generateStyleForText("Some text", true, 1, style);
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->arrMuLabelDetailInfo.empty());
        EXPECT_EQ(detail->getFrame(), platform::graphics::Rect());
    }
    EXPECT_TRUE(logs.contains("\"NoSuchFace-Regular\" is not available"));
    EXPECT_TRUE(logs.contains("no style definition"));
    // The font is a good one, so the number 13 alone is at fault. This time the result is null and
    // not an empty layout.
    StyleProperty numbered = fontStyle("Roboto-Bold");
    numbered.styleGeneratorEnum = 13;
    EXPECT_FALSE(manager.generateStyleForText("x", true, 1, &numbered));
    StyleGeneratorFactory factory;
    for (std::int64_t n : {-1, 13, 99})
        EXPECT_FALSE(factory.getStyleGenerator(n)) << n;
    // Together with the loop above this fixes the valid numbers as 0 to 12, both ends included.
    for (std::int64_t n = 0; n <= 12; ++n)
        EXPECT_TRUE(factory.getStyleGenerator(n)) << n;
    // The base class lays out nothing itself and returns null.
    EXPECT_FALSE(StyleGenerator().generateStyleForText("x", true, 0, &numbered));
}

TEST_F(StyleLayoutTest, BisectionFitsTheFontSizeInSinglePrecision) {
    EXPECT_EQ(utils.calculateFontSizeForText("Wide text", 0, "Roboto-Bold"), 0.0f);
    const float empty = utils.calculateFontSizeForText("", 10, "Roboto-Bold");
    EXPECT_LT(empty, 1500.0f);
    // Empty text fits at any size, so the search moves up at each step. After 15 halvings of the
    // range from 0 to 1500 the gap left is 1500 / 32768, about 0.046, and the lower end, about
    // 1499.954, is the answer.
    EXPECT_FLOAT_EQ(empty, 1500.0f - 1500.0f / 32768.0f);
    const float fitted = utils.calculateFontSizeForText("Fit me", 200, "Roboto-Bold");
    EXPECT_LE(utils.calculateSizeOfLabelForText("Fit me", "Roboto-Bold", fitted).width, 200);
    // The final gap of about 0.046 is smaller than 0.1, so a size 0.1 larger must already be too
    // wide.
    EXPECT_GT(utils.calculateSizeOfLabelForText("Fit me", "Roboto-Bold", fitted + 0.1).width, 200);
}

TEST_F(StyleLayoutTest, RandomDrawsComeFromTheInjectedSource) {
    // The script is used up in order, so a call that drew once too often or too seldom would shift
    // the values for the calls after it.
    StyleGeneratorUtils scripted(RandomSource::scripted({7, 0, text_test::fraction(0.5), 0xFFFFFFFFu}));
    EXPECT_EQ(scripted.randomIntegerFrom(5, 5), 5); // 7 mod 1
    EXPECT_EQ(scripted.randomIntegerFrom(5, 3), 5); // reversed range: the lower end, no draw
    EXPECT_EQ(scripted.randomIntegerFrom(10, 12), 10);
    // The draw stands for one half: 2 + 0.5 * (4 - 2) = 3.
    EXPECT_FLOAT_EQ(scripted.randomFloatFrom(2, 4), 3);
    // This is the largest 32-bit draw. Its share of the full range rounds to 1 in single
    // precision, which would give the excluded 4.
    const float top = scripted.randomFloatFrom(2, 4);
    EXPECT_LT(top, 4.0f); // the open end stays open
    EXPECT_GT(top, 3.99f);
    EXPECT_EQ(scripted.getRandomElementFromListOfElements(std::vector<int>{}), std::nullopt);
    StyleGeneratorUtils third(RandomSource::scripted({2}));
    // Draw 2 picks index 2 of the three elements, the 6.
    EXPECT_EQ(third.getRandomElementFromListOfElements(std::vector<int>{4, 5, 6}), 6);
    auto seeded = RandomSource::seeded(5);
    StyleGeneratorUtils a(seeded);
    // The range crosses zero, which checks that a negative lower end is handled, and the fixed
    // seed makes every run repeat the same draws.
    for (int i = 0; i < 50; ++i) {
        const auto v = a.randomIntegerFrom(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
    }
}

TEST_F(StyleLayoutTest, WordsOverARandomLineCount) {
    // Count 2 + 1 = 3; base 7 / 3 = 2, plus 1 as 2² < 7; the lines take 3 + 0 and 3 + 1 words,
    // which uses every word before the third line.
    StyleGeneratorUtils scripted(RandomSource::scripted({1, 0, 1}));
    const auto lines = scripted.splitTextIntoLines("a b c d e f g", 2, 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"a b c", "d e f g"}));
    StyleGeneratorUtils one(RandomSource::scripted({0}));
    // The range from 1 to 1 leaves a single line, which takes all the words.
    EXPECT_EQ(one.splitTextIntoLines("a b c", 1, 1), std::vector<std::string>{"a b c"});
    // No words give no lines, not one empty line.
    EXPECT_TRUE(one.splitTextIntoLines("", 0, 0).empty());
}
