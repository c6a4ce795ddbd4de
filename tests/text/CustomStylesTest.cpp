/*
 * Checks the line-splitting and font rules of the style generators first, then the layouts of
 * members 1 to 11. Scripted draws stand in for random numbers, so the expected counts and frames
 * can be worked out in advance. Layouts go through the factory with a common style, except where
 * MeasuredAs replaces text measuring with fixed sizes and turns the frames into round numbers. The
 * shipped fonts are registered once before the tests, because the other layouts measure real text.
 */
#include "tests/text/TextTestSupport.h"
#include "text/StyleGeneratorCustom.h"
#include "text/StyleGeneratorCustom4.h"
#include "text/StyleGeneratorCustom7.h"
#include "text/StyleGeneratorFactory.h"

#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tintora;
using platform::foundation::RandomSource;
using platform::graphics::Rect;

namespace {

class CustomStylesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }

    // Draws are taken in list order, so changing the order in which a rule draws changes what the
    // tests must script.
    static StyleGeneratorUtilsPtr utils(std::vector<std::uint32_t> draws) {
        return std::make_shared<StyleGeneratorUtils>(RandomSource::scripted(std::move(draws)));
    }
    // Each call returns a new object with its script at the start, so checks in a row do not use
    // up each other's draws.
    static StyleGeneratorCustom rules(std::vector<std::uint32_t> draws = {0}) {
        return StyleGeneratorCustom(utils(std::move(draws)));
    }
    static StyleProperty style(std::vector<std::string> fonts = {"Roboto-Bold", "Comfortaa-Bold"}) {
        StyleProperty s;
        s.arrMuFontNames = std::move(fonts);
        s.backgroundImageProperty = std::make_shared<BackgroundImageProperty>();
        s.backgroundImageProperty->strImageName = "paper";
        return s;
    }
    static StyleDetailInfoPtr generate(std::int64_t member, const std::string& text, bool lineBreak,
                                       std::vector<std::uint32_t> draws, const StyleProperty& s) {
        return StyleGeneratorFactory(utils(std::move(draws)))
            .getStyleGenerator(member)
            ->generateStyleForText(text, lineBreak, 1, &s);
    }
};

// A member whose lines measure as given, whatever their font.
template <class Member> class MeasuredAs : public Member {
public:
    MeasuredAs(StyleGeneratorUtilsPtr utils, std::map<std::string, platform::graphics::Size> sizes)
        : Member(std::move(utils)), m_sizes(std::move(sizes)) {}
    // Overriding the measuring leaves the member's own layout arithmetic in place. The font and
    // size are ignored.
    platform::graphics::Size labelBoundingForText(const std::string& text, const std::string&,
                                                  double) const override {
        // A line missing from the map means the text was split otherwise than the test expects;
        // the check fails, and an empty size lets the layout go on.
        auto it = m_sizes.find(text);
        EXPECT_NE(it, m_sizes.end()) << "unexpected line \"" << text << "\"";
        return it == m_sizes.end() ? platform::graphics::Size{} : it->second;
    }

private:
    std::map<std::string, platform::graphics::Size> m_sizes;
};

// Counts spaces plus one, so words must be parted by single spaces: "a b c" has two spaces and
// gives 3. An empty line is handled apart, as the formula would give 1.
std::vector<std::size_t> wordCounts(const std::vector<std::string>& lines) {
    std::vector<std::size_t> counts;
    for (const auto& l : lines)
        counts.push_back(l.empty() ? 0 : static_cast<std::size_t>(std::count(l.begin(), l.end(), ' ') + 1));
    return counts;
}

} // namespace

TEST_F(CustomStylesTest, LineCountRules) {
    // A draw counts up from the lowest allowed line count: six words allow 3 to 5 lines, so draw 0
    // gives 3 and draw 2 gives 5. One word still gets a line, and 100 words stop at 15.
    EXPECT_EQ(rules().halvesLineCount(20), 8);
    EXPECT_EQ(rules({0}).halvesLineCount(6), 3);
    EXPECT_EQ(rules({2}).halvesLineCount(6), 5);
    EXPECT_EQ(rules().halvesLineCount(1), 1);
    EXPECT_EQ(rules().halvesLineCount(100), 15);
    // Pairs of word count and expected line count. The results are odd, apart from 0 words, which
    // give 0 lines; 4 words drop to 3, and 400 stop at the limit of 15.
    const std::pair<std::int64_t, std::int64_t> odd[] = {{9, 5}, {4, 3}, {1, 1},   {2, 1},
                                                         {3, 3}, {0, 0}, {400, 15}};
    for (const auto& [words, lines] : odd)
        EXPECT_EQ(rules().oddLineCount(words), lines) << words;
    // Square-root counts: floor(sqrt(n)) plus the draw, one less past n, limits.
    EXPECT_EQ(rules({0}).squareRootLineCount(9, -1, 1), 2);
    // The draw is counted from the lower limit of -1: the root of 9 is 3, so draw 0 gives 3 - 1 =
    // 2 and draw 2 gives 3 + 1 = 4.
    EXPECT_EQ(rules({2}).squareRootLineCount(9, -1, 1), 4);
    // 1 - 1 would be no line at all, so the result is held at 1.
    EXPECT_EQ(rules({0}).squareRootLineCount(1, -1, 1), 1);
    // 1 + 1 is more lines than words, so one is taken off again.
    EXPECT_EQ(rules({1}).squareRootLineCount(1, 0, 1), 1);
    EXPECT_EQ(rules({1}).squareRootLineCount(10000, 0, 1), 15);
}

