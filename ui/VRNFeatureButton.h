#pragma once
// A button that, on phones, makes its height 7/15 of its width once, at its first layout.

#include "platform/ui/Button.h"

namespace tintora {

class VRNFeatureButton : public platform::ui::Button {
public:
    using Button::Button;
    static std::shared_ptr<VRNFeatureButton> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNFeatureButton>(frame, platform::ui::ButtonType::Custom);
    }
    std::string className() const override { return "VRNFeatureButton"; }
    bool boolViewAdjusted = false;
    void layoutSubviews() override;
    void adjustButtonRatio();
};

} // namespace tintora
