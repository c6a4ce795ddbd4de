#pragma once
// The stored row of a collage project's record: a project record with the collage's state.

#include "projects/model/ProjectDTO.h"

#include "platform/store/FetchRequest.h"

namespace tintora {

class CollageDTO : public ProjectDTO {
public:
    static constexpr const char* kEntityName = "CollageDTO";
    using ProjectDTO::ProjectDTO;
    static platform::store::FetchRequest fetchRequest() { return platform::store::FetchRequest(kEntityName); }
};

} // namespace tintora
