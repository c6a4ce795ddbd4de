/*
 * Holds the preset table and the conversions between list rows, raw values and types. The
 * collection is filled by its constructor on first use and handed out as const. A new type needs a
 * row in the table, an entry in the list and a wider raw-value check, since looking up a type
 * without a row throws.
 */
#include "effects/core/PhotoPopEffect.h"

namespace tintora {

using platform::graphics::Color;

const std::array<PhotoPopEffectType, 9>& allPhotoPopEffectTypes() {
    static const std::array<PhotoPopEffectType, 9> all = {
        PhotoPopEffectType::none,   PhotoPopEffectType::red,     PhotoPopEffectType::orange,
        PhotoPopEffectType::yellow, PhotoPopEffectType::green,   PhotoPopEffectType::cyan,
        PhotoPopEffectType::blue,   PhotoPopEffectType::magenta, PhotoPopEffectType::purple};
    return all;
}

// The range is tested before the cast, so 8 gives purple while -1 and 9 give nothing.
std::optional<PhotoPopEffectType> photoPopEffectTypeFromRaw(int raw) {
    if (raw < 0 || raw > 8) return std::nullopt;
    return static_cast<PhotoPopEffectType>(raw);
}

const PhotoPopEffectsCollection& PhotoPopEffectsCollection::shared() {
    static const PhotoPopEffectsCollection collection;
    return collection;
}

PhotoPopEffectsCollection::PhotoPopEffectsCollection() {
    using T = PhotoPopEffectType;
    // Arguments follow the constructor's order; seven neighbouring floats mean a swapped pair
    // would still compile.
    auto add = [this](T type, float amount, float skin, float shift, float low, float high, float sat,
                      float val, Color color) {
        effectModelDict[type] =
            std::make_shared<const PhotoPopEffect>(amount, skin, shift, low, high, sat, val, color);
    };
    // Keeps the lookup valid for `none`; the canvas copies the photo for this type and does not
    // use the zeros.
    add(T::none, 0, 0, 0, 0, 0, 0, 0, Color::clear());
    // The one row whose low hue limit is above its high one: red lies on both sides of hue 0, so
    // the range runs from 0.94 up through 1 and on from 0 to 0.06.
    add(T::red, 0.4f, 360, 1.0f, 0.94f, 0.06f, 0.2f, 0.07f, Color(1, 0, 0));
    add(T::orange, 0.5f, 68, 0.8f, 0.0f, 0.19f, 0.2f, 0.07f, Color(1, 0.5, 0));
    add(T::yellow, 0.5f, 68, 0.8f, 0.11f, 0.19f, 0.2f, 0.07f, Color(1, 1, 0));
    add(T::green, 0.5f, 50, 0.7f, 0.18f, 0.45f, 0.1f, 0.07f, Color(0, 1, 0));
    add(T::cyan, 0.5f, 154, 0.8f, 0.43f, 0.57f, 0.2f, 0.07f, Color(0, 1, 1));
    add(T::blue, 0.5f, 265, 0.8f, 0.53f, 0.78f, 0.2f, 0.07f, Color(0, 0, 1));
    add(T::magenta, 0.5f, 285, 0.9f, 0.78f, 0.97f, 0.2f, 0.07f, Color(1, 0, 1));
    add(T::purple, 0.5f, 288, 0.8f, 0.64f, 0.8f, 0.2f, 0.07f, Color(0.5, 0, 0.5));
}

} // namespace tintora
