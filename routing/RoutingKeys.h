#pragma once
// The keys of a routing record (`RoutingInfo`). Only the routing layer spells them; the
// rest of the app reads and writes a record through RoutingInfo's typed accessors.

namespace tintora::RoutingKey {

// The tool a chain was started for (a NewProjectType name). Analytics events about a
// chain or a project carry the tool's name under the same attribute.
inline constexpr const char* kType = "TYPE";
// The picked, cropped or rendered image, or a picked video.
inline constexpr const char* kMedia = "media";
// How many screens at the top of the root stack the pushed editor replaces.
inline constexpr const char* kReplaceNumber = "replaceNumber";
// The collage layout picked on the collage start screen.
inline constexpr const char* kIndex = "index";

} // namespace tintora::RoutingKey
