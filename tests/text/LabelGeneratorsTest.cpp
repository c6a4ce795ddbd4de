/*
 * Checks the line generators that the factory hands out by number, 0 to 5: the font size they fit,
 * the frame they report and the flags they set for drawing. Most tests go through a helper that
 * builds a fresh generator with scripted draws and passes it a text, a style and a line rule.
 * Expected sizes are not stored numbers: they are measured again with the graphics layer at the
 * font size the generator reports. The rule is passed by reference and can be changed during a
 * call, so tests look at it afterwards or build a new one.
 */
#include "tests/text/TextTestSupport.h"
#include "text/LabelGeneratorBoxedRect.h"
#include "text/LabelGeneratorCurveUp.h"
#include "text/LabelGeneratorFactory.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tintora;
using platform::foundation::RandomSource;

namespace {

class LabelGeneratorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }

    // The font list is a parameter so that a test can pass an empty one and see what happens
    // without any font.
    static StyleProperty style(std::vector<std::string> fonts = {"Roboto-Bold"}) {
        StyleProperty s;
        s.arrMuFontNames = std::move(fonts);
        return s;
    }
    static LabelProperty rule(double boundingWidth) {
        LabelProperty r;
        r.flBoundingWidth = boundingWidth;
        return r;
    }
    // The additional data is new on each call, so no shared font or box carries over. A test that
    // needs such data has to call the factory itself.
    static LabelDetailInfoPtr make(std::int64_t number, const std::string& text, const StyleProperty& s,
                                   LabelProperty& r, std::vector<std::uint32_t> draws = {0}) {
        StyleAdditionalData data;
        auto utils = std::make_shared<StyleGeneratorUtils>(RandomSource::scripted(std::move(draws)));
        return LabelGeneratorFactory::sharedInstance()
            .getLabelGenerator(number, utils)
            ->generateLabelViewForText(text, s, r, data);
    }
};

// The width of a text in one line at a size, measured by the graphics layer itself.
double widthAt(const std::string& text, double size, const std::string& font = "Roboto-Bold") {
    return platform::graphics::TextLine(text, platform::graphics::Font::named(font, size))
        .typographicBounds()
        .width;
}

