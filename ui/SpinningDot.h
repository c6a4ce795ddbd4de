#pragma once
// Ten pulsing dots turning slowly around the centre.

#include "ui/VRLoadingAnimationDelegate.h"

namespace tintora {

class SpinningDot : public VRLoadingAnimationDelegate {
public:
    void setupLayer(platform::ui::View& layer, platform::graphics::Size size,
                    const std::vector<platform::graphics::Color>& colors) override;
};

} // namespace tintora
