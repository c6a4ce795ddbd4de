#pragma once
// The devices on which the ad network serves only test ads: the build setting's list,
// installed into the network's request configuration.

#include <string>
#include <vector>

namespace tintora {

class VRNTestDevices {
public:
    VRNTestDevices() = delete;
    static std::vector<std::string> getVRNTestDevices();
};

} // namespace tintora
