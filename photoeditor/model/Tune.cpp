/*
 * Creates tunes from a table of defaults and converts between a tune's value and its slider
 * position. The two fields are not linked: after changing one, the caller must run the matching
 * conversion to bring the other up to date.
 */
#include "photoeditor/model/Tune.h"

namespace tintora {

namespace {
struct Defaults {
    const char* title;
    float defaultValue, minValue, maxValue, sliderValue;
};
// The row index is the tune id, so rows must stay in TuneKind order. The last number is the slider
// position of the default: Shadow starts at its minimum, hence -100, and Highlights at its
// maximum, hence 100.
constexpr Defaults kDefaults[Tune::kTuneCount] = {
    {"Brightness", 0.0f, -0.5f, 0.5f, 0.0f},  {"Saturation", 1.0f, 0.0f, 2.0f, 0.0f},
    {"Contrast", 1.0f, 0.5f, 1.5f, 0.0f},     {"Hue", 0.0f, -180.0f, 180.0f, 0.0f},
    {"Sharpen", 0.0f, -3.5f, 3.5f, 0.0f},     {"Warmify", 5000.0f, 3000.0f, 7000.0f, 0.0f},
    {"RGB", 1.0f, 0.2f, 1.8f, 0.0f},          {"Shadow", 0.0f, 0.0f, 1.0f, -100.0f},
    {"Highlights", 1.0f, 0.0f, 1.0f, 100.0f}, {"Exposure", 0.0f, -2.0f, 2.0f, 0.0f},
    {"Tint", 0.0f, -100.0f, 100.0f, 0.0f},
};
} // namespace

std::vector<TunePtr> Tune::CreateTunes() {
    std::vector<TunePtr> tunes;
    for (int id = 0; id < kTuneCount; ++id)
        tunes.push_back(createDefaultTuneForTuneId(id));
    return tunes;
}

TunePtr Tune::createDefaultTuneForTuneId(std::int64_t tuneId) {
    TunePtr tune;
    if (tuneId >= 0 && tuneId < kTuneCount) {
        auto& d = kDefaults[tuneId];
        tune = createTune(d.defaultValue, d.minValue, d.maxValue, d.sliderValue);
    } else {
        tune = std::make_shared<Tune>();
    }
    tune->setID(tuneId);
    return tune;
}

TunePtr Tune::createTune(float defaultValue, float min, float max, float sliderValue) {
    auto tune = std::make_shared<Tune>();
    tune->defaultValue = defaultValue;
    tune->minValue = min;
    tune->maxValue = max;
    tune->sliderValue = sliderValue;
    tune->value = defaultValue;
    return tune;
}

const char* Tune::titleForTuneId(std::int64_t tuneId) {
    return tuneId >= 0 && tuneId < kTuneCount ? kDefaults[tuneId].title : "";
}

float Tune::convertValueToSliderValue() const {
    double max = maxValue, min = minValue;
    // An empty range, as in the zero tune of an unknown kind, would divide by zero. Otherwise a
    // Brightness of 0.25 in -0.5 to 0.5 gives 0.25 * -200 / 1 + 100 = 50.
    if (max == min) return 0.0f;
    return static_cast<float>((max - static_cast<double>(value)) * -200.0 / (max - min) + 100.0);
}

// Stores the result in value as well as returning it. Saturation at slider 50 gives 2 + 50 * 2 /
// -200 = 1.5. Nothing is clamped, so a position past 100 goes past maxValue.
float Tune::convertValueFromSliderValue() {
    double max = maxValue, min = minValue;
    value = static_cast<float>(max + (100.0 - static_cast<double>(sliderValue)) * (max - min) / -200.0);
    return value;
}

void Tune::reset() {
    // Must come first, since the conversion reads value.
    value = defaultValue;
    sliderValue = convertValueToSliderValue();
}

const Tune::PropertyTable& Tune::propertyTable() const {
    static const PropertyTable t = {
        bind("tuneID", &Tune::tuneID),     bind("defaultValue", &Tune::defaultValue),
        bind("minValue", &Tune::minValue), bind("maxValue", &Tune::maxValue),
        bind("value", &Tune::value),       bind("sliderValue", &Tune::sliderValue)};
    return t;
}

} // namespace tintora
