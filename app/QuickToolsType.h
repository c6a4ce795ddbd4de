#pragma once
// The quick tools of the home screen, by their stored raw values.

#include <optional>

namespace tintora {

enum class QuickToolsType : int {
    doubleExposure = 0,
    splitColor = 1,
    backgroundBlur = 2,
    photoPop = 3,
    colorization = 4,
    aiart = 5,
};

// Raw values outside 0...5 make no type.
inline std::optional<QuickToolsType> quickToolsTypeFromRaw(int raw) {
    if (raw < 0 || raw > 5) return std::nullopt;
    return static_cast<QuickToolsType>(raw);
}

} // namespace tintora
