#pragma once
// The tools the home screen starts. A tool travels as its name: the "TYPE" of a routing
// record and the "TYPE" attribute of the analytics events sent along a chain.

#include "routing/ProjectType.h"

#include <optional>
#include <string_view>

namespace tintora {

enum class NewProjectType {
    Tintora,
    Collage,
    Edit,
    DoubleExposure,
    ColorSplit,
    PhotoPop,
    BackgroundBlur,
    Colorization,
};

// "TINTORA", "COLLAGE", "EDIT", "TYPE_DOUBLE_EXPOSURE", "TYPE_COLOR_SPLIT", "TYPE_PHOTO_POP",
// "TYPE_BACKGROUND_BLUR", "TYPE_COLORIZATION".
const char* newProjectTypeName(NewProjectType type);
// The tool a name stands for; nothing for a name no tool has.
std::optional<NewProjectType> newProjectTypeNamed(std::string_view name);
// The tool that edits a saved project of `kind` (the analytics name of a project is the
// name of its tool); nothing for a kind no tool edits.
std::optional<NewProjectType> newProjectTypeForProject(ProjectType kind);

} // namespace tintora
