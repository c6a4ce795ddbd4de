#pragma once
// One navigation step of a chain that leads into an editor. A step is handed the screen
// that starts it and a routing record (a `RoutingInfo`, or a `RouterInfo` naming a scene),
// does its part and hands a new record to the step after it.

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"
#include "vrnkit/VRObject.h"

#include <functional>
#include <memory>

namespace tintora {

class RouterProtocol {
public:
    virtual ~RouterProtocol() = default;

    // Performs the step from `presenting` with `info` (which may be null).
    virtual void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                                       const vrnkit::VRObjectPtr& info) = 0;

    // A later step of the chain is about to be handed `image` (a step before it shows the
    // photo first, such as the crop step, whose "skip" passes it on as it is). A step that
    // examines the photo may start on it now; steps that do not pass nothing on. `nullptr`:
    // the photo heard of will not come (the step that showed it went away without going on),
    // so what was made for it is let go. Nothing by default.
    virtual void photoAhead(const platform::graphics::ImagePtr& image) { (void)image; }

    // The animated form with a completion. No step of the app implements it: it performs
    // the plain step and then calls the completion.
    virtual void routingViewControllerAnimated(const platform::ui::ViewControllerPtr& presenting,
                                               const vrnkit::VRObjectPtr& info, bool animated,
                                               std::function<void()> onCompletion) {
        (void)animated;
        routingViewController(presenting, info);
        if (onCompletion) onCompletion();
    }
};

using RouterProtocolPtr = std::shared_ptr<RouterProtocol>;

} // namespace tintora
