#pragma once
// The stored row of one saved project of any kind.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class ProjectDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "ProjectDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
