#pragma once
// The stored row of one tone adjustment of a photo-edit project, found by projectGuid and tuneID.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class TuneDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "TuneDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
