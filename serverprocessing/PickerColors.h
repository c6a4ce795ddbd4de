#pragma once
// The colours of the text-to-image pickers' cells ("SelectedColor" and the outline).

#include "platform/graphics/Color.h"

namespace tintora {

class PickerColors {
public:
    PickerColors() = delete;
    static platform::graphics::Color selected() { return platform::graphics::Color(0.43, 0.22, 1.0, 0.35); }
    static platform::graphics::Color border() { return platform::graphics::Color(0.43, 0.22, 1.0, 1.0); }
};

} // namespace tintora
