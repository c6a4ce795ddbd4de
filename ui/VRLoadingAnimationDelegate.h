#pragma once
// A loading indicator drawer: adds its layers and endless animations to a layer.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <vector>

namespace tintora {

class VRLoadingAnimationDelegate {
public:
    virtual ~VRLoadingAnimationDelegate() = default;
    virtual void setupLayer(platform::ui::View& layer, platform::graphics::Size size,
                            const std::vector<platform::graphics::Color>& colors) = 0;
};

} // namespace tintora
