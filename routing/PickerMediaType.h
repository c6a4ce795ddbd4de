#pragma once
// What the app's photo picker may offer, with the picker filter and the type identifiers
// of each case.

#include "platform/photos/screens/PhotoPickerConfiguration.h"

#include <optional>
#include <string>
#include <vector>

namespace tintora {

enum class PickerMediaType : int { image = 0, video = 1, imageAndVideo = 2 };

inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// A raw value of 3 or more (or below 0) makes no type.
inline std::optional<PickerMediaType> pickerMediaTypeFromRaw(long raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<PickerMediaType>(raw);
}

// The picker filter; none for `imageAndVideo` (everything the library holds).
inline std::optional<platform::photos::PickerFilter> pickerFilter(PickerMediaType t) {
    switch (t) {
    case PickerMediaType::image:
        return platform::photos::PickerFilter::Images;
    case PickerMediaType::video:
        return platform::photos::PickerFilter::Videos;
    case PickerMediaType::imageAndVideo:
        return std::nullopt;
    }
    return std::nullopt;
}

inline std::vector<std::string> typeIdentifiers(PickerMediaType t) {
    switch (t) {
    case PickerMediaType::image:
        return {kUTTypeImage};
    case PickerMediaType::video:
        return {kUTTypeMovie};
    case PickerMediaType::imageAndVideo:
        return {kUTTypeImage, kUTTypeMovie};
    }
    return {};
}

} // namespace tintora
