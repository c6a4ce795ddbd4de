#pragma once
// The side menu's step: nothing to do.

#include "routing/RouterProtocol.h"

namespace tintora {

class AllSideMenuRouter : public RouterProtocol {
public:
    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override {
        (void)presenting, (void)info;
    }
};

} // namespace tintora
