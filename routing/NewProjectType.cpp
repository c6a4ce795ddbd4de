/*
 * Translates between tools and the names they travel under, both ways through one shared table,
 * and picks the tool for a saved project's kind.
 */
#include "routing/NewProjectType.h"

#include <array>
#include <utility>

namespace tintora {

namespace {
// Both lookups scan these rows, so a tool without one gets "" as its name and cannot be found by
// name.
constexpr std::array<std::pair<NewProjectType, const char*>, 8> kNames = {{
    {NewProjectType::Tintora, "TINTORA"},
    {NewProjectType::Collage, "COLLAGE"},
    {NewProjectType::Edit, "EDIT"},
    {NewProjectType::DoubleExposure, "TYPE_DOUBLE_EXPOSURE"},
    {NewProjectType::ColorSplit, "TYPE_COLOR_SPLIT"},
    {NewProjectType::PhotoPop, "TYPE_PHOTO_POP"},
    {NewProjectType::BackgroundBlur, "TYPE_BACKGROUND_BLUR"},
    {NewProjectType::Colorization, "TYPE_COLORIZATION"},
}};
} // namespace

const char* newProjectTypeName(NewProjectType type) {
    for (const auto& [t, name] : kNames)
        if (t == type) return name;
    return "";
}

// The match is exact and case-sensitive: "EDIT" gives Edit, "edit" gives nothing, and so does an
// empty name.
std::optional<NewProjectType> newProjectTypeNamed(std::string_view name) {
    for (const auto& [t, n] : kNames)
        if (name == n) return t;
    return std::nullopt;
}

std::optional<NewProjectType> newProjectTypeForProject(ProjectType kind) {
    switch (kind) {
    case ProjectTypeTintora:
        return NewProjectType::Tintora;
    case ProjectTypeCollage:
        return NewProjectType::Collage;
    case ProjectTypePhotoEditor:
        return NewProjectType::Edit;
    }
    // Reached only by a value outside the three cases above.
    return std::nullopt;
}

} // namespace tintora
