/*
 * Ties the press animation to touch tracking: the start of a touch shrinks the target view, and
 * its end or cancellation restores it. Each handler also calls the base button, which keeps its
 * normal control behaviour. Subclasses redirect the animation through getViewForTransform.
 */
#include "app/AllCustomButton.h"

namespace tintora {

namespace ui = platform::ui;

void AllCustomButton::didCreate() {
    ui::Button::didCreate();
    setCornerRadius(kCornerRadius);
}

ui::View* AllCustomButton::getViewForTransform() {
    return this;
}

void AllCustomButton::animateTransformScale(double scale) {
    ui::View* target = getViewForTransform();
    // An override may answer the superview, which is null while the button is in no view.
    if (!target) return;
    // The target may be the superview; hold it for the length of the animation.
    auto held = target->shared_from_this();
    ui::View::animateWithDuration(kPressDuration, [held, scale] {
        held->setTransform(scale == 1 ? platform::graphics::AffineTransform::identity()
                                      : platform::graphics::AffineTransform::scale(scale, scale));
    });
}

bool AllCustomButton::beginTracking(ui::Touch* touch, const ui::Event* event) {
    animateTransformScale(kPressedScale);
    return ui::Button::beginTracking(touch, event);
}

void AllCustomButton::endTracking(ui::Touch* touch, const ui::Event* event) {
    animateTransformScale(1);
    ui::Button::endTracking(touch, event);
}

void AllCustomButton::cancelTracking(const ui::Event* event) {
    // A cancelled touch doesn't go through endTracking, so without this the view would stay at 0.9
    // of its size.
    animateTransformScale(1);
    ui::Button::cancelTracking(event);
}

} // namespace tintora
