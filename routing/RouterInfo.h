#pragma once
// Names a scene (storyboard, phone scene, pad scene) for the base router's own step.

#include "vrnkit/VRObject.h"

#include <memory>
#include <string>

namespace tintora {

class RouterInfo : public vrnkit::VRObject {
public:
    std::string storyboard;
    std::string viewControllerID;
    std::string viewControllerIPadID;

    static std::shared_ptr<RouterInfo> create(std::string storyboard, std::string viewControllerID,
                                              std::string viewControllerIPadID);
    std::string className() const override { return "RouterInfo"; }
    const PropertyTable& propertyTable() const override;
};

} // namespace tintora
