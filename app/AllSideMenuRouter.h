#pragma once
// The side menu's step of a router chain. It has no state and does nothing: the side menu
// is opened by AllSideMenuPresenter, not through a chain.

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
