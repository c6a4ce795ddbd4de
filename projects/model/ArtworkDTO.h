#pragma once
// The stored row of one sticker placed on a photo-edit project.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class ArtworkDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "ArtworkDTO";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
