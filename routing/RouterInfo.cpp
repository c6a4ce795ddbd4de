/*
 * Builds the scene record and exposes its three strings as keyed properties, under the same names
 * as the fields.
 */
#include "routing/RouterInfo.h"

namespace tintora {

std::shared_ptr<RouterInfo> RouterInfo::create(std::string storyboard, std::string viewControllerID,
                                               std::string viewControllerIPadID) {
    auto r = std::make_shared<RouterInfo>();
    r->storyboard = std::move(storyboard);
    r->viewControllerID = std::move(viewControllerID);
    r->viewControllerIPadID = std::move(viewControllerIPadID);
    return r;
}

const vrnkit::VRObject::PropertyTable& RouterInfo::propertyTable() const {
    // Built on the first call and shared by every instance; it binds member pointers, not values,
    // so one table fits all records.
    static const PropertyTable t = {bind("storyboard", &RouterInfo::storyboard),
                                    bind("viewControllerID", &RouterInfo::viewControllerID),
                                    bind("viewControllerIPadID", &RouterInfo::viewControllerIPadID)};
    return t;
}

} // namespace tintora
