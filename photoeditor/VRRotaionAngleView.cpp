/*
 * Turns sideways drags into a tilt angle. The pan recogniser's states are mapped to panBegan,
 * panChanged and panEnded; during a drag flCurrentAngle holds that drag's share, while
 * flTotalAngle holds the sum of finished drags. Each change computes a clamped angle, reports it
 * to the delegate and turns the wheel image to match. Ending a drag folds the current share into
 * the total, so the next drag continues from there.
 */
#include "photoeditor/VRRotaionAngleView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "ui/ImageEffects.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::Point;
using platform::graphics::Rect;

VRRotaionAngleView::VRRotaionAngleView(const Rect& canvasFrame)
    : View(canvasFrame), m_canvasFrame(canvasFrame) {}

void VRRotaionAngleView::didCreate() {
    accessibilityIdentifier = "viewRotaionAngle";
    setAdjustedFrameFor(m_canvasFrame);
    setClipsToBounds(true);
    const double W = frame().width(), H = frame().height();
    const auto& bundle = platform::foundation::Bundle::main();
    imgViewRotationAngle = ui::ImageView::create(ImageEffects::vrn_imageWithName(kWheelImageName, bundle));
    imgViewRotationAngle->accessibilityIdentifier = "imgViewRotationAngle";
    imgViewRotationAngle->contentMode = ui::ContentMode::ScaleAspectFill;
    // The wheel is much larger than the dial and mostly clipped away, leaving its lower rim. With
    // W = 300 and H = 100 it is 540 square at (-120, -465), so it is centred on x = 150 and its
    // rim ends at y = 75.
    imgViewRotationAngle->setFrame(Rect{-120, H - W - 240 - 25, W + 240, W + 240});
    imgViewRotationAngle->userInteractionEnabled = false;
    addSubview(imgViewRotationAngle);

    imgViewRotationAngleNob = ui::ImageView::create(ImageEffects::vrn_imageWithName(kNobImageName, bundle));
    imgViewRotationAngleNob->accessibilityIdentifier = "imgViewRotationAngleNob";
    imgViewRotationAngleNob->setFrame(Rect{0, 0, 10, 10});
    const Rect wheel = imgViewRotationAngle->frame();
    // A sibling of the wheel, not a child, so it stays in place as the mark while the wheel turns
    // beneath it.
    imgViewRotationAngleNob->setCenter({wheel.midX(), wheel.maxY() - 15});
    imgViewRotationAngleNob->userInteractionEnabled = false;
    addSubview(imgViewRotationAngleNob);

    viewForGesture = ui::View::create(Rect{0, 15, W, H - 15});
    viewForGesture->accessibilityIdentifier = "viewForGesture";
    std::weak_ptr<ui::View> weak = weak_from_this();
    panGesture = ui::PanGestureRecognizer::create([weak](ui::PanGestureRecognizer& pan) {
        if (auto self = std::static_pointer_cast<VRRotaionAngleView>(weak.lock()))
            self->panGestureDetected(pan);
    });
    viewForGesture->addGestureRecognizer(panGesture);
    addSubview(viewForGesture);
    userInteractionEnabled = true;
    flCurrentAngle = 0;
}

void VRRotaionAngleView::setAdjustedFrameFor(const Rect& r) {
    // Canvases narrower than 340 leave 40 points free in total, others get a fixed 300: 320 gives
    // 280 and 375 gives 300.
    const double width = r.width() - 300 < 40 ? r.width() - 40 : 300;
    setFrame(Rect{r.x(), r.y(), std::max(1.0, width), kHeight});
    // Replaces the origin set just above. As the dial is 100 high, a centre 50 below the canvas
    // puts its top edge on the canvas's bottom edge.
    setCenter({r.x() + r.width() / 2, r.y() + r.height() + 50});
}

ui::ViewPtr VRRotaionAngleView::hitTest(Point p, const ui::Event*) {
    if (isHidden() || !userInteractionEnabled || alpha() < 0.01) return nullptr;
    // Answers with the gesture area directly, without asking subviews. The top 15 points lie
    // outside that area, so touches there are not taken by the dial.
    if (viewForGesture->frame().contains(p)) return viewForGesture;
    return nullptr;
}

// Takes an absolute angle in radians, not a step. Snapping changes only this local value: 0.02 is
// shown and reported as 0, yet the drag's stored angles keep the exact figure, so a slow drag can
// still leave the level position.
void VRRotaionAngleView::increaseImageRotation(double a) {
    if (std::abs(a) < kSnapAngle) a = 0;
    if (auto d = customDelegate()) d->rotationScaleAngleValue(a);
    auto wheel = imgViewRotationAngle;
    View::animateWithDuration(0.1, [wheel, a] { wheel->setTransform(AffineTransform::rotation(a)); });
}

void VRRotaionAngleView::resetAll() {
    flTotalAngle = 0;
    flCurrentAngle = 0;
    increaseImageRotation(0);
}

// Also stores flCurrentAngle, which panEnded later adds to the total. With W = 300, a drag of 75
// points gives 75 * 0.785 / 150, about 0.393 rad or 22.5°, returned negative.
double VRRotaionAngleView::getRotaionAngleForPosition(Point translation) {
    constexpr double quarter = std::numbers::pi / 4;
    const double W = frame().width();
    flCurrentAngle = (translation.x - positionInitial.x) * quarter / (W * 0.5);
    // Limits the sum, not the single drag: with a total of 0.6, a drag worth 0.3 is cut to about
    // 0.185. panEnded can therefore add it without leaving the range.
    if (flTotalAngle + flCurrentAngle >= quarter) flCurrentAngle = quarter - flTotalAngle;
    if (flTotalAngle + flCurrentAngle <= -quarter) flCurrentAngle = -quarter - flTotalAngle;
    char line[96];
    std::snprintf(line, sizeof line, "Distance %f (%f %f) => %f", translation.x - positionInitial.x,
                  flTotalAngle, flCurrentAngle, -(flTotalAngle + flCurrentAngle));
    platform::foundation::log::debug(line);
    return -(flTotalAngle + flCurrentAngle);
}

void VRRotaionAngleView::panBegan(Point translation) {
    // Later translations are measured from this one, so the wheel does not jump if the recogniser
    // starts with a non-zero translation.
    positionInitial = translation;
    flCurrentAngle = 0;
}

void VRRotaionAngleView::panChanged(Point translation) {
    increaseImageRotation(getRotaionAngleForPosition(translation));
}

void VRRotaionAngleView::panEnded(Point location) {
    positionInitial = location;
    // Call once per drag: flCurrentAngle is not cleared until the next panBegan, so a second call
    // would add the same share again.
    flTotalAngle += flCurrentAngle;
    resizingEnded();
}

void VRRotaionAngleView::panGestureDetected(ui::PanGestureRecognizer& pan) {
    switch (pan.state()) {
    case ui::GestureState::Began:
        panBegan(pan.translationInView(viewForGesture.get()));
        break;
    case ui::GestureState::Changed:
        panChanged(pan.translationInView(viewForGesture.get()));
        break;
    case ui::GestureState::Ended:
        panEnded(pan.locationInView(viewForGesture.get()));
        break;
    default:
        break;
    }
}

void VRRotaionAngleView::resizingEnded() {
    if (auto d = customDelegate()) d->rotationEnded();
}

} // namespace tintora
