#pragma once
// A plain custom button the toolkit uses for its handles.

#include "platform/ui/Button.h"

namespace tintora {

class VRButton : public platform::ui::Button {
public:
    using Button::Button;
    static std::shared_ptr<VRButton> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRButton>(frame, platform::ui::ButtonType::Custom);
    }
    std::string className() const override { return "VRButton"; }
};

} // namespace tintora
