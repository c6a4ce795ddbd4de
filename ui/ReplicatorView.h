#pragma once
// Copies of one dot around a centre, as a replicator layer draws them: instance i is
// turned by i times the instance rotation and its animations start i times the instance
// delay later. The instances are real views, so what is drawn is what is rendered.

#include "platform/ui/LayerAnimation.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tintora {

class ReplicatorView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<ReplicatorView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<ReplicatorView>(frame);
    }
    std::string className() const override { return "CAReplicatorLayer"; }

    int instanceCount = 1;
    double instanceDelay = 0;
    double instanceRotation = 0; // radians about the z axis, per instance

    // Builds the instances from a dot factory and the dot's animations (by key).
    void replicate(const std::function<platform::ui::ViewPtr()>& makeDot,
                   const std::vector<std::pair<std::string, platform::ui::LayerAnimation>>& dotAnimations);
    // The dots, in instance order.
    std::vector<platform::ui::ViewPtr> instances() const;
};

} // namespace tintora
