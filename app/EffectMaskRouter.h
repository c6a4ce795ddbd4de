#pragma once
// The one procedure of the effect editors that start from a subject mask: free-storage
// check, a "Please wait…" overlay while the router's own mask generator works, then the
// editor with its in-memory model, pushed replacing "replaceNumber" screens (default 0: a
// plain push over the home screen). A step that cannot go on — no photo under "media", a
// mask error, no mask, no model — shows the error alert rather than nothing.

#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"

namespace tintora {

class EffectMaskRouter : public Router {
public:
    static constexpr const char* kProgressText = "Please wait\u2026";
    static constexpr long kDefaultReplaceNumber = 0;

    // Made with the router and kept for its lifetime.
    std::shared_ptr<MaskGenerator> maskGenerator;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    virtual bool requiresFace() const = 0;
    virtual bool thresholdsMask() const = 0;

protected:
    EffectMaskRouter(RouterProtocolPtr next, std::string deallocName);
    // The editor with its model built from the photo and the mask; nullptr when it cannot be
    // made (the step then reports an error).
    virtual platform::ui::ViewControllerPtr makeEditor(const platform::graphics::ImagePtr& image,
                                                       const platform::graphics::ImagePtr& mask) = 0;
};

} // namespace tintora
