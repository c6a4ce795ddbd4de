#pragma once
// The editing tab of the split-colour screen; the model's slider operation is keyed by it.

#include <optional>

namespace tintora {

enum class CurrentMode : int { spread = 0, angle = 1, color = 2, rays = 3 };

inline std::optional<CurrentMode> currentModeFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<CurrentMode>(raw);
}

} // namespace tintora
