// The layout-to-views step: fitting a layout into the visible canvas or onto a target size,
// and the view each line kind gets.

#include "tests/support/platform/UiTestFixture.h"
#include "tests/text/TextTestSupport.h"

#include "text/BezierFillOneTextLabel.h"
#include "text/CurveTextLabel2.h"
#include "text/ViewStyleGenerator.h"

using namespace tintora;
using platform::graphics::Color;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// Builds a line with every text field the generators read in these tests. flRotationDegree and the
// alignment stay unset, so a caller sees the defaults unless it fills them in. Both font names are
// present even for a plain line; the line type decides whether the second one is used.
LabelDetailInfoPtr plainLine(const Rect& frame, double fontSize, std::int64_t type = LabelTypePlain) {
    auto line = std::make_shared<LabelDetailInfo>();
    line->labelType = type;
    line->setFrame(frame);
    line->strText = platform::foundation::Value(std::string("one two three"));
    line->strFontName = platform::foundation::Value(std::string("Roboto-Bold"));
    line->strFontName2 = platform::foundation::Value(std::string("LobsterTwo-BoldItalic"));
    line->flFontSize = platform::foundation::Value(fontSize);
    return line;
}

class ViewGeneratorsTest : public uitest::UiTest {
protected:
    // Fonts are registered once for the whole suite, before its first test, because the tests look
    // fonts up by name.
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }
};

} // namespace

// Without a target, the layout is scaled evenly so that its longer side takes half the canvas, and
// is reduced again if the other side exceeds its half. 300 × 290 in 1000 × 500 would become 500 ×
// 483, over the 250 limit, so height rules and the width is 250 × 300 / 290 = 258.6. With a
// target, each axis is stretched on its own, here by 2 and 3.
TEST(ViewStyleGeneratorFit, FitsIntoHalfTheCanvasLongerSideFirstOrOntoATarget) {
    struct Case {
        Size layout, mask;
        bool target;
        double width, height;
    } cases[] = {
        {{300, 100}, {1000, 1000}, false, 500, 500.0 / 3},
        {{100, 300}, {1000, 1000}, false, 500.0 / 3, 500},
        {{300, 290}, {1000, 500}, false, 250 * 300.0 / 290, 250}, // limited by the height
        {{200, 100}, {400, 300}, true, 400, 300},
    };
    for (const auto& c : cases) {
        // A new generator for each case, since the fit leaves its scale factors in
        // viewLabelGenerator and the origin checks below read them back.
        ViewStyleGenerator g;
        const Rect r = g.getScaledRectFor(Rect(10, 20, c.layout.width, c.layout.height), c.mask, c.target);
        EXPECT_NEAR(r.width(), c.width, 1e-6) << c.layout.width << "x" << c.layout.height;
        EXPECT_NEAR(r.height(), c.height, 1e-6);
        // The origin is scaled along with the size: in the target case (10, 20) moves to (20, 60).
        EXPECT_NEAR(r.x(), 10 * g.viewLabelGenerator.flScaleWidth, 1e-9);
        EXPECT_NEAR(r.y(), 20 * g.viewLabelGenerator.flScaleHeight, 1e-9);
    }
}

TEST(ViewStyleGeneratorFit, OriginsAndTheUnusedScaleHelper) {
    using P = platform::graphics::Point;
    // Centre on x is (100 - 20) / 2 = 40, end on y is 50 - 10 = 40.
    EXPECT_EQ(ViewStyleGenerator::resolveOriginForNewSize({20, 10}, {100, 50}, StylePositionCenter,
                                                          StylePositionEnd),
              (P{40, 40}));
    // 7 is no known position and falls back to 0, the same as start.
    EXPECT_EQ(ViewStyleGenerator::resolveOriginForNewSize({20, 10}, {100, 50}, 7, StylePositionStart),
              (P{0, 0}));
    // The 3 is 300 / 100, longer side over longer side; the ratios along each axis would be 6 and
    // 2. The float comparison allows for the rounding of 0.66f.
    EXPECT_FLOAT_EQ(ViewStyleGenerator::calculateScaleFromCurrentSize({50, 100}, {300, 200}), 0.66f * 3);
}

TEST_F(ViewGeneratorsTest, TargetModeScalesEachAxisByItsOwnFactorAndFontsByTheHeight) {
    auto layout = std::make_shared<StyleDetailInfo>();
    layout->setFrame(Rect(0, 0, 200, 100));
    // The fractional origin makes the rounding visible: 10.2 × 2 = 20.4 becomes 21 and 5.1 × 3 =
    // 15.3 becomes 16, where rounding to the nearest would give 20 and 15.
    layout->arrMuLabelDetailInfo = {plainLine(Rect(10.2, 5.1, 100, 40), 20)};
    ViewStyleGenerator g;
    auto items =
        g.generateViewFromStyleDetailsInfo(layout, false, {400, 300}, Color::black(), Color::white(), true);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->viewContainer->frame(), Rect(0, 0, 400, 300));
    ASSERT_EQ(items->renderItems.size(), 1u);
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(items->renderItems[0]);
    ASSERT_TRUE(label);
    // x × 2 and y × 3, each rounded up to whole points.
    EXPECT_EQ(label->frame(), Rect(21, 16, 200, 120));
    // 20 × 3: the font follows the height factor, not the width factor of 2.
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 60);
    EXPECT_EQ(label->attributedText().paragraphAlignment(), platform::graphics::TextAlignment::Center)
        << "a line without alignment is centred";
}

