/*
 * Checks how font lists and style definitions turn into style objects, and which lines of a text a
 * label rule applies to. Font lists are built in code as arrays of dictionaries, while full
 * definitions are written as property list text and parsed first. The reader skips an entry it
 * cannot use and logs its position, so the tests count what is left and then search the captured
 * log. Fields without a value stay unset or take a default, and the tests tell the two apart. The
 * rule test uses no reader: it sets the position fields directly and asks about one line after
 * another.
 */
#include "tests/text/TextTestSupport.h"
#include "text/DataModel.h"
#include "text/ParseStyleProperties.h"

#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

using namespace tintora;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::PropertyList;
using platform::foundation::Value;

namespace {

// Turns property list text into a value. Text that does not parse fails the test with the text as
// message and gives a null value, so the caller goes on to its own checks instead of reading an
// empty result.
Value plist(const std::string& body) {
    auto v = PropertyList::read(platform::foundation::Data(body.begin(), body.end()));
    EXPECT_TRUE(v) << body;
    return v ? *v : Value();
}

} // namespace

TEST(StyleReaders, FontListGivesOneGenerator12StylePerFont) {
    text_test::LogCapture logs;
    // Of the five entries the first, second and last can be used. The third is not a dictionary
    // and the fourth names no font file.
    const Array fonts{Dictionary{{"fontName", "A-Bold.ttf"}, {"fontShowName", "A"}},
                      Dictionary{{"fontName", "B.otf"}}, Value("not an entry"),
                      Dictionary{{"fontShowName", "no file"}}, Dictionary{{"fontName", "C"}}};
    const auto styles = ParseStyleProperties().parseAllStylePropertiesFromArray(fonts);
    ASSERT_EQ(styles.size(), 3u);
    // The file ending is cut off to get the font name, whether it is .ttf or .otf. A name without
    // an ending stays as it is.
    const char* names[] = {"A-Bold", "B", "C"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(styles[i]->styleGeneratorEnum, 12);
        EXPECT_EQ(styles[i]->fontNames(), std::vector<std::string>{names[i]});
        // The font list says nothing about these two, and they stay unset instead of taking an
        // empty name or false.
        EXPECT_FALSE(styles[i]->strStyleName);
        EXPECT_FALSE(styles[i]->boolSameFontSize);
    }
    // The numbers are positions in the input counted from 0, not positions among the styles that
    // were kept.
    EXPECT_TRUE(logs.contains("Font list entry 2"));
    EXPECT_TRUE(logs.contains("Font list entry 3"));
    EXPECT_TRUE(ParseStyleProperties().parseAllStylePropertiesFromArray({}).empty());
}

TEST(StyleReaders, TheShippedFontListLoadsAndEveryFontResolves) {
    // Has to come before the lookups: a font that is not registered would resolve to the fallback,
    // which the loop rejects.
    text_test::registerShippedFonts();
    DataModel model;
    // Stops the test here if the list did not load, because the next line reads the first element.
    ASSERT_EQ(model.arrMuStyleProperties.size(), 10u);
    EXPECT_EQ(model.arrMuStyleProperties[0]->fontNames().front(), "LeagueSpartan-Bold");
    // A name that cannot be resolved still gives a font, so the test has to ask whether it is the
    // fallback.
    for (const auto& style : model.arrMuStyleProperties)
        EXPECT_FALSE(platform::graphics::Font::named(style->fontNames().front(), 15).isFallback())
            << style->fontNames().front();
    model.loadDownloadedFontStyleProperties(Array{Dictionary{{"fontName", "Extra.ttf"}}});
    // Downloaded fonts go in after those already loaded, so the new one is the last, again without
    // its file ending.
    EXPECT_EQ(model.arrMuStyleProperties.back()->fontNames().front(), "Extra");
}

