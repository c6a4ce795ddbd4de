/*
 * Fills the view with rotated copies of a dot whose animations start one after another; calling
 * replicate again adds to the copies already there.
 */
#include "ui/ReplicatorView.h"

namespace tintora {

using namespace platform::ui;

void ReplicatorView::replicate(const std::function<ViewPtr()>& makeDot,
                               const std::vector<std::pair<std::string, LayerAnimation>>& dotAnimations) {
    for (int i = 0; i < instanceCount; ++i) {
        auto instance = View::create(bounds());
        instance->userInteractionEnabled = false;
        instance->setTransform(AffineTransform::rotation(instanceRotation * i));
        auto dot = makeDot();
        for (auto [key, animation] : dotAnimations) {
            // The loop variable is a copy, so delays do not pile up in the caller's list: with a
            // delay of 0.1, the instance at index 3 starts 0.3 later.
            animation.beginTime += instanceDelay * i;
            dot->addAnimation(animation, key);
        }
        instance->addSubview(dot);
        addSubview(instance);
    }
}

std::vector<ViewPtr> ReplicatorView::instances() const {
    std::vector<ViewPtr> out;
    for (auto& inst : subviews())
        if (!inst->subviews().empty()) out.push_back(inst->subviews().front());
    return out;
}

} // namespace tintora
