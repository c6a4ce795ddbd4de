#pragma once
// Told which panel is showing after a VRNAnimation panel swap.

#include "platform/ui/View.h"

namespace tintora {

class VRNAnimationDelegate {
public:
    virtual ~VRNAnimationDelegate() = default;
    virtual void setActiveView(const platform::ui::ViewPtr& view) { (void)view; }
};

} // namespace tintora
