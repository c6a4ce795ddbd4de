#pragma once
// The stored row of one tone curve of a photo-edit project.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class CurveTuneDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "CurveTuneDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
