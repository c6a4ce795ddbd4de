#pragma once
// The stored row of one saved project of any kind.

#include "vrnkit/VRCoreObject.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class ProjectDTO : public vrnkit::VRCoreObject {
public:
    static constexpr const char* kEntityName = "ProjectDTO";
    // The mark of the last save that replaced the project's files: the launch after a crash
    // compares it with the mark of the save that was under way to tell whether its rows were
    // committed.
    static constexpr const char* kSaveTokenKey = "saveToken";
    using vrnkit::VRCoreObject::VRCoreObject;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
