#pragma once
// The stored row of the user's preference record.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

#include <memory>
#include <string>

namespace tintora {

class UserPreferenceDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "UserPreferenceDTO";
    using VRCoreObject::VRCoreObject;
    // The stored bytes of an archived attribute (the preference keeps its decoded lists
    // while these stay the same).
    using VRCoreObject::archivedBytes;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }

    static bool exist(const std::string& guid, const ContextPtr& context) {
        return readByGuid<UserPreferenceDTO>(guid, context) != nullptr;
    }
    static std::shared_ptr<UserPreferenceDTO> findBy(const std::string& guid, const ContextPtr& context) {
        return readByGuid<UserPreferenceDTO>(guid, context);
    }
};

} // namespace tintora