TEST_F(ViewGeneratorsTest, RotationOnlyWhenSetAndTwoFontsAlternateByWord) {
    ViewLabelGenerator g;
    auto straight = plainLine(Rect(0, 0, 100, 40), 20);
    auto turned = plainLine(Rect(0, 0, 100, 40), 20);
    // A rotation that is set but zero must give the same identity transform as one that is not set
    // at all.
    turned->flRotationDegree = platform::foundation::Value(0.0);
    auto tilted = plainLine(Rect(0, 0, 100, 40), 20);
    tilted->flRotationDegree = platform::foundation::Value(90.0);
    EXPECT_TRUE(g.generateLabelFromLabelDetailInfo(*straight, Color::black(), Color::white(), false)
                    ->transform()
                    .isIdentity());
    EXPECT_TRUE(g.generateLabelFromLabelDetailInfo(*turned, Color::black(), Color::white(), false)
                    ->transform()
                    .isIdentity());
    EXPECT_NEAR(g.generateLabelFromLabelDetailInfo(*tilted, Color::black(), Color::white(), false)
                    ->transform()
                    .rotationAngle(),
                M_PI / 2, 1e-9);

    // Offsets 0, 4 and 8 are the first letters of the three words, so the fonts must run first,
    // second, first.
    auto two = plainLine(Rect(0, 0, 100, 40), 20, LabelTypeTwoFonts);
    auto text = g.getAttributedStringFromLabelDetail(*two, Color::black());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "one two three");
    auto family = [&](std::size_t at) {
        return text->fontAt(at, platform::graphics::Font()).requestedName();
    };
    EXPECT_EQ(family(0), "Roboto-Bold");
    EXPECT_EQ(family(4), "LobsterTwo-BoldItalic");
    EXPECT_EQ(family(8), "Roboto-Bold");

    // Empty text yields no attributed string at all rather than an empty one, so the result has to
    // be tested before use.
    auto empty = plainLine(Rect(0, 0, 100, 40), 20);
    empty->strText = platform::foundation::Value(std::string());
    EXPECT_FALSE(g.getAttributedStringFromLabelDetail(*empty, Color::black()));
}

TEST(CurveTextLabel, ArcZeroPutsEveryBaselineOnOneStraightLineAtRadius) {
    // This test does not use the fixture above, so it registers the fonts itself.
    text_test::registerShippedFonts();
    auto label = platform::ui::make<CurveTextLabel2>(Rect(0, 0, 300, 200));
    label->setFont(platform::graphics::Font::named("Roboto-Bold", 30));
    label->setText("ARC");
    label->radius = 40;
    label->setArcSize(0);
    const auto flat = label->glyphPlacements(label->bounds());
    ASSERT_EQ(flat.size(), 3u);
    // x walks along the line by the advances, so each glyph must start exactly where the one
    // before it ends. After the loop x is the right end of the text, which the centring check
    // below needs.
    double x = flat[0].transform.tx;
    for (const auto& g : flat) {
        EXPECT_NEAR(g.transform.ty, 100 - 40, 1e-9) << "on the line at height radius above the centre";
        EXPECT_NEAR(g.transform.rotationAngle(), 0, 1e-12);
        EXPECT_NEAR(g.transform.tx, x, 1e-9) << "each glyph at its own place, not stacked";
        x += g.advance;
    }
    // Left end plus half the text's length must be 150, the middle of the 300 point bounds.
    EXPECT_NEAR(flat.front().transform.tx + (x - flat.front().transform.tx) / 2, 150, 1e-9)
        << "the line is centred";

    label->setArcSize(90);
    const auto bent = label->glyphPlacements(label->bounds());
    ASSERT_EQ(bent.size(), 3u);
    EXPECT_LT(bent[0].transform.rotationAngle(), 0) << "the first glyph leans left";
    EXPECT_GT(bent[2].transform.rotationAngle(), 0) << "the last leans right";
    // A glyph's transform places its left end on the baseline. Mapping the point half an advance
    // along gives the middle of the glyph, which can be compared between glyphs turned by
    // different angles. y grows downwards, so a smaller value is higher.
    auto centreY = [](const CurveTextLabel2::GlyphPlacement& g) {
        return g.transform.apply(platform::graphics::Point{g.advance / 2, 0}).y;
    };
    EXPECT_GT(centreY(bent[0]), centreY(bent[1])) << "the middle sits highest on an upward arc";
    EXPECT_GT(centreY(bent[2]), centreY(bent[1]));
}

TEST(BannerLabel, OutlineNotchesAtHalfHeight) {
    auto path = BezierFillOneTextLabel::bezierPathFromSize({200, 40});
    std::vector<platform::graphics::Point> points;
    // Only the end points of moves and lines are gathered, in drawing order, so the indexes below
    // count corners of the outline.
    for (const auto& e : path.elements())
        if (e.op == platform::graphics::BezierPath::Op::Move ||
            e.op == platform::graphics::BezierPath::Op::Line)
            points.push_back(e.p[0]);
    ASSERT_GE(points.size(), 6u);
    // Both notch tips lie at y = 40 / 2 and are set in by 20 from their side: 200 - 20 = 180 on
    // the right, 20 on the left.
    EXPECT_EQ(points[2], (platform::graphics::Point{180, 20}));
    EXPECT_EQ(points[5], (platform::graphics::Point{20, 20}));
}
