#pragma once
// The drawer for a loading view's type: 0 rotating circle, 1 spinning dot, none otherwise.

#include "ui/VRLoadingAnimationDelegate.h"

#include <memory>

namespace tintora {

class AnimationFactory {
public:
    static std::shared_ptr<VRLoadingAnimationDelegate> animationForType(long type);
    // The dot both drawers start from, and the colour cycle they share.
    static platform::ui::ViewPtr makeDot(const platform::graphics::Color& color, double d,
                                         platform::graphics::Point origin);
    static std::optional<platform::ui::LayerAnimation>
    colorAnimation(const std::vector<platform::graphics::Color>& colors);
};

} // namespace tintora
