/*
 * Checks the strip of text colour swatches, first as pure arithmetic and then as a live view. The
 * sizing test calls the static size rule directly, without a window. The widget test lays the
 * strip out in a window, looks at its first cell and its images, and then selects an item, reading
 * the result both from the strip and from a recording delegate.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/Bundle.h"
#include "text/VRColorCollectionView.h"
#include "ui/ColorCell.h"

using namespace uitest;
using namespace tintora;

namespace {
struct SwatchRecorder : ColorCollectionViewDelegate {
    std::vector<std::shared_ptr<ColorProperty>> picked;
    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& p) override {
        picked.push_back(p);
    }
};
} // namespace

// The expected sides match width / 6.5 on a phone and width / 16.5 on a pad, limited to 1.5 × the
// strip's height and rounded to whole points: 360 / 6.5 = 55.4 gives 55.
TEST(VRColorCollectionViewSizing, SquareCellsByDevice) {
    struct Case {
        Size strip;
        bool pad;
        double side;
    } cases[] = {
        {{360, 50}, false, 55},  // 55.4, under the 75 cap
        {{1024, 40}, true, 60},  // 62.1 capped at 1.5 × 40
        {{375, 100}, false, 58}, // 57.7 rounds up
    };
    for (const auto& c : cases)
        EXPECT_EQ(VRColorCollectionView::cellSide(c.strip, c.pad), c.side) << c.strip.width;
}

TEST_F(WidgetTest, TextStripStartsOnTheFirstSwatchAtItsSizeAndTapsTheirImageNames) {
    auto strip = VRColorCollectionView::initWithFrame(Rect(0, 500, 360, 50));
    auto recorder = std::make_shared<SwatchRecorder>();
    strip->setColorCollectionViewDelegate(recorder);
    window->addSubview(strip);
    window->layoutIfNeededRecursive();
    EXPECT_EQ(strip->sizeCell, (Size{55, 55}));
    ASSERT_GE(strip->arrMuColorProperty.size(), 14u);
    EXPECT_EQ(strip->selectedIndex, 0);
    auto first = std::dynamic_pointer_cast<ColorCell>(strip->cellForItemAtIndexPath(IndexPath(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->viewSelection->isHidden());
    EXPECT_TRUE(first->transform().isIdentity()) << "the chosen swatch keeps its size";
    EXPECT_EQ(first->accessibilityIdentifier, "text_swatch_black");

    // Every listed swatch has both of its images packaged.
    for (const auto& p : strip->arrMuColorProperty) {
        EXPECT_FALSE(
            platform::foundation::Bundle::main().pathForResource(p->strColorImageName, "png").empty())
            << p->strColorImageName;
        EXPECT_FALSE(
            platform::foundation::Bundle::main().pathForResource(p->strColorThumbImageName, "png").empty())
            << p->strColorThumbImageName;
    }
    // Selection is driven through the delegate method itself, without a touch. The second
    // IndexPath argument is the item, so (0, 2) must give index 2 in both places.
    strip->collectionViewDidSelectItemAtIndexPath(strip.get(), IndexPath(0, 2));
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0]->colorIndex, 2);
    EXPECT_EQ(strip->selectedIndex, 2);
}