TEST_F(CustomStylesTest, WordDistributionAndFontRules) {
    const std::string seven = "a b c d e f g";
    // The remaining word goes to a drawn line (members 3 to 11) ...
    EXPECT_EQ(wordCounts(rules({2}).splitTextIntoLines(seven, 3)), (std::vector<std::size_t>{2, 2, 3}));
    // ... or to the middle line, then one random move: g = 0 keeps it, g = +1 moves a word
    // from the upper half to the lower half.
    EXPECT_EQ(wordCounts(rules({1, 0, 0}).splitTextIntoLines(seven, 3, true)),
              (std::vector<std::size_t>{2, 3, 2}));
    // The first draw less 1 is g, so 2 means +1. From 2, 3, 2 the first line gains a word and the
    // last loses one.
    EXPECT_EQ(wordCounts(rules({2, 0, 1}).splitTextIntoLines(seven, 3, true)),
              (std::vector<std::size_t>{3, 3, 1}));
    // A move that would empty a line is undone.
    EXPECT_EQ(wordCounts(rules({2, 0, 1}).splitTextIntoLines("a b c d", 3, true)),
              (std::vector<std::size_t>{1, 2, 1}));
    EXPECT_EQ(rules().splitTextIntoLines("a b c", 3), (std::vector<std::string>{"a", "b", "c"}));
    // Fewer words than lines still give the full number of lines, the unused ones empty.
    EXPECT_EQ(rules().splitTextIntoLines("a b", 3),
              (std::vector<std::string>{"a b", "", ""})); // both drawn to line 0

    const std::vector<std::string> two{"A", "B"};
    std::string block, cycle5, cycle3;
    for (int i = 0; i < 5; ++i) {
        block += StyleGeneratorCustom::blockFont(i, two, 5);
        cycle5 += StyleGeneratorCustom::cycleFont(i, two, 5);
    }
    for (int i = 0; i < 3; ++i)
        cycle3 += StyleGeneratorCustom::cycleFont(i, two, 3);
    // Five lines in two blocks: the first font takes three, the second the remaining two.
    EXPECT_EQ(block, "AAABB");
    EXPECT_EQ(cycle5, "BABAB");
    EXPECT_EQ(cycle3, "ABA");
    const std::vector<std::string> three{"A", "B", "C"};
    std::string blocks;
    for (int i = 0; i < 2; ++i)
        blocks += StyleGeneratorCustom::blockFont(i, three, 2);
    EXPECT_EQ(blocks, "AB"); // blocks of at least one line; lines past them take the first
}

