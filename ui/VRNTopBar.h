#pragma once
// A top bar that grows to 88 points on a device with a notch.

#include "platform/ui/View.h"

namespace tintora {

class VRNTopBar : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<VRNTopBar> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNTopBar>(frame);
    }
    std::string className() const override { return "VRNTopBar"; }
    void applyResizedSafeArea();
};

} // namespace tintora
