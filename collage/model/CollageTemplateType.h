#pragma once
// The kind of collage template: a grid of resizable cells or a shape of outlined cells.
// Stored in collage projects and used by the collage screens.

#include <cstdint>

namespace tintora {

enum CollageTemplateType : std::int32_t { CollageTemplateTypeGrid = 0, CollageTemplateTypeShape = 1 };

} // namespace tintora
