/*
 * Exercises the swatch strip and the property-list parser that feeds it. The geometry and parsing
 * cases work on objects outside any window, while the tap case adds the strip to the fixture's
 * window and lays it out before asking for cells. Each selection is followed by a clock advance,
 * then checked through the recording delegate, the strip's indices or the cells' ring views.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/PropertyList.h"
#include "ui/ColorCell.h"
#include "ui/ColorCollectionView.h"
#include "ui/ParseColorProperty.h"

using namespace uitest;
using namespace tintora;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {
// Keeps the colorIndex of each reported swatch in arrival order, so a test can check both which
// swatch was reported and how often.
struct RecordingSwatchDelegate : ColorCollectionViewDelegate {
    std::vector<std::int64_t> picked;
    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& p) override {
        picked.push_back(p->colorIndex);
    }
};
} // namespace

TEST_F(WidgetTest, SwatchCellWidthAtScreenWidthsHasOneDefinition) {
    struct Case {
        double width, cell;
    } cases[] = {{375, 54}, {350, 50}, {320, 46}};
    for (auto& c : cases) {
        auto strip = ColorCollectionView::initWithFrame(Rect(0, 0, c.width, 60));
        EXPECT_EQ(strip->getCellSize(), (Size{c.cell, 60})) << c.width;
        // The size is asked for before the adjustment and sizeCell is read after it, so both
        // routes must agree: at width 375 each gives 54 by 60.
        strip->adjustRequriedThings();
        EXPECT_EQ(strip->sizeCell, (Size{c.cell, 60})) << "the same size after the host's adjustment";
        EXPECT_DOUBLE_EQ(strip->getCellZoomScale(), 70.0 / 60);
    }
}

TEST_F(WidgetTest, SwatchParsingInverseColourAndMissingList) {
    Dictionary full{{"ColorImageName", Value("c")}, {"ColorThumbImageName", Value("t")},
                    {"RValueInverse", Value(0.5)},  {"GValueInverse", Value(0.25)},
                    {"BValueInverse", Value(1.0)},  {"AValueInverse", Value(1.0)}};
    auto p = ParseColorProperty::parseColorProperty(full);
    EXPECT_EQ(p->strColorThumbImageName, "t");
    EXPECT_EQ(p->colorInverse, Color(0.5, 0.25, 1, 1));
    // One missing component discards the whole inverse colour: the three values still present are
    // ignored and white is used.
    full.erase("AValueInverse");
    EXPECT_EQ(ParseColorProperty::parseColorProperty(full)->colorInverse, Color::white());
    EXPECT_TRUE(ParseColorProperty::parseRoot(Value(Dictionary{{"Other", Value(1)}})).empty());
    EXPECT_TRUE(ParseColorProperty::parseAllColorPropertiesFromPlist("NoSuchList").empty());
    EXPECT_EQ(ParseColorProperty::parseAllColorPropertiesFromPlist("ColorPanelProperties").size(), 10u);
}

TEST_F(WidgetTest, SwatchTapTellsDelegateAndMovesTheRing) {
    auto strip = ColorCollectionView::initWithFrame(Rect(0, 500, 375, 60));
    auto delegate = std::make_shared<RecordingSwatchDelegate>();
    strip->setColorCollectionViewDelegate(delegate);
    window->addSubview(strip);
    window->layoutIfNeededRecursive();
    // Fetches the cell anew on each call, so checks after a tap don't depend on an earlier
    // pointer. The cast gives null when there is no cell or it has another type.
    auto cellAt = [&](int i) {
        return std::dynamic_pointer_cast<ColorCell>(strip->cellForItemAtIndexPath(IndexPath(0, i)));
    };
    ASSERT_TRUE(cellAt(1));
    // Index 1 is selected before any touch, which is why selectedIndexPrev is 1 after the tap on
    // 3.
    EXPECT_EQ(strip->selectedIndex, 1);
    EXPECT_FALSE(cellAt(1)->viewSelection->isHidden());
    EXPECT_EQ(cellAt(1)->viewSelection->borderColor(), Color::black()) << "index 1 has a black ring";
    EXPECT_DOUBLE_EQ(cellAt(1)->transform().d, 70.0 / 60);
    EXPECT_TRUE(cellAt(3)->viewSelection->isHidden());

    tapView(*cellAt(3));
    advance(0.5);
    EXPECT_EQ(delegate->picked, std::vector<std::int64_t>{3});
    EXPECT_EQ(strip->selectedIndex, 3);
    EXPECT_EQ(strip->selectedIndexPrev, 1);
    EXPECT_FALSE(cellAt(3)->viewSelection->isHidden());
    EXPECT_EQ(cellAt(3)->viewSelection->borderColor(), Color::white());
    EXPECT_EQ(cellAt(3)->viewSelection->borderWidth(), 2);

    strip->selectItem(2);
    advance(0.5);
    EXPECT_EQ(strip->selectedIndex, 2);
    EXPECT_EQ(delegate->picked.size(), 1u) << "selectItem is silent";
}
