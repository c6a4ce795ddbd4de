#pragma once
// What the router that opens a project editor hands the editor: the project to work on,
// the photo the project was started from (null when a saved project is reopened), the
// project's kind and how many screens the editor replaced on the root stack. The editor
// works on this project for its whole life, whatever becomes active meanwhile.

#include "platform/graphics/Image.h"
#include "routing/ProjectType.h"

#include <memory>

namespace tintora {

class Project;

struct EditorLaunch {
    std::shared_ptr<Project> project;
    platform::graphics::ImagePtr image;
    ProjectType type = ProjectTypeTintora;
    long replaceNumber = 0;
};

} // namespace tintora
