/*
 * Checks how a text and a style definition become a stack of line entries with frames. The tests
 * run the generator on a scripted random source, so the drawn choices repeat from run to run;
 * without a script of its own a test gets the single draw 0. Some tests call the static steps
 * alone (line count range, stacking, alignment, rule choice), others run the full layout and read
 * the entries back in order. Fonts are registered once before the first test, because the full
 * layouts measure real text.
 */
#include "tests/text/TextTestSupport.h"
#include "text/StyleGeneratorGeneric.h"

#include <gtest/gtest.h>

using namespace tintora;
using platform::foundation::RandomSource;
using platform::graphics::Rect;

namespace {

class GenericStyleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }

    // Equal minimum and maximum leave one possible ratio, so the box doesn't depend on the draw.
    static StyleProperty style(double ratio) {
        StyleProperty s;
        s.arrMuFontNames = std::vector<std::string>{"Roboto-Bold"};
        s.flMinRectRatio = s.flMaxRectRatio = ratio;
        return s;
    }
    // Returns a new generator on a new source, so each call starts its script from the first draw.
    static StyleGeneratorGeneric generator(std::vector<std::uint32_t> draws = {0}) {
        return StyleGeneratorGeneric(
            std::make_shared<StyleGeneratorUtils>(RandomSource::scripted(std::move(draws))));
    }
    // The width stays at 10; stacking depends on the heights, and the alignment check replaces a
    // frame where it needs another width.
    static LabelDetailInfoPtr entry(double height) {
        auto e = std::make_shared<LabelDetailInfo>();
        e->setFrame({0, 0, 10, height});
        return e;
    }
};

} // namespace

