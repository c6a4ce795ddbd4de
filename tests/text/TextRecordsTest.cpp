/*
 * Checks the records that hold a laid-out text: how colours and frames pass to and from their text
 * forms, and how a line is saved to a dictionary and read back. Setters write the text form, while
 * getters parse it, so a record filled with text alone can still answer. A frame is remembered
 * after the first read. Saving leaves out optional details that are unset, and some plain numbers
 * are reduced to single precision on the way.
 */
#include "text/LabelDetailInfo.h"
#include "text/StyleDetailInfo.h"
#include "text/TextColorForm.h"

#include <gtest/gtest.h>

using namespace tintora;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::graphics::Color;
using platform::graphics::Rect;

TEST(TextRecords, ColourTextForm) {
    LabelDetailInfo line;
    line.setTextColor(Color::white());
    // White is written in the short form of two numbers, grey level and opacity. Colours given by
    // red, green and blue take four.
    EXPECT_EQ(line.strTextColor.toString(), "1.000000, 1.000000");
    LabelDetailInfo restored;
    // Only the text is handed over, so the colour has to come from parsing it.
    restored.strTextColor = line.strTextColor;
    EXPECT_EQ(restored.getTextColor(), Color::white());

    EXPECT_EQ(TextColorForm::toString(Color(1, 0.5, 0, 0.25)), "1.000000, 0.500000, 0.000000, 0.250000");
    EXPECT_EQ(TextColorForm::fromString("0.2, 0.4, 0.6, 1"), Color(0.2f, 0.4f, 0.6f, 1));
    // Two numbers are read as grey and opacity, so 0.5 fills red, green and blue.
    EXPECT_EQ(TextColorForm::fromString("0.5, 0.5"), Color(0.5, 0.5, 0.5, 0.5));
    // Only two or four numbers are accepted, which rules out none, one and three. The last entry
    // has two but lacks the space after the comma, and that fails too.
    for (const char* bad : {"", "1", "1, 2, 3", "a, b", "1,1"})
        EXPECT_FALSE(TextColorForm::fromString(bad)) << bad;

    StyleDetailInfo detail;
    detail.setBackgroundColor(Color::clear());
    EXPECT_EQ(detail.strBackgroundColor, "0.000000, 0.000000");
    // A line without a colour text gives no colour, not a default one.
    EXPECT_EQ(LabelDetailInfo().getTextColor(), std::nullopt);
}

TEST(TextRecords, FramesParseOnceFromTheirTextForm) {
    LabelDetailInfo line;
    line.strFrame = "{{1, 2}, {30, 40}}";
    // Setting the text alone does not count as an assigned frame; the first read does that.
    EXPECT_FALSE(line.frameAssigned());
    EXPECT_EQ(line.getFrame(), Rect(1, 2, 30, 40));
    EXPECT_TRUE(line.frameAssigned());
    line.strFrame = "{{9, 9}, {9, 9}}"; // the cache holds
    EXPECT_EQ(line.getFrame(), Rect(1, 2, 30, 40));
    // After the first read, a frame has to be changed through the setter, as new text alone is
    // ignored. The setter also rewrites the text form.
    line.setFrame({0, 5, 10, 20});
    EXPECT_EQ(line.strFrame.toString(), "{{0, 5}, {10, 20}}");

    StyleDetailInfo detail;
    detail.strFrame = "{{0, 0}, {120.5, 60}}";
    EXPECT_EQ(detail.getFrame(), Rect(0, 0, 120.5, 60));
    StyleDetailInfo broken;
    broken.strFrame = "nonsense";
    // Text that does not parse and text that was never set both read as an empty rectangle.
    EXPECT_EQ(broken.getFrame(), Rect());
    EXPECT_EQ(LabelDetailInfo().getFrame(), Rect());
}

