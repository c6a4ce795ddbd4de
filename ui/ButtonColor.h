#pragma once
// One-call gradient background for any button: a new gradient is put beneath everything
// the button shows. The flag's name is inverted: true runs top to bottom.

#include "platform/ui/Button.h"

namespace tintora {

class ButtonColor {
public:
    // Each call adds one more gradient of the button's current bounds.
    static platform::ui::ViewPtr vrn_setGradientColor(platform::ui::Button& button,
                                                      const platform::ui::Color& first,
                                                      const platform::ui::Color& second, bool horizentally);
};

} // namespace tintora
