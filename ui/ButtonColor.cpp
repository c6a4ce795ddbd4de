/*
 * Hands the button and both colours to the general view gradient helper unchanged and returns the
 * view it gives back, keeping no state of its own.
 */
#include "ui/ButtonColor.h"

#include "ui/ViewEffects.h"

namespace tintora {

platform::ui::ViewPtr ButtonColor::vrn_setGradientColor(platform::ui::Button& button,
                                                        const platform::ui::Color& first,
                                                        const platform::ui::Color& second,
                                                        bool horizentally) {
    return ViewEffects::vrn_setGradientColor(button, first, second, horizentally);
}

} // namespace tintora