TEST_F(CustomStylesTest, BoxedLinesOfMember7AndRuledLinesOfMember4) {
    const StyleProperty s = style();
    // Three lines (draw 0 over 3..5 for six words), gap factor 0.3 + 0.2 × 0.5 = 0.4.
    auto boxed = generate(7, "one two three four five six", true, {0, text_test::fraction(0.5)}, s);
    ASSERT_EQ(boxed->arrMuLabelDetailInfo.size(), 3u);
    StyleGeneratorCustom measure(utils({0}));
    double widest = 0;
    const auto& e = boxed->arrMuLabelDetailInfo;
    // The width is measured with the font that the block rule gives each line, although the
    // entries all name the first font, as checked below.
    for (std::size_t i = 0; i < 3; ++i)
        widest =
            std::max(widest, measure
                                 .labelBoundingForText(e[i]->strText.toString(),
                                                       StyleGeneratorCustom::blockFont(
                                                           static_cast<std::int64_t>(i), s.fontNames(), 3),
                                                       18)
                                 .width);
    const double h = measure.labelBoundingForText(e[0]->strText.toString(), "Roboto-Bold", 18).height;
    // A box is one and a half line heights high, and the same amount is added to the widest line
    // for the common width. The gap uses a float factor, and the positions below get a wider
    // tolerance than the sizes.
    const double H = 1.5 * h, W = 1.5 * h + widest, gap = H * 0.4f;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i]->labelType, LabelTypeBoxed);
        EXPECT_EQ(e[i]->strFontName.toString(), "Roboto-Bold");
        EXPECT_NEAR(e[i]->getFrame().width(), W, 1e-9);
        EXPECT_NEAR(e[i]->getFrame().height(), H, 1e-9);
        EXPECT_NEAR(e[i]->getFrame().origin.y, static_cast<double>(i) * (H + gap), 1e-6);
        EXPECT_TRUE(e[i]->boolDrawTextInRect);
        EXPECT_FALSE(e[i]->boolTextMasked.toBool());
    }
    EXPECT_NEAR(boxed->getFrame().height(), 3 * H + 2 * gap, 1e-6);

    // Member 4: rule, lines, rule; the frame 5 units taller than the lines.
    auto ruled = generate(4, "alpha beta\ngamma", false, {0}, s);
    const auto& r = ruled->arrMuLabelDetailInfo;
    ASSERT_EQ(r.size(), 4u);
    const double w = ruled->getFrame().width();
    EXPECT_EQ(r[0]->getFrame(), Rect(0, 0, w, 4));
    EXPECT_TRUE(r[0]->isHorizontalLine.toBool());
    EXPECT_EQ(r[1]->labelType, LabelTypeJustified);
    EXPECT_EQ(r[1]->getFrame().origin.y, 4);
    EXPECT_DOUBLE_EQ(r[2]->getFrame().origin.y, 4 + r[1]->getFrame().height());
    EXPECT_EQ(r[2]->strFontName.toString(), "Comfortaa-Bold"); // block rule: one line each
    EXPECT_DOUBLE_EQ(r[3]->getFrame().origin.y, r[2]->getFrame().maxY());
    EXPECT_EQ(r[3]->getFrame().height(), 1);
    // The 5 is the top rule's 4 plus the bottom rule's 1.
    EXPECT_DOUBLE_EQ(ruled->getFrame().height(), r[1]->getFrame().height() + r[2]->getFrame().height() + 5);
}

// The boxed and ruled members with lines of known size.
TEST_F(CustomStylesTest, BoxesAndRulesOfKnownLinesLandOnTheirNumbers) {
    const StyleProperty s = style();
    // Member 7: three lines, the first 20 high, the widest 100 wide, gap factor 0.4.
    MeasuredAs<StyleGeneratorCustom7> seven(
        utils({0, text_test::fraction(0.5)}),
        {{"one two", {60, 20}}, {"three four", {100, 25}}, {"five six", {80, 22}}});
    auto boxed = seven.generateStyleForText("one two three four five six", true, 1, &s);
    ASSERT_TRUE(boxed);
    const auto& e = boxed->arrMuLabelDetailInfo;
    ASSERT_EQ(e.size(), 3u);
    // The box height is 1.5 × 20 = 30, from the first line and not from the tallest at 25; the
    // width is 100 + 30 = 130. The gap is 30 × 0.4 = 12, so the tops are 42 apart and the last box
    // ends at 84 + 30 = 114.
    const double y[] = {0, 42, 84};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(e[i]->getFrame().width(), 130, 1e-4) << i;
        EXPECT_NEAR(e[i]->getFrame().height(), 30, 1e-4) << i;
        EXPECT_NEAR(e[i]->getFrame().origin.x, 0, 1e-4) << i;
        EXPECT_NEAR(e[i]->getFrame().origin.y, y[i], 1e-4) << i;
    }
    EXPECT_NEAR(boxed->getFrame().width(), 130, 1e-4);
    EXPECT_NEAR(boxed->getFrame().height(), 114, 1e-4);

    // Member 4: two lines 20 and 22 high, the widest 80: rule, lines, rule.
    MeasuredAs<StyleGeneratorCustom4> four(utils({0}), {{"alpha beta", {80, 20}}, {"gamma", {50, 22}}});
    auto ruled = four.generateStyleForText("alpha beta\ngamma", false, 1, &s);
    ASSERT_TRUE(ruled);
    const auto& r = ruled->arrMuLabelDetailInfo;
    ASSERT_EQ(r.size(), 4u);
    // Each frame starts where the one above ends: 4, then 4 + 20 = 24, then 24 + 22 = 46, and 46 +
    // 1 = 47 is the whole height. All take the widest line's 80, the 50-wide one too.
    EXPECT_EQ(r[0]->getFrame(), Rect(0, 0, 80, 4));
    EXPECT_EQ(r[1]->getFrame(), Rect(0, 4, 80, 20));
    EXPECT_EQ(r[2]->getFrame(), Rect(0, 24, 80, 22));
    EXPECT_EQ(r[3]->getFrame(), Rect(0, 46, 80, 1));
    EXPECT_EQ(ruled->getFrame().size, (platform::graphics::Size{80, 47}));
}

