#include "app/AllCustomButtonWithShadow.h"

namespace tintora {

void AllCustomButtonWithShadow::layoutSubviews() {
    AllCustomButton::layoutSubviews();
    // The same shadow as the menu's close button; it falls outside, so nothing is clipped.
    setClipsToBounds(false);
    shadow.color = platform::graphics::Color::black();
    shadow.offset = {0, 3};
    shadow.radius = 3;
    shadow.opacity = 0.07;
}

} // namespace tintora
