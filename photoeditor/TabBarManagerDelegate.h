#pragma once
// What the curves, vignette and lens-blur tools ask of the photo editor screen.

#include "platform/ui/View.h"

namespace tintora {

class TabBarManagerDelegate {
public:
    virtual ~TabBarManagerDelegate() = default;
    // The on-screen view of the filter chain.
    virtual platform::ui::ViewPtr getGpuImageView() = 0;
    // The view over the photo that hosts the tools' on-canvas views and gestures.
    virtual platform::ui::ViewPtr getCircleParentView() = 0;
    virtual platform::ui::View* getCurrentlyActivePanel() = 0;
};

} // namespace tintora