TEST_F(GenericStyleTest, BoxFromTheRatioAndTheLineCountRange) {
    // No line: the layout keeps the working box's height.
    const std::pair<double, Rect> boxes[] = {{2, Rect(0, 0, 0, 250)}, {0.5, Rect(0, 0, 0, 500)}};
    for (const auto& [ratio, frame] : boxes) {
        const StyleProperty s = style(ratio);
        EXPECT_EQ(generator().generateStyleForText("", false, 0, &s)->getFrame(), frame) << ratio;
    }
    // One line fills the working width: 500 wide for ratio 2, 250 for ratio 0.5.
    for (const auto& [ratio, width] : {std::pair{2.0, 500.0}, std::pair{0.5, 250.0}}) {
        const StyleProperty s = style(ratio);
        // The size fitting moves in steps and may stop just short of the full width, hence a band
        // (475 to 500 for ratio 2) instead of an exact value.
        auto detail = generator().generateStyleForText("A fairly long line", false, 0, &s);
        ASSERT_EQ(detail->arrMuLabelDetailInfo.size(), 1u);
        EXPECT_LE(detail->getFrame().width(), width);
        EXPECT_GT(detail->getFrame().width(), width * 0.95);
    }
    struct Case {
        std::int64_t words;
        double ratio;
        std::pair<std::int64_t, std::int64_t> range;
    };
    // The range may come out reversed: 1 word at ratio 1 gives {2, 1}, and 30 words at 0.3 give
    // {31, 30}. In those cases the second number is the word count, so code that uses the pair
    // can't assume first <= second.
    const Case cases[] = {{8, 1, {5, 5}},      {1, 1, {2, 1}},  {9, 1.5, {3, 3}}, {20, 0.5, {11, 11}},
                          {30, 0.3, {31, 30}}, {10, 2, {2, 2}}, {0, 1, {2, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(StyleGeneratorGeneric::lineCountRange(c.words, c.ratio), c.range)
            << c.words << " " << c.ratio;
    // One word, line break on: one line.
    const StyleProperty s = style(1);
    // Same word count and ratio as the reversed {2, 1} case above, which must still end in one
    // line.
    EXPECT_EQ(generator().generateStyleForText("Word", true, 0, &s)->arrMuLabelDetailInfo.size(), 1u);
}

TEST_F(GenericStyleTest, StackingOverlapsEachGapByOneUnit) {
    std::vector<LabelDetailInfoPtr> entries{entry(10), entry(20), entry(30)};
    // The first entry starts at -1, and each later one at the previous bottom plus the gap less 1:
    // -1 + 10 + 5 - 1 = 13, then 13 + 20 + 5 - 1 = 37.
    StyleGeneratorGeneric::readjustLineGapOfLabels(entries, 5);
    EXPECT_EQ(entries[0]->getFrame().origin.y, -1);
    EXPECT_EQ(entries[1]->getFrame().origin.y, 13);
    EXPECT_EQ(entries[2]->getFrame().origin.y, 37);
    EXPECT_EQ(entries[2]->getFrame().maxY(), 67);

    std::vector<LabelDetailInfoPtr> widths{entry(1), entry(1)};
    widths[1]->setFrame({0, 0, 40, 1});
    // Widths 10 and 40 in a width of 40: code 0 puts the narrow entry at 0, code 1 at (40 - 10) /
    // 2 = 15, code 2 at 40 - 10 = 30. The unlisted code 7 ends up on the right like 2. The entry
    // that fills the width stays at 0.
    const std::pair<std::int64_t, std::pair<double, double>> alignments[] = {
        {0, {0, 0}}, {1, {15, 0}}, {2, {30, 0}}, {7, {30, 0}}};
    for (const auto& [code, xs] : alignments) {
        // The same entries go through all four codes, so the origin must be set, not shifted;
        // adding to it would give 45 at code 2.
        StyleGeneratorGeneric::readjustPaddingOfLabels(widths, 40, code);
        EXPECT_EQ(widths[0]->getFrame().origin.x, xs.first) << code;
        EXPECT_EQ(widths[1]->getFrame().origin.x, xs.second) << code;
    }
}

TEST_F(GenericStyleTest, TheRuleWithTheGreatestChanceWins) {
    struct Case {
        std::optional<double> first, second;
        int winner;
    };
    // Equal numbers keep the earlier rule, and a missing chance loses to a number on either side.
    // Two missing chances differ from a tie: there the later rule is chosen.
    const Case cases[] = {{0.3, 0.7, 1},
                          {0.7, 0.7, 0},
                          {std::nullopt, 0.1, 1},
                          {0.1, std::nullopt, 0},
                          {std::nullopt, std::nullopt, 1}};
    for (const Case& c : cases) {
        StyleProperty s = style(1);
        for (auto chance : {c.first, c.second}) {
            auto r = std::make_shared<LabelProperty>();
            r->iLineNumber = 0;
            r->flLabelPropertyProbability = chance;
            // The list is still empty when the first rule is built, so the font name records which
            // rule was chosen.
            r->arrFontName = {s.arrMuLabelProperties.empty() ? "first" : "second"};
            s.arrMuLabelProperties.push_back(r);
        }
        auto notApplying = std::make_shared<LabelProperty>();
        notApplying->iLineNumber = 1;
        notApplying->flLabelPropertyProbability = 1;
        s.arrMuLabelProperties.push_back(notApplying);
        const LabelProperty chosen = StyleGeneratorGeneric::getLabelPropertyForLineNumber(0, 2, s);
        EXPECT_EQ(chosen.arrFontName.front(), c.winner ? "second" : "first");
    }
    // With no rules the result is an empty property, not a failure, so callers must expect its
    // optional fields to be unset.
    const LabelProperty none = StyleGeneratorGeneric::getLabelPropertyForLineNumber(0, 1, style(1));
    EXPECT_FALSE(none.iLineNumber);
    EXPECT_TRUE(none.arrFontName.empty());
}

TEST_F(GenericStyleTest, HorizontalRulesAlignmentAndRotation) {
    StyleProperty s = style(1);
    s.isHorizontalLineAtTop = true;
    s.flHorizontalLineAtTopProbability = 1;
    s.arrStyleAlignmentEnums = std::vector<std::int64_t>{2};
    auto rule = std::make_shared<LabelProperty>();
    rule->iLineNumber = 0;
    rule->flRotationDegreeMin = -10;
    rule->flRotationDegreeMax = 10;
    s.arrMuLabelProperties.push_back(rule);
    auto detail = generator().generateStyleForText("Ruled line\nsecond", false, 0, &s);
    const auto& entries = detail->arrMuLabelDetailInfo;
    // The rule is an entry of its own in front of the two text lines, so text line n isn't at
    // index n.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->labelType, LabelTypeBoxed);
    EXPECT_TRUE(entries[0]->isHorizontalLine.toBool());
    // The rule spans the working width of 500 and starts at -1, as the first entry of any stack
    // does.
    EXPECT_EQ(entries[0]->getFrame(), Rect(0, -1, 500, 10));
    EXPECT_EQ(entries[1]->strText.toString(), "Ruled line");
    EXPECT_EQ(entries[1]->flRotationDegree.toDouble(), -10); // the draw at the range's start
    EXPECT_TRUE(entries[2]->flRotationDegree.isNull());      // no rule, no rotation
    // Stacked with no gap: -1 + 10 + 0 - 1 = 8.
    EXPECT_EQ(entries[1]->getFrame().origin.y, 8);
    for (const auto& e : entries)
        EXPECT_DOUBLE_EQ(e->getFrame().maxX(), detail->getFrame().width());
    // The height is the bottom of the last entry; the one unit above zero is not added to it.
    EXPECT_DOUBLE_EQ(detail->getFrame().height(), entries[2]->getFrame().maxY());

    // Chances: none when the draw less 0.01 exceeds the chance.
    StyleProperty between = style(1);
    between.isHorizontalLineInBetween = true;
    between.flHorizontalLineInBetweenProbability = 0.5;
    // 0.505 - 0.01 = 0.495 is within the chance of 0.5, while 0.52 - 0.01 = 0.51 is above it.
    EXPECT_TRUE(generator({text_test::fraction(0.505)})
                    .lineAtPosition(StyleGeneratorGeneric::RuleInBetween, 100, 100, between));
    EXPECT_FALSE(generator({text_test::fraction(0.52)})
                     .lineAtPosition(StyleGeneratorGeneric::RuleInBetween, 100, 100, between));
    // Even the lowest draw gives no rule at a position the style hasn't switched on.
    EXPECT_FALSE(generator().lineAtPosition(StyleGeneratorGeneric::RuleBottom, 100, 100, between));
    // In-between rules come between lines only, never twice in a row.
    auto threeLines = generator().generateStyleForText("a\nb\nc", false, 0, &between);
    // One letter per entry, r for a rule and l for text, so a single comparison checks both count
    // and order. With draw 0 the chance of 0.5 is met each time.
    std::string kinds;
    for (const auto& e : threeLines->arrMuLabelDetailInfo)
        kinds += e->isHorizontalLine.toBool() ? 'r' : 'l';
    EXPECT_EQ(kinds, "lrlrlr");

    // A top chance, even with the top rule off, opens the first line to an in-between rule.
    between.flHorizontalLineAtTopProbability = 0.5;
    auto opened = generator().generateStyleForText("a\nb", false, 0, &between);
    kinds.clear();
    for (const auto& e : opened->arrMuLabelDetailInfo)
        kinds += e->isHorizontalLine.toBool() ? 'r' : 'l';
    EXPECT_EQ(kinds, "rlrlr");
}

TEST_F(GenericStyleTest, WithoutADefinitionOrFontsTheLayoutIsEmpty) {
    // Has to exist before the layouts run in order to catch what they log.
    text_test::LogCapture logs;
    StyleProperty noFonts;
    noFonts.flMinRectRatio = noFonts.flMaxRectRatio = 1;
    for (const StyleProperty* s : std::vector<const StyleProperty*>{nullptr, &noFonts}) {
        auto detail = generator().generateStyleForText("Some words here", true, 0, s);
        // Both cases return a layout object without entries, not null.
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->arrMuLabelDetailInfo.empty());
    }
    EXPECT_TRUE(logs.contains("Text layout left empty"));
    // A rule naming an unknown label generator drops its line only.
    StyleProperty s = style(1);
    auto rule = std::make_shared<LabelProperty>();
    rule->iLineNumber = 0;
    rule->arrMuLabelGenerators = std::vector<std::int64_t>{9};
    s.arrMuLabelProperties.push_back(rule);
    auto detail = generator().generateStyleForText("dropped\nkept", false, 0, &s);
    ASSERT_EQ(detail->arrMuLabelDetailInfo.size(), 1u);
    EXPECT_EQ(detail->arrMuLabelDetailInfo[0]->strText.toString(), "kept");
}
