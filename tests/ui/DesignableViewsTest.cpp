/*
 * Checks the styled view, the two styled buttons and the button gradient helper by setting
 * properties and reading back the resulting layer points, insets, alpha and content modes. Only
 * the touch-effect case needs the window, since it injects touches; the others work on detached
 * views. Gradient points are in unit coordinates, where (0, 0.5) to (1, 0.5) runs from left to
 * right.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "ui/ButtonColor.h"
#include "ui/VRNDesignableButton.h"
#include "ui/VRNDesignableVerticalButton.h"
#include "ui/VRNDesignableView.h"

using namespace uitest;
using namespace tintora;

TEST_F(WidgetTest, DesignableGradientDirectionFlagIsInvertedAndSticky) {
    auto view = VRNDesignableView::create(Rect(0, 0, 100, 40));
    ASSERT_TRUE(view->gradient);
    // The gradient exists from creation with two clear colours, so it paints nothing until the
    // colours are set.
    EXPECT_EQ(view->gradient->colors, (std::vector<Color>{Color::clear(), Color::clear()}));
    EXPECT_EQ(view->gradient->startPoint, (Point{0.5, 0}));
    view->setGradientColorFrom(Color(1, 0, 0));
    view->setGradientColorTo(Color(0, 0, 1));
    view->setGradientColorTypeVertical(true);
    EXPECT_EQ(view->gradient->startPoint, (Point{0, 0.5}));
    EXPECT_EQ(view->gradient->endPoint, (Point{1, 0.5}));
    view->setGradientColorTypeVertical(false);
    EXPECT_EQ(view->gradient->endPoint, (Point{1, 0.5})) << "false leaves the points as they are";
    // Setting a radius also turns clipping on, so the caller does not have to do it separately.
    view->setCornerRadius(8);
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->cornerRadius(), 8);
}

TEST_F(WidgetTest, DesignableButtonTouchEffectAndContentMode) {
    auto button = VRNDesignableButton::create(Rect(100, 100, 100, 40));
    window->addSubview(button);
    button->setEnableTouchEffect(false);
    window->injectTouch(1, TouchPhase::Began, {150, 120});
    EXPECT_EQ(button->alpha(), 1.0) << "off: never dims, though the actions are attached";
    // Each touch is ended before the flag changes, so the next Began starts a fresh press under
    // the new setting.
    window->injectTouch(1, TouchPhase::Ended, {150, 120});
    button->setEnableTouchEffect(true);
    window->injectTouch(1, TouchPhase::Began, {150, 120});
    EXPECT_EQ(button->alpha(), 0.5);
    window->injectTouch(1, TouchPhase::Ended, {150, 120});
    EXPECT_EQ(button->alpha(), 1.0);

    // The unknown mode 5 comes straight after mode 2, so getting ScaleToFill proves a real
    // fallback and not a value left over from the previous case.
    struct Case {
        long mode;
        ContentMode expected;
    } cases[] = {{0, ContentMode::ScaleToFill},
                 {1, ContentMode::ScaleAspectFit},
                 {2, ContentMode::ScaleAspectFill},
                 {5, ContentMode::ScaleToFill}};
    for (auto& c : cases) {
        button->setImageContentMode(c.mode);
        EXPECT_EQ(button->imageView()->contentMode, c.expected) << c.mode;
    }
}

TEST_F(WidgetTest, VerticalButtonStacksImageOverTitle) {
    auto button = VRNDesignableVerticalButton::create(Rect(0, 0, 120, 80));
    button->setCenterVertically(6); // no image yet: nothing happens
    EXPECT_EQ(button->contentEdgeInsets(), EdgeInsets{});
    button->setImage(platform::graphics::Image::blank(24, 24));
    button->setTitle("Crop");
    button->layoutIfNeeded();
    // The frames are copied after layout has given them sizes and before the call that changes the
    // insets, because the expected values derive from the unshifted sizes.
    const Rect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    button->setCenterVertically(6);
    // T is the height of the whole stack. With an image 24 high and a title of, say, 20, T is 50:
    // the image's top inset is -(50 - 24) = -26 and the title's bottom inset is -(50 - 20) = -30.
    const double T = image.height() + title.height() + 6;
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{-(T - image.height()), 0, 0, -title.width()}));
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -image.width(), -(T - title.height()), 0}));
    EXPECT_EQ(button->contentEdgeInsets(), (EdgeInsets{0, 0, title.height(), 0}));
}

TEST_F(WidgetTest, ButtonGradientFlagTrueRunsTopToBottomBeneathTheTitle) {
    auto button = Button::create(ButtonType::Custom, Rect(0, 0, 100, 40));
    button->setTitle("Go");
    // True means top to bottom here, unlike the view's setter above, where true runs left to
    // right.
    auto layer = ButtonColor::vrn_setGradientColor(*button, Color(1, 0, 0), Color(0, 0, 1), true);
    EXPECT_EQ(button->subviews().front(), layer);
    EXPECT_EQ(layer->frame(), Rect(0, 0, 100, 40));
    EXPECT_EQ(layer->gradient->startPoint, (Point{0.5, 0}));
    EXPECT_EQ(layer->gradient->endPoint, (Point{0.5, 1}));
    // The second gradient is also inserted at the front of the subview list, so front() now gives
    // the new one while the first remains behind the title.
    ButtonColor::vrn_setGradientColor(*button, Color(1, 0, 0), Color(0, 0, 1), false);
    EXPECT_EQ(button->subviews().front()->gradient->endPoint, (Point{1, 0.5})) << "each call adds one more";
}
