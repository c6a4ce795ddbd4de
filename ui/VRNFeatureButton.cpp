#include "ui/VRNFeatureButton.h"

#include "platform/ui/DeviceProfile.h"

namespace tintora {

using namespace platform::ui;

void VRNFeatureButton::layoutSubviews() {
    Button::layoutSubviews();
    if (boolViewAdjusted) return;
    boolViewAdjusted = true;
    const DeviceProfile& device = DeviceProfile::current();
    // A device that cannot tell its idiom is taken for a phone.
    if (!device.answersIdiom || device.idiom == UserInterfaceIdiom::Phone) adjustButtonRatio();
}

void VRNFeatureButton::adjustButtonRatio() {
    const Point c = center();
    Rect f = frame();
    f.size.height = f.width() * 0.4666666666666667;
    setFrame(f);
    setCenter(c);
}

} // namespace tintora
