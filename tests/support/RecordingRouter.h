#pragma once
// A router that only records what it is handed: how often, from which screen, the record
// and the image under it. The animated form calls its completion only while `completes`
// is true, so a test can hold a screen at "waiting for the router".

#include "routing/RouterProtocol.h"
#include "routing/RoutingInfo.h"

#include <functional>
#include <vector>

namespace tintora::testing {

class RecordingRouter : public RouterProtocol {
public:
    void routingViewController(const platform::ui::ViewControllerPtr& from,
                               const vrnkit::VRObjectPtr& routed) override {
        ++calls;
        presenting = from;
        info = routed;
        image = RoutingInfo::mediaImageOf(routed);
        images.push_back(image);
    }
    void routingViewControllerAnimated(const platform::ui::ViewControllerPtr& from,
                                       const vrnkit::VRObjectPtr& routed, bool,
                                       std::function<void()> done) override {
        routingViewController(from, routed);
        if (completes && done) done();
    }

    int calls = 0;
    bool completes = true;
    platform::ui::ViewControllerPtr presenting;
    vrnkit::VRObjectPtr info;
    // The image of the last call, and of every call in order (null where there was none).
    platform::graphics::ImagePtr image;
    std::vector<platform::graphics::ImagePtr> images;
};

} // namespace tintora::testing