TEST(StyleReaders, DefinitionsReadWithTheirDefaultsAndSkipBrokenEntries) {
    text_test::LogCapture logs;
    // The first definition leaves most keys out, gives one a value of the wrong type and holds a
    // broken rule beside a good one. A string sits between the two definitions to show that
    // reading goes on after it. The second sets other keys, so values carried over from the first
    // would show.
    const Value root = plist(R"(<plist><dict><key>style-properties</key><array>
      <dict>
        <key>FontNames</key><array><string>Roboto-Bold</string></array>
        <key>HorizontalLineAtTopProbability</key><real>0.5</real>
        <key>BackgroundImageProperty</key><dict><key>ImageName</key><string>bg</string></dict>
        <key>LabelProperties</key><array>
          <dict><key>LineNumberBegin</key><integer>-1</integer><key>LineNumberEnd</key><integer>1</integer>
                <key>LabelGeneratorEnums</key><array><integer>1</integer><integer>3</integer></array>
                <key>Probability</key><real>0.3</real><key>TextMasked</key><true/></dict>
          <string>not a rule</string>
        </array>
        <key>MinRectRatio</key><string>wrong type</string>
      </dict>
      <string>not a style</string>
      <dict><key>StyleGeneratorEnum</key><integer>7</integer><key>FontPatternType</key><integer>2</integer>
            <key>HorizontalLineAtTop</key><true/><key>StyleAlignmentEnums</key><array><integer>2</integer></array></dict>
    </array></dict></plist>)");
    const auto styles = ParseStyleProperties().parseAllStylePropertiesFromRoot(root);
    // Three entries give two styles, as the string between the definitions is skipped.
    ASSERT_EQ(styles.size(), 2u);
    const StyleProperty& first = *styles[0];
    // The first definition has no generator number or font pattern, and both read as 0.
    EXPECT_EQ(first.styleGeneratorEnum, 0);
    EXPECT_EQ(first.fontPatternType, 0);
    EXPECT_FALSE(first.isHorizontalLineAtTop); // a chance alone leaves the rule off
    EXPECT_EQ(first.flHorizontalLineAtTopProbability, 0.5);
    // The key holds a string where a number belongs. Only this field is left unset; the style
    // itself is kept.
    EXPECT_FALSE(first.flMinRectRatio);
    // The block is optional, so it must be there before its fields are read.
    ASSERT_TRUE(first.backgroundImageProperty);
    EXPECT_EQ(first.backgroundImageProperty->strImageName, "bg");
    // The definition gives just the image name. The rest are defaults: ratio 1, the centre at half
    // the width and height, and the full width and height visible.
    EXPECT_EQ(first.backgroundImageProperty->flImageRatio, 1);
    EXPECT_EQ(first.backgroundImageProperty->flCenterAtWidth, 0.5);
    EXPECT_EQ(first.backgroundImageProperty->flCenterAtHeight, 0.5);
    EXPECT_EQ(first.backgroundImageProperty->flVisibleWidth, 1);
    EXPECT_EQ(first.backgroundImageProperty->flVisibleHeight, 1);
    // The second entry of the list is a string and is dropped, so one rule remains.
    ASSERT_EQ(first.arrMuLabelProperties.size(), 1u);
    const LabelProperty& rule = *first.arrMuLabelProperties[0];
    EXPECT_EQ(rule.arrMuLabelGenerators, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(rule.flLabelPropertyProbability, 0.3);
    EXPECT_EQ(rule.boolTextMasked, true);
    // Unset, not 0, which matters because 0 would be a real line number and an exact line
    // overrides the range.
    EXPECT_FALSE(rule.iLineNumber);
    EXPECT_FALSE(rule.flBoundingWidthPct);

    const StyleProperty& second = *styles[1];
    EXPECT_EQ(second.styleGeneratorEnum, 7);
    EXPECT_EQ(second.fontPatternType, 2);
    EXPECT_TRUE(second.isHorizontalLineAtTop);
    // No image block in the definition means no object at all, not one filled with defaults.
    EXPECT_FALSE(second.backgroundImageProperty);
    EXPECT_TRUE(second.arrMuLabelProperties.empty());
    EXPECT_EQ(second.arrStyleAlignmentEnums, std::vector<std::int64_t>{2});

    EXPECT_TRUE(logs.contains("\"MinRectRatio\""));
    // Rules and definitions are both numbered from 0 by their position in the input, so the string
    // after the first rule is rule 1 and the string after the first definition is definition 1.
    EXPECT_TRUE(logs.contains("rule 1 is not a dictionary"));
    EXPECT_TRUE(logs.contains("definition 1 is not a dictionary"));
    // Wrong roots give no styles; the bundle ships no definition file.
    EXPECT_TRUE(ParseStyleProperties().parseAllStylePropertiesFromRoot(Value("x")).empty());
    // Here the root is a dictionary with the right key, but the key holds a number and not a list.
    EXPECT_TRUE(
        ParseStyleProperties().parseAllStylePropertiesFromRoot(Dictionary{{"style-properties", 3}}).empty());
    EXPECT_TRUE(ParseStyleProperties().parseAllStyleProperties().empty());

    const auto dump = ParseStyleProperties::styleParsingValues(first);
    // Makes the fixed positions read below valid. The largest of them is 21.
    ASSERT_GE(dump.size(), 23u);
    // A missing name is printed as (null), and a flag that is off as 0.
    EXPECT_EQ(dump[0], "StyleName = (null)");
    EXPECT_EQ(dump[4], "Font Names: (Roboto-Bold)");
    EXPECT_EQ(dump[9], "Horizontal line top: 0");
    EXPECT_EQ(dump[10], "Horizontal line top pb: 0.5");
    // The style's own fields come first. The rules start at this heading, so the positions from 17
    // on depend on there being exactly one rule in front.
    EXPECT_EQ(dump[16], "LabelProperties: ");
    EXPECT_EQ(dump[17], "Line Number Begin: -1");
    EXPECT_EQ(dump[20], "Label Generator Enums: (1, 3)");
    EXPECT_EQ(dump[21], "Probability: 0.3");
    // Also the last entry of the dump is fixed: two line feeds that set one style apart from the
    // next.
    EXPECT_EQ(dump.back(), "\n\n");
}

// Each key of a definition lands in its own field: every value below is distinct, so a key
// read into another field's place shows.
TEST(StyleReaders, EveryKeyOfADefinitionReachesItsOwnField) {
    const Value root = plist(R"(<plist><dict><key>style-properties</key><array><dict>
        <key>StyleName</key><string>name</string>
        <key>StyleImageName</key><string>image</string>
        <key>StyleGeneratorEnum</key><integer>3</integer>
        <key>MinRectRatio</key><real>0.25</real>
        <key>MaxRectRatio</key><real>4.5</real>
        <key>FontNames</key><array><string>Roboto-Bold</string></array>
        <key>FontPatternType</key><integer>2</integer>
        <key>ArtworkAtTopImageNames</key><array><string>top</string></array>
        <key>ArtworkAtTopProbability</key><real>0.11</real>
        <key>ArtworkAtBottomImageNames</key><array><string>bottom</string></array>
        <key>ArtworkAtBottomProbability</key><real>0.12</real>
        <key>HorizontalLineAtTop</key><true/>
        <key>HorizontalLineAtTopProbability</key><real>0.13</real>
        <key>HorizontalLineAtBottom</key><true/>
        <key>HorizontalLineAtBottomProbability</key><real>0.14</real>
        <key>HorizontalLineInBetween</key><true/>
        <key>HorizontalLineInBetweenProbability</key><real>0.15</real>
        <key>PaddingMask</key><integer>5</integer>
        <key>RotationDegreeMin</key><real>-7</real>
        <key>RotationDegreeMax</key><real>8</real>
        <key>LabelsRotationEnum</key><integer>6</integer>
        <key>EqualFontSize</key><true/>
        <key>EqualBoundSize</key><true/>
        <key>FontSizePct</key><real>0.16</real>
        <key>FixedWidthPct</key><real>0.17</real>
        <key>FixedHeightPct</key><real>0.18</real>
        <key>LineGapPctLabelHeight</key><array><real>0.19</real></array>
        <key>StyleAlignmentEnums</key><array><integer>9</integer></array>
    </dict></array></dict></plist>)");
    const auto styles = ParseStyleProperties().parseAllStylePropertiesFromRoot(root);
    // With one definition in and one out, the reference to the first style is valid.
    ASSERT_EQ(styles.size(), 1u);
    const StyleProperty& s = *styles[0];
    EXPECT_EQ(s.strStyleName, "name");
    EXPECT_EQ(s.strStyleImageName, "image");
    EXPECT_EQ(s.styleGeneratorEnum, 3);
    EXPECT_EQ(s.flMinRectRatio, 0.25);
    EXPECT_EQ(s.flMaxRectRatio, 4.5);
    EXPECT_EQ(s.arrMuFontNames, std::vector<std::string>{"Roboto-Bold"});
    EXPECT_EQ(s.fontPatternType, 2);
    EXPECT_EQ(s.arrMuArtworkAtTopImageNames, std::vector<std::string>{"top"});
    // The fractions are compared exactly. A value such as 0.11 has no exact binary form, so
    // passing it through single precision on the way would change it and fail the check.
    EXPECT_EQ(s.flArtworkAtTopProbability, 0.11);
    EXPECT_EQ(s.arrMuArtworkAtBottomImageNames, std::vector<std::string>{"bottom"});
    EXPECT_EQ(s.flArtworkAtBottomProbability, 0.12);
    EXPECT_TRUE(s.isHorizontalLineAtTop);
    EXPECT_EQ(s.flHorizontalLineAtTopProbability, 0.13);
    EXPECT_TRUE(s.isHorizontalLineAtBottom);
    EXPECT_EQ(s.flHorizontalLineAtBottomProbability, 0.14);
    EXPECT_TRUE(s.isHorizontalLineInBetween);
    EXPECT_EQ(s.flHorizontalLineInBetweenProbability, 0.15);
    EXPECT_EQ(s.paddingMask, 5);
    // Negative values are kept with their sign; the two ends of the rotation are read separately.
    EXPECT_EQ(s.flRotationDegreeMin, -7);
    EXPECT_EQ(s.flRotationDegreeMax, 8);
    EXPECT_EQ(s.LabelsRotationEnum, 6);
    // Key and field names differ here: EqualFontSize fills this field and EqualBoundSize the next
    // one.
    EXPECT_TRUE(s.boolSameFontSize);
    EXPECT_TRUE(s.boolSameBoundSize);
    EXPECT_EQ(s.flFontSizePct, 0.16);
    EXPECT_EQ(s.flFixedWidthPct, 0.17);
    EXPECT_EQ(s.flFixedHeightPct, 0.18);
    // The lists keep their element types: real numbers here, integers for the alignments.
    EXPECT_EQ(s.arrLineGapPctLabelHeight, std::vector<double>{0.19});
    EXPECT_EQ(s.arrStyleAlignmentEnums, std::vector<std::int64_t>{9});
}

TEST(StyleReaders, PositionCodesAndApplicability) {
    // The first three fields are optional because unset and 0 mean different things: 0 is a
    // position code in the range fields and a line number in the exact field.
    struct Case {
        std::optional<std::int64_t> begin, end, exact;
        std::int64_t total;
        std::vector<std::int64_t> applies;
    };
    const Case cases[] = {
        {-1, 1, {}, 5, {0, 1, 2, 3, 4}},
        {0, 1, {}, 5, {2, 3, 4}},
        {-1, 0, {}, 5, {0, 1, 2}},
        {0, 0, {}, 4, {2}},
        {-1, 1, {}, 1, {0}},
        {0, 0, {}, 1, {0}},
        {-1, {}, {}, 5, {}}, // one range code alone applies through the exact line only
        {-1, 1, 3, 5, {3}},  // an exact line decides alone
        {{}, {}, 3, 5, {3}},
        {2, 1, {}, 5, {0, 1, 2, 3, 4}}, // an unknown begin code starts before the first line
        {-1, 2, {}, 5, {}},             // an unknown end code empties the range
    };
    for (const Case& c : cases) {
        // A fresh rule for each row, so that no position set for one row remains in the next.
        LabelProperty rule;
        rule.iLineNumberBegin = c.begin;
        rule.iLineNumberEnd = c.end;
        rule.iLineNumber = c.exact;
        std::vector<std::int64_t> applies;
        // Asks about each line from 0 to total - 1 and collects the hits, so a line wrongly
        // included shows up as well as one left out.
        for (std::int64_t line = 0; line < c.total; ++line)
            if (rule.isPropertiesApplicableForLineNumber(line, c.total)) applies.push_back(line);
        // In the failure message 99 marks a field that was not set; no row uses it as a value.
        EXPECT_EQ(applies, c.applies) << c.begin.value_or(99) << " " << c.end.value_or(99) << " "
                                      << c.exact.value_or(99) << " of " << c.total;
    }
}
