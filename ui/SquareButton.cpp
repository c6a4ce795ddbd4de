/*
 * Squares the button after the base layout, taking the width as the side: 80 × 40 becomes 80 × 80.
 */
#include "ui/SquareButton.h"

namespace tintora {

using namespace platform::ui;

void SquareButton::layoutSubviews() {
    Button::layoutSubviews();
    if (frame().height() == frame().width()) return;
    // Saved first, because changing the height from a fixed origin moves the centre.
    const Point c = center();
    Rect f = frame();
    f.size.height = f.width();
    setFrame(f);
    setCenter(c);
}

} // namespace tintora
