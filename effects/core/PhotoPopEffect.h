#pragma once
// The pop-effect presets: nine fixed sets of the seven values the pop drawer reads, each with
// the colour its swatch shows. The table is built once, on first use, and never changes.

#include "effects/core/PhotoPopDrawer.h"
#include "platform/graphics/Color.h"

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace tintora {

enum class PhotoPopEffectType : int {
    none = 0,
    red = 1,
    orange = 2,
    yellow = 3,
    green = 4,
    cyan = 5,
    blue = 6,
    magenta = 7,
    purple = 8,
};

// Every type in raw-value order (list row r is the type of raw value r).
const std::array<PhotoPopEffectType, 9>& allPhotoPopEffectTypes();
// The type of a raw value; nothing outside 0..8.
std::optional<PhotoPopEffectType> photoPopEffectTypeFromRaw(int raw);

class PhotoPopEffect {
public:
    PhotoPopEffect(float effectAmount, float skinHueTolerance, float maxSaturationShift, float hueLimitLow,
                   float hueLimitHigh, float saturationLimitLow, float valueLimitLow,
                   platform::graphics::Color color)
        : effectAmount(effectAmount), skinHueTolerance(skinHueTolerance),
          maxSaturationShift(maxSaturationShift), hueLimitLow(hueLimitLow), hueLimitHigh(hueLimitHigh),
          saturationLimitLow(saturationLimitLow), valueLimitLow(valueLimitLow), color(color) {}

    const float effectAmount;
    const float skinHueTolerance;
    const float maxSaturationShift;
    const float hueLimitLow;
    const float hueLimitHigh;
    const float saturationLimitLow;
    const float valueLimitLow;
    const platform::graphics::Color color;

    // The seven values as the drawer takes them.
    PhotoPopDrawer::Values drawerValues() const {
        return {effectAmount, skinHueTolerance,   maxSaturationShift, hueLimitLow,
                hueLimitHigh, saturationLimitLow, valueLimitLow};
    }
};

class PhotoPopEffectsCollection {
public:
    // The one collection, built once (thread-safe).
    static const PhotoPopEffectsCollection& shared();

    std::map<PhotoPopEffectType, std::shared_ptr<const PhotoPopEffect>> effectModelDict;

    // The preset of a type (every type has one).
    std::shared_ptr<const PhotoPopEffect> effect(PhotoPopEffectType type) const {
        return effectModelDict.at(type);
    }

private:
    PhotoPopEffectsCollection();
};

} // namespace tintora