// Whether `size` is the fitted size of `text` in `width`: it fits, and the next step of the
// fitting (1500 / 2^15 points) would not.
::testing::AssertionResult isFittedSize(const std::string& text, double size, double width) {
    // Relies on the width growing with the size. One step is 1500 / 32768, about 0.046 points, so
    // adding 0.05 goes just past the next size the fitting could have chosen.
    if (widthAt(text, size) > width) return ::testing::AssertionFailure() << size << " pt is too wide";
    if (widthAt(text, size + 0.05) <= width)
        return ::testing::AssertionFailure() << size << " pt leaves room for a larger size";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(LabelGeneratorsTest, OneCharacterGetsHalfTheFittedSizeExceptOnArcs) {
    const StyleProperty s = style();
    // The fitted size of "W" in 200, halved in the plain, boxed and bar generators; bars on the
    // sides fit into 0.7 of the width, then halve.
    const struct {
        std::int64_t number;
        double factor, width;
    } cases[] = {{0, 2, 200}, {1, 1, 200}, {2, 1, 200}, {3, 2, 200}, {4, 2, 200}, {5, 2, 140}};
    for (const auto& c : cases) {
        LabelProperty r = rule(200);
        auto line = make(c.number, "W", s, r);
        ASSERT_TRUE(line) << c.number;
        EXPECT_TRUE(isFittedSize("W", line->flFontSize.toDouble() * c.factor, c.width)) << c.number;
    }
    // One character is one character however many bytes it takes; two are not halved.
    const struct {
        const char* text;
        double factor;
    } texts[] = {{"\xc3\x89", 2}, {"\xe2\x82\xac", 2}, {"WW", 1}, {"Wi", 1}};
    for (const auto& t : texts) {
        LabelProperty r = rule(200);
        auto line = make(0, t.text, s, r);
        ASSERT_TRUE(line) << t.text;
        EXPECT_TRUE(isFittedSize(t.text, line->flFontSize.toDouble() * t.factor, 200)) << t.text;
    }
    // Numbers on either side of 0 to 5 give no generator, so callers must test the result before
    // using it.
    EXPECT_FALSE(LabelGeneratorFactory::sharedInstance().getLabelGenerator(6));
    EXPECT_FALSE(LabelGeneratorFactory::sharedInstance().getLabelGenerator(-1));
}

TEST_F(LabelGeneratorsTest, ArcAnglesByLengthAndTheGeometryOfBothBends) {
    const StyleProperty s = style();
    struct Case {
        const char* text;
        float low, high, downLow, downHigh;
    };
    // Texts of 4, 5, 10 and 20 characters, each in a different angle range. The two directions
    // differ only for the longest, where the down arc stops at 120 degrees instead of 160.
    const Case cases[] = {{"abcd", 20, 40, 20, 40},
                          {"abcde", 35, 60, 35, 60},
                          {"abcdefghij", 60, 90, 60, 90},
                          {"abcdefghijklmnopqrst", 80, 160, 80, 120}};
    for (const Case& c : cases) {
        // Draws at both ends of the range. For "abcd" they give 20 and 20 + 20 * 0.999 = 39.98
        // degrees.
        for (double f : {0.0, 0.999}) {
            LabelProperty r = rule(300);
            // Each call gets its own script with the same draw, so the two arcs can be compared
            // with the same fraction of their ranges.
            auto up = make(1, c.text, s, r, {text_test::fraction(f)});
            auto down = make(2, c.text, s, r, {text_test::fraction(f)});
            EXPECT_NEAR(up->flArcAngleDegree, c.low + (c.high - c.low) * static_cast<float>(f), 1e-3)
                << c.text;
            EXPECT_NEAR(down->flArcAngleDegree,
                        -(c.downLow + (c.downHigh - c.downLow) * static_cast<float>(f)), 1e-3)
                << c.text;
            // Both directions report the same label type; only the sign of angle and radius tells
            // them apart.
            EXPECT_EQ(up->labelType, LabelTypeCurveUp);
            EXPECT_EQ(down->labelType, LabelTypeCurveUp);
            EXPECT_GT(up->flRadius, 0);
            EXPECT_LT(down->flRadius, 0);
        }
    }
    // The geometry of one arc each way, worked by hand from the measured width: the down arc
    // divides by |A + 1| and takes half the size off its radius.
    LabelGeneratorCurveUp arc;
    const auto font = platform::graphics::Font::named("Roboto-Bold", 20);
    const double L = font.lineHeight();
    const double t = widthAt("Curved", 20);
    const double theta = 75 * M_PI / 180;
    struct Bend {
        float angle;
        double divisor;
        bool up;
    };
    // Adding 1 to the signed angle makes the divisors unequal: |30 + 1| = 31 but |-30 + 1| = 29.
    for (const Bend& b : {Bend{30, 31, true}, Bend{-30, 29, false}}) {
        const auto line = arc.setCurveTextDetailsWithText("Curved", "Roboto-Bold", 20, b.angle);
        // The conversion to float belongs to the expected value. Frame and shift are compared to
        // 1e-9, finer than the rounding of a float radius, so working in double here would break
        // those checks.
        const float D = static_cast<float>(40 + t * 360 / (M_PI * b.divisor));
        // The 40 in the diameter is twice the font size. It cancels for the up arc, leaving t *
        // 180 / (31 * pi), while the down arc keeps 10 and turns negative: -(10 + t * 180 / (29 *
        // pi)).
        const float r = b.up ? D / 2 - 20 : 10 - D / 2;
        const double R = std::fabs(r);
        const double h = L + R - std::sin(theta) * R;
        // The frame uses the radius without its sign; the direction comes back in the shift,
        // negative for up with L / 5 taken off, positive for down with L / 1.5 taken off.
        const double u = std::fabs(h / 2 + std::sin(theta) * R);
        EXPECT_FLOAT_EQ(line->flRadius, r) << b.angle;
        EXPECT_NEAR(line->getFrame().height(), h, 1e-9) << b.angle;
        EXPECT_NEAR(line->getFrame().width(), 2 * L + 2 * std::cos(theta) * R, 1e-9) << b.angle;
        EXPECT_NEAR(line->flShiftV, b.up ? -(u - L / 5) : u - L / 1.5, 1e-9) << b.angle;
    }
}

TEST_F(LabelGeneratorsTest, PlainBarsAndBoxedLines) {
    const StyleProperty s = style();
    // Shrink-to-fit only when no factor changed the size.
    const std::pair<std::optional<double>, bool> factors[] = {
        {std::nullopt, true}, {1.0, true}, {1.2, false}};
    for (const auto& [factor, shrinks] : factors) {
        LabelProperty r = rule(300);
        r.flHeightIncreasePct = factor;
        r.iTextAlignment = 2;
        auto line = make(0, "Plain line", s, r);
        EXPECT_EQ(line->shouldAdjustFontSizeToFitWidth, shrinks) << factor.value_or(-1);
        EXPECT_EQ(line->iTextAlignment.toInt(), 2);
        // Taken at the size the line reports, so the check covers only how the factor scales the
        // height, not how the size was found.
        const double lineHeight =
            platform::graphics::Font::named("Roboto-Bold", line->flFontSize.toDouble()).lineHeight();
        EXPECT_NEAR(line->getFrame().height(),
                    static_cast<float>(lineHeight * static_cast<float>(factor.value_or(1))), 1e-4);
    }
    LabelProperty r = rule(300);
    r.flBoundingWidthPct = 0.5;
    auto half = make(0, "Half width", s, r);
    // Half of 300 is 150. The fitted text may fall a little short of that, so the width is checked
    // as a band.
    EXPECT_LE(half->getFrame().width(), 150);
    EXPECT_GT(half->getFrame().width(), 140);

    // Bars on the sides: the line is B wide and B is restored.
    LabelProperty sides = rule(250);
    auto bars = make(5, "Sides", s, sides);
    EXPECT_EQ(bars->getFrame().width(), 250);
    // This generator fits the text to 0.7 of the width but must leave the caller's rule as it was;
    // a narrowed value would pass to the next line built from the same rule.
    EXPECT_EQ(sides.flBoundingWidth, 250);
    EXPECT_EQ(bars->labelType, LabelTypeLineOnSides);
    LabelProperty above = rule(250);
    auto aboveBelow = make(4, "Above", s, above);
    const double measured =
        platform::graphics::TextLine(
            "Above", platform::graphics::Font::named("Roboto-Bold", aboveBelow->flFontSize.toDouble()))
            .typographicBounds()
            .height();
    // Based on the measured height of the text, not on the font's line height as in the plain
    // line.
    EXPECT_NEAR(aboveBelow->getFrame().height(), measured * 1.4, 1e-9);

    // Boxed with the style's shared font and box.
    StyleProperty shared = style();
    // With both flags set, font, size and box come from the additional data, so neither the
    // style's Roboto-Bold nor the rule's width of 300 shows in the result.
    shared.boolSameFontSize = shared.boolSameBoundSize = true;
    StyleAdditionalData data;
    data.strFontName = "Comfortaa-Bold";
    data.flFontSize = 21;
    data.szFixedBound = {120, 40};
    LabelProperty boxedRule = rule(300);
    boxedRule.flWidthIncreasePct = 1.5;
    boxedRule.boolTextMasked = true;
    auto boxed = LabelGeneratorFactory::sharedInstance().getLabelGenerator(3)->generateLabelViewForText(
        "Box", shared, boxedRule, data);
    // The rule widens only the width: 120 * 1.5 = 180, with the height still 40.
    EXPECT_EQ(boxed->getFrame(), platform::graphics::Rect(0, 0, 180, 40));
    EXPECT_EQ(boxed->strFontName.toString(), "Comfortaa-Bold");
    EXPECT_EQ(boxed->flFontSize.toDouble(), 21);
    EXPECT_TRUE(boxed->boolTextMasked.toBool());
    EXPECT_TRUE(boxed->boolDrawTextInRect);
    EXPECT_FALSE(boxed->imgBackground);
    // Scales by the larger ratio, so the result covers the second size and keeps its proportions:
    // 300 / 100 = 3 against 100 / 50 = 2 gives 300 by 150.
    EXPECT_EQ(LabelGeneratorBoxedRect::adjustLabelSizeForImageSize({100, 50}, {300, 100}),
              (platform::graphics::Size{300, 150}));
}

TEST_F(LabelGeneratorsTest, NoFontNameGivesNoLine) {
    text_test::LogCapture logs;
    const StyleProperty none = style({});
    // Runs through the numbers the factory accepts, since each generator has to return null by
    // itself when neither rule nor style has a font.
    for (std::int64_t number = 0; number <= 5; ++number) {
        LabelProperty r = rule(200);
        EXPECT_FALSE(make(number, "Text", none, r)) << number;
    }
    EXPECT_TRUE(logs.contains("names a font"));
    // The rule's fonts replace the style's.
    LabelProperty r = rule(200);
    // The style's list is still empty here, so the rule's font alone is enough to get a line.
    r.arrFontName = {"BebasNeue-Bold"};
    EXPECT_EQ(make(0, "Text", none, r)->strFontName.toString(), "BebasNeue-Bold");
}
