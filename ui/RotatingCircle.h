#pragma once
// Four dots bouncing out from the centre while the group turns.

#include "ui/VRLoadingAnimationDelegate.h"

namespace tintora {

class RotatingCircle : public VRLoadingAnimationDelegate {
public:
    void setupLayer(platform::ui::View& layer, platform::graphics::Size size,
                    const std::vector<platform::graphics::Color>& colors) override;
};

} // namespace tintora
