#pragma once
// The stored row of one lens-blur control of a photo-edit project.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class LensBlurDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "LensBlurDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
