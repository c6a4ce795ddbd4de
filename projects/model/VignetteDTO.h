#pragma once
// The stored row of one vignette control of a photo-edit project.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class VignetteDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "VignetteDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
