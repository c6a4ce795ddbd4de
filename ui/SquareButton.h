#pragma once
// A button that keeps its height equal to its width, around the same centre.

#include "platform/ui/Button.h"

namespace tintora {

class SquareButton : public platform::ui::Button {
public:
    using Button::Button;
    static std::shared_ptr<SquareButton> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<SquareButton>(frame, platform::ui::ButtonType::Custom);
    }
    std::string className() const override { return "SquareButton"; }
    void layoutSubviews() override;
};

} // namespace tintora
