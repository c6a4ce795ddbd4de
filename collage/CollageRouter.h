#pragma once
// Opens the collage editor for the layout chosen on the collage start screen. It reads
// "index" and "replaceNumber" from the routing info. The collage editor itself joins the
// app later; until then the step checks storage and, with no editor to open, tells the
// user so instead of doing nothing.

#include "routing/Router.h"

namespace tintora {

class CollageRouter : public Router {
public:
    CollageRouter() : Router(nullptr, "CollageRouter") {}
    std::string className() const override { return "CollageRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    // What the last step read (index of the layout; screens to replace, default 1).
    long lastIndex = -1;
    long lastReplaceNumber = 1;
};

} // namespace tintora
