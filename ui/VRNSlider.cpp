/*
 * Styles a slider white, widens the area that accepts touches and swaps in a resized thumb image;
 * if that image cannot be made, the current thumb stays.
 */
#include "ui/VRNSlider.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Screen.h"
#include "ui/ImageEffects.h"

namespace tintora {

using namespace platform::ui;

void VRNSlider::didCreate() {
    Slider::didCreate();
    thumbTintColor = Color::white();
    minimumTrackTintColor = Color::white();
    maximumTrackTintColor = Color::white(1, 0.2);
}

bool VRNSlider::pointInside(Point p, const Event*) const {
    // Bounds of 200 by 31 accept x from -10 to 210 and y from -15 to 46; the event plays no part.
    const Rect b = bounds();
    const Rect grown(b.x() - kHorizontalTouchMargin, b.y() - kVerticalTouchMargin,
                     b.width() + 2 * kHorizontalTouchMargin, b.height() + 2 * kVerticalTouchMargin);
    return grown.contains(p);
}

platform::graphics::ImagePtr VRNSlider::imageWithImage(const platform::graphics::ImagePtr& image, Size size) {
    if (!image) return nullptr;
    return ImageEffects::vrn_resizeImageWithSize(image, size);
}

void VRNSlider::setThumbImageSize(Size size) {
    auto thumb = imageWithImage(
        ImageEffects::vrn_imageWithName("slider-round", platform::foundation::Bundle::main()), size);
    if (!thumb) return;
    // Set for both states so the thumb looks the same while it is held.
    setThumbImage(thumb, ControlStateNormal);
    setThumbImage(thumb, ControlStateHighlighted);
}

} // namespace tintora