TEST_F(CustomStylesTest, EveryMemberLaysOutItsLook) {
    const StyleProperty s = style();
    struct Case {
        std::int64_t member;
        std::int64_t type; // of the first text entry
    };
    const Case cases[] = {{1, LabelTypePlain},    {2, LabelTypeFirstCharacterScaled},
                          {3, LabelTypeTwoFonts}, {4, LabelTypeJustified},
                          {5, LabelTypeBanner},   {6, LabelTypePlainBordered},
                          {7, LabelTypeBoxed},    {8, LabelTypePlain},
                          {9, LabelTypePlain},    {10, LabelTypePlain},
                          {11, LabelTypePlain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        auto detail = generate(c.member, "first line\nsecond one here\nthird", false, {0}, s);
        ASSERT_TRUE(detail);
        const auto& entries = detail->arrMuLabelDetailInfo;
        ASSERT_GE(entries.size(), 3u);
        // Member 4 puts its rule first, so its first text is entry 1.
        const auto& firstText = c.member == 4 ? entries[1] : entries[0];
        EXPECT_EQ(firstText->labelType, c.type);
        EXPECT_GT(detail->getFrame().width(), 0);
        EXPECT_GT(detail->getFrame().height(), 0);
        // Members 1 to 4 leave the text colour unset; 5 to 11 set one.
        EXPECT_EQ(firstText->getTextColor().has_value(), c.member >= 5);
        // Empty texts lay out to nothing, with a log line.
        text_test::LogCapture logs;
        EXPECT_TRUE(generate(c.member, "\n\n", false, {0}, s)->arrMuLabelDetailInfo.empty());
        EXPECT_TRUE(generate(c.member, " ", true, {0}, s)->arrMuLabelDetailInfo.empty());
        EXPECT_TRUE(logs.contains("Text layout left empty"));
    }
    // Member 1: a square over the background image, the middle line boxed at 33 and centred.
    auto square = generate(1, "top\nmiddle line\nbottom", false, {0}, s);
    EXPECT_EQ(square->getFrame().width(), square->getFrame().height());
    EXPECT_TRUE(square->hasBackgroundImage);
    EXPECT_EQ(square->strBackgroundImage, "paper");
    const auto& mid = square->arrMuLabelDetailInfo[1];
    EXPECT_EQ(mid->labelType, LabelTypeBoxed);
    EXPECT_EQ(mid->flFontSize.toDouble(), 33);
    EXPECT_NEAR(mid->getFrame().midY(), square->getFrame().height() / 2, 1e-9);
    // The line above ends where the middle one begins, so centring the middle line also fixes
    // where its neighbour sits.
    EXPECT_DOUBLE_EQ(square->arrMuLabelDetailInfo[0]->getFrame().maxY(), mid->getFrame().origin.y);
    // Member 2: right-aligned lines and the background strip at the end.
    auto strip = generate(2, "one\nlonger line", false, {0}, s);
    // The 25 is a gap of 10 and the strip's width of 15, so W is the right edge the text lines
    // share.
    const double W = strip->getFrame().width() - 25;
    for (const auto& e : strip->arrMuLabelDetailInfo)
        EXPECT_DOUBLE_EQ(e->getFrame().maxX(), W);
    EXPECT_EQ(strip->rectBackgroundFrame, Rect(W + 10, 0, 15, strip->getFrame().height()));
    EXPECT_EQ(strip->xPosEnum, StylePositionEnd);
    // Member 3: upper case, two fonts.
    auto two = generate(3, "mixed case", false, {0}, s);
    EXPECT_EQ(two->arrMuLabelDetailInfo[0]->strText.toString(), "MIXED CASE");
    EXPECT_EQ(two->arrMuLabelDetailInfo[0]->strFontName2.toString(), "Comfortaa-Bold");
    // Letters beyond ASCII are raised too.
    auto accented = generate(3, "café straße", false, {0}, s);
    // ß becomes two letters, so the 11 characters turn into 12 and positions in the two texts do
    // not match.
    EXPECT_EQ(accented->arrMuLabelDetailInfo[0]->strText.toString(), "CAFÉ STRASSE");
    // Member 9: one rotation for all lines, texts with a leading space.
    auto tilted = generate(9, "a\nb", false, {0}, s);
    for (const auto& e : tilted->arrMuLabelDetailInfo) {
        EXPECT_EQ(e->flRotationDegree.toDouble(), -5);
        EXPECT_EQ(e->strText.toString().front(), ' ');
    }
    // Member 10: entries 150 wide, the frame as wide as the widest measured text.
    auto wide = generate(10, "a\nb", false, {0}, s);
    EXPECT_EQ(wide->arrMuLabelDetailInfo[0]->getFrame().width(), 150);
    EXPECT_LE(wide->getFrame().width(), 100);
}
