/*
 * Redraws the indicator from scratch, with the drawer chosen by type.
 */
#include "ui/VRLoadingAnimationView.h"

#include "ui/AnimationFactory.h"

namespace tintora {

void VRLoadingAnimationView::setupAnimation() {
    auto drawer = AnimationFactory::animationForType(type);
    // A copy, because removing a view changes the list of subviews during the loop.
    auto subs = subviews();
    for (auto& v : subs)
        v->removeFromSuperview();
    if (drawer) drawer->setupLayer(*this, size, colors);
}

} // namespace tintora