TEST(TextRecords, DictionaryFormKeepsEveryPresenceRule) {
    LabelDetailInfo bare;
    bare.labelType = 3;
    bare.flRadius = 0.1;
    const Dictionary d = bare.toDictionary();
    std::vector<std::string> keys;
    for (const auto& [k, v] : d)
        keys.push_back(k);
    // These eight have plain types and are written even when nobody set them. The other details
    // are left out while unset, so their absence is kept in the saved form.
    EXPECT_EQ(keys, (std::vector<std::string>{"anchorPoint", "boolCanUseImageAsLayer", "boolDrawTextInRect",
                                              "flArcAngleDegree", "flRadius", "flShiftV", "labelType",
                                              "shouldAdjustFontSizeToFitWidth"}));
    auto back = LabelDetailInfo::fromDictionary(d);
    EXPECT_EQ(back->labelType, 3);
    EXPECT_TRUE(back->strText.isNull());
    EXPECT_TRUE(back->flFontSize.isNull());
    EXPECT_TRUE(back->iTextAlignment.isNull());
    // The radius is saved in single precision, so 0.1 comes back as the nearest float and not as
    // the original double.
    EXPECT_EQ(back->flRadius, static_cast<double>(0.1f)); // single precision

    LabelDetailInfo full;
    full.labelType = 1;
    full.strText = "Hello";
    full.strFontName = "Roboto-Bold";
    full.flFontSize = 15.123456789;
    full.iTextAlignment = 2;
    // Set to false on purpose: a saved false must stay different from a detail that was never set.
    full.boolTextMasked = false;
    full.setFrame({0, 0, 10, 20});
    full.setTextColor(Color::white());
    full.anchorPoint = {0.5, 0.25};
    full.flArcAngleDegree = -30.123456789;
    full.flShiftV = 7.5;
    full.boolDrawTextInRect = true;
    full.flFirstCharacterSizeFactor = 1.5;
    full.flCharacterSpacing = 2.25;
    full.strFontName2 = "Comfortaa-Bold";
    full.flBorderWidth = 3;
    full.flPaddingWidth = 4.5;
    full.isHorizontalLine = true;
    full.flRotationDegree = -12.5;
    full.flBaselineOffset = 1.75;
    full.strImgBackgroundName = "strip.png";
    full.flRadius = 80;
    full.boolCanUseImageAsLayer = true;
    full.shouldAdjustFontSizeToFitWidth = true;
    // The null pointer in the list is skipped, so one dictionary results. Reading skips entries
    // that are not dictionaries in the same way.
    const Array stored =
        LabelDetailInfo::arrayOfDictionaries({std::make_shared<LabelDetailInfo>(full), nullptr});
    ASSERT_EQ(stored.size(), 1u);
    const auto lines = LabelDetailInfo::linesFromArray(Array{stored[0], Value("junk"), Value(3)});
    ASSERT_EQ(lines.size(), 1u);
    const auto& l = *lines[0];
    EXPECT_EQ(l.strText.toString(), "Hello");
    EXPECT_EQ(l.flFontSize.toDouble(), 15.123456789); // optional numbers keep their value
    EXPECT_EQ(l.iTextAlignment.toInt(), 2);
    // Unset could also pass as false, so the test first checks that a number is there.
    EXPECT_TRUE(l.boolTextMasked.isNumber());
    EXPECT_FALSE(l.boolTextMasked.toBool());
    EXPECT_EQ(l.anchorPoint.x, 0.5);
    EXPECT_EQ(l.anchorPoint.y, 0.25);
    // Unlike the font size, the angle passes through single precision, so the expected value is
    // rounded the same way.
    EXPECT_EQ(l.flArcAngleDegree, static_cast<double>(-30.123456789f));
    EXPECT_TRUE(l.boolDrawTextInRect);
    // The frame getter stores what it parsed, so it is called on a copy of the line, which is read
    // through a const reference.
    EXPECT_EQ(LabelDetailInfo(l).getFrame(), Rect(0, 0, 10, 20));
    EXPECT_EQ(LabelDetailInfo(l).getTextColor(), Color::white());
    // Every other detail of the line comes back as it went in.
    EXPECT_EQ(l.strFontName.toString(), "Roboto-Bold");
    EXPECT_EQ(l.flFirstCharacterSizeFactor.toDouble(), 1.5);
    EXPECT_EQ(l.flCharacterSpacing.toDouble(), 2.25);
    EXPECT_EQ(l.strFontName2.toString(), "Comfortaa-Bold");
    EXPECT_EQ(l.flBorderWidth.toDouble(), 3);
    EXPECT_EQ(l.flPaddingWidth.toDouble(), 4.5);
    EXPECT_TRUE(l.isHorizontalLine.toBool());
    EXPECT_EQ(l.flRotationDegree.toDouble(), -12.5);
    EXPECT_EQ(l.flBaselineOffset.toDouble(), 1.75);
    EXPECT_EQ(l.strImgBackgroundName.toString(), "strip.png");
    // 80, like the 7.5 below, is exact in single precision, so no rounding is needed in the
    // comparison.
    EXPECT_EQ(l.flRadius, 80);
    EXPECT_TRUE(l.boolCanUseImageAsLayer);
    EXPECT_TRUE(l.shouldAdjustFontSizeToFitWidth);
    EXPECT_EQ(l.flShiftV, 7.5);
}
