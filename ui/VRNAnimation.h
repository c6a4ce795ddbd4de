#pragma once
// Entrance effects for a group of views (slides, growth, zooms, fades), staggered by each
// view's place in the group; a bounce; and a swap of one bottom panel for another.

#include "platform/ui/View.h"
#include "ui/VRNAnimationDelegate.h"

#include <memory>
#include <vector>

namespace tintora {

class VRNAnimation {
public:
    VRNAnimation() { initilization(); }
    void initilization();

    // Type 0-4 slide, 5-6 grow in width, 7-11 zoom, 12-13 fade; any other type animates nothing.
    void animateViews(const std::vector<platform::ui::ViewPtr>& views);
    void slideEffectToView(const platform::ui::ViewPtr& view, long index);
    void displayEffectToView(const platform::ui::ViewPtr& view, long index);
    void zoomEffectToView(const platform::ui::ViewPtr& view, long index);
    void fadeEffectToView(const platform::ui::ViewPtr& view, long index);
    void bounchView(const platform::ui::ViewPtr& view);
    void presentView(const platform::ui::ViewPtr& viewToShow, const platform::ui::ViewPtr& viewToHide);
    static void activeUserInteraction();
    static void deActiveUserInteraction();

    std::shared_ptr<VRNAnimationDelegate> customDelegate;
    platform::ui::Rect rectDevice;
    double flAnimationDuration = 0.2;
    double flMaxScale = 1.2;
    double flMinScale = 0.8;
    double flDefaultScale = 1.0;
    long animationType = 2;
    bool boolDisableUserInteraction = false;
};

} // namespace tintora
