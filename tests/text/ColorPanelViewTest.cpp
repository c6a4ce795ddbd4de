// The colour panel: which colour its delegate hears for swatches, the picker and a cancel.

#include "tests/support/platform/UiTestFixture.h"

#include "text/ColorPanelView.h"

using namespace tintora;
using namespace uitest;
using platform::graphics::Color;

namespace {

struct PanelListener : ColorPanelViewDelegate {
    platform::ui::ViewPtr parent;
    std::vector<std::pair<Color, Color>> finished;
    bool handlesCancel = true;
    platform::ui::ViewPtr parentView() override { return parent; }
    bool finishPickingColor(const Color& c, const Color& inverse) override {
        finished.emplace_back(c, inverse);
        return true;
    }
    bool colorSelectionOfColorPickerCanceled() override { return handlesCancel; }
};

} // namespace

TEST(ColorPanelLightTest, InverseIsBlackOnLightColoursAndWhiteOnDark) {
    struct Case {
        Color colour;
        Color inverse;
    } cases[] = {
        {Color(1, 0, 0), Color::white()}, // 0.299: not light
        {Color(1, 1, 0), Color::black()}, // 0.886
        {Color::white(0.5), Color::black()},
        {Color(0, 0, 1), Color::white()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorPanelView::getInverseColorOfColor(c.colour), c.inverse);
}

TEST_F(WidgetTest, ColorPanelReportsSwatchPatternsAndCancelReturnsToTheSwatch) {
    auto panel = ColorPanelView::initWithFrame(Rect(0, 400, 375, 120));
    auto listener = std::make_shared<PanelListener>();
    panel->setCustomDelegate(listener);
    window->addSubview(panel);
    window->layoutIfNeededRecursive();
    auto strip = panel->viewColColor;

    // Without a parent view the first swatch is reported like any other.
    strip->collectionViewDidSelectItemAtIndexPath(strip.get(), IndexPath(0, 0));
    ASSERT_EQ(listener->finished.size(), 1u);
    EXPECT_TRUE(listener->finished[0].first.isPattern());
    EXPECT_FALSE(panel->viewColorPicker->superview());
    EXPECT_EQ(panel->pointColorPickerCrossCenter, (platform::graphics::Point{187.5, 60}));

    // A textured swatch, then the picker opened from the first swatch and cancelled: the
    // textured swatch is chosen again.
    strip->collectionViewDidSelectItemAtIndexPath(strip.get(), IndexPath(0, 11));
    EXPECT_EQ(panel->lastSelectedColorProperty->colorIndex, 11);
    listener->parent = window;
    strip->collectionViewDidSelectItemAtIndexPath(strip.get(), IndexPath(0, 0));
    EXPECT_EQ(panel->viewColorPicker->superview(), panel.get()) << "the picker slides up";
    EXPECT_EQ(listener->finished.size(), 2u) << "opening the picker reports nothing";
    advance(0.5);
    panel->didCancelColorSelectionOfColorPicker();
    ASSERT_EQ(listener->finished.size(), 3u);
    EXPECT_EQ(strip->selectedIndex, 11);
    EXPECT_EQ(listener->finished.back().first, listener->finished[1].first);

    // A colour from the picker is remembered as index 0 with its computed inverse.
    panel->didFinishColorSelectionOfColorPicker(Color(1, 1, 0));
    EXPECT_EQ(panel->lastSelectedColorProperty->colorIndex, 0);
    EXPECT_EQ(listener->finished.back().second, Color::black());
}
