/*
 * Checks how the container views and the top bar make room for a notch and a home indicator, and
 * how the special buttons correct their own size. build() puts the three views into a root as
 * large as the window and triggers their adjustment; the tests then compare frames on a plain
 * screen and on a notched one. useNotch() replaces the window, so it has to run before build(),
 * which takes its sizes from the current window.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "ui/BottomControlView.h"
#include "ui/SquareButton.h"
#include "ui/VRNFeatureButton.h"
#include "ui/VRNParentView.h"
#include "ui/VRNResizeParentView.h"
#include "ui/VRNTopBar.h"

using namespace uitest;
using namespace tintora;

namespace {
class NotchTest : public WidgetTest {
protected:
    void useNotch() {
        DeviceProfile::setCurrent(DeviceProfile::notch());
        window = Window::create(Rect(0, 0, 375, 812));
        window->setSafeAreaInsets(EdgeInsets{44, 0, 34, 0});
        window->makeKeyAndVisible();
    }
    struct Screen {
        ViewPtr root;
        std::shared_ptr<VRNResizeParentView> resize;
        std::shared_ptr<VRNTopBar> bar;
        std::shared_ptr<VRNParentView> parent;
    };
    Screen build() {
        Screen s;
        s.root = View::create(window->bounds());
        window->addSubview(s.root);
        s.resize = VRNResizeParentView::create(s.root->bounds());
        s.bar = VRNTopBar::create(Rect(0, 0, 375, 64));
        s.parent = VRNParentView::create(s.root->bounds());
        for (ViewPtr v : {ViewPtr(s.resize), ViewPtr(s.bar), ViewPtr(s.parent)})
            s.root->addSubview(v);
        // The views are adjusted after they have joined the root, because the adjustment may need
        // a superview.
        s.resize->applyResizedSafeArea();
        s.bar->applyResizedSafeArea();
        s.parent->awakeFromNib();
        return s;
    }
};

// Counts commonInit() calls. A virtual call from a base constructor would not reach this override,
// so a count of 1 shows that the hook runs once the object is complete.
struct CountingPanel : BottomControlView {
    using BottomControlView::BottomControlView;
    int inits = 0;
    void commonInit() override { ++inits; }
};
} // namespace

TEST_F(NotchTest, WithoutNotchNothingChanges) {
    auto s = build();
    EXPECT_EQ(s.resize->frame(), window->bounds());
    EXPECT_EQ(s.bar->frame(), Rect(0, 0, 375, 64));
    EXPECT_EQ(s.parent->frame(), window->bounds());
    // Without a notch no cover strips are added beside the three views.
    EXPECT_EQ(s.root->subviews().size(), 3u);
}

TEST_F(NotchTest, WithNotchViewsClearTheNotchAndHomeIndicator) {
    useNotch();
    auto s = build();
    // 812 less 44 at the top and 34 at the bottom leaves 734. The bottom strip starts where the
    // view ends, at 44 + 734 = 778.
    EXPECT_EQ(s.resize->frame(), Rect(0, 44, 375, 734));
    EXPECT_EQ(s.resize->viewTopArea->frame(), Rect(0, 0, 375, 44));
    EXPECT_EQ(s.resize->viewBottomArea->frame(), Rect(0, 778, 375, 34));
    // The bar stays at the top edge and grows from 64 to 88 instead of moving down.
    EXPECT_EQ(s.bar->frame(), Rect(0, 0, 375, 88));
    EXPECT_EQ(s.parent->frame(), Rect(0, 44, 375, 734));
    EXPECT_EQ(s.parent->viewTopArea->backgroundColor(), Color(1, 0, 0));
    EXPECT_EQ(s.parent->viewBottomArea->frame(), Rect(0, 778, 375, 34));
}

TEST_F(NotchTest, FeatureAndSquareButtons) {
    auto feature = VRNFeatureButton::create(Rect(10, 10, 150, 100));
    feature->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(feature->frame().height(), 70);
    // The height shrinks from 100 to 70 about the old centre: 10 + 75 = 85 and 10 + 50 = 60.
    EXPECT_EQ(feature->center(), (Point{85, 60}));
    feature->setFrame(Rect(10, 10, 300, 100));
    feature->layoutIfNeeded();
    EXPECT_EQ(feature->frame().height(), 100) << "adjusted once only";

    DeviceProfile::setCurrent(DeviceProfile::pad());
    auto padButton = VRNFeatureButton::create(Rect(0, 0, 150, 100));
    padButton->layoutIfNeeded();
    EXPECT_EQ(padButton->frame().size, (Size{150, 100}));
    // The flag is set even though the pad profile leaves the size alone.
    EXPECT_TRUE(padButton->boolViewAdjusted);

    auto square = SquareButton::create(Rect(0, 0, 60, 40));
    square->layoutIfNeeded();
    // The height grows from 40 to the width of 60 about the centre at y 20, so the top edge moves
    // to 20 - 30 = -10.
    EXPECT_EQ(square->frame(), Rect(0, -10, 60, 60));

    auto panel = platform::ui::make<CountingPanel>(Rect(0, 0, 375, 120));
    EXPECT_EQ(panel->inits, 1);
}
