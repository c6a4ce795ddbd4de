#pragma once
// The stored row of one text item placed on a photo-edit project.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class StyleInfoDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "StyleInfoDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
