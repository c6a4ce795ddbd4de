#pragma once
// The routers that open each kind of saved project in its editor. The app registers one
// maker per project kind at start-up; reopening a project asks here, so the project code
// needs none of the editors' screens.

#include "routing/ProjectType.h"
#include "routing/RouterProtocol.h"

#include <functional>

namespace tintora {

class EditorRouters {
public:
    using Maker = std::function<RouterProtocolPtr()>;
    // `projectType` is the project's stored kind; a null maker removes the entry.
    static void setMaker(ProjectType projectType, Maker maker);
    // A new router for the kind, or null (logged) when none is registered.
    static RouterProtocolPtr make(ProjectType projectType);
};

} // namespace tintora
