#pragma once
// The tool names: the "TYPE" of a routing record and the "TYPE" attribute of the
// analytics events sent along a chain.

namespace tintora::NewProjectType {

inline constexpr const char* kTintora = "TINTORA";
inline constexpr const char* kCollage = "COLLAGE";
inline constexpr const char* kEdit = "EDIT";
inline constexpr const char* kDoubleExposure = "TYPE_DOUBLE_EXPOSURE";
inline constexpr const char* kColorSplit = "TYPE_COLOR_SPLIT";
inline constexpr const char* kPhotoPop = "TYPE_PHOTO_POP";
inline constexpr const char* kBackgroundBlur = "TYPE_BACKGROUND_BLUR";
inline constexpr const char* kColorization = "TYPE_COLORIZATION";

} // namespace tintora::NewProjectType
