#pragma once
// One tone adjustment of a photo-edit project: its kind, its default and range, its
// current value and the slider position (−100 … 100) that sets it. Values are single
// precision; the slider scale is linear between (−100, minValue) and (100, maxValue).

#include "vrnkit/VRObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

// The eleven kinds, in stored order.
enum TuneKind : std::int64_t {
    TuneKindBrightness = 0,
    TuneKindSaturation,
    TuneKindContrast,
    TuneKindHue,
    TuneKindSharpen,
    TuneKindWarmify,
    TuneKindRGB,
    TuneKindShadow,
    TuneKindHighlights,
    TuneKindExposure,
    TuneKindTint,
};

class Tune;
using TunePtr = std::shared_ptr<Tune>;

class Tune : public vrnkit::VRObject {
public:
    static constexpr int kTuneCount = 11;

    std::int64_t tuneID = 0;
    float defaultValue = 0;
    float minValue = 0;
    float maxValue = 0;
    float value = 0;
    float sliderValue = 0;

    // The eleven default tunes, kinds 0 to 10 at indexes 0 to 10.
    static std::vector<TunePtr> CreateTunes();
    // The default tune of a kind (0 to 10); kinds outside give a zero tune of that kind.
    static TunePtr createDefaultTuneForTuneId(std::int64_t tuneId);
    static TunePtr createTune(float defaultValue, float min, float max, float sliderValue = 0);
    static const char* titleForTuneId(std::int64_t tuneId);

    Tune* setID(std::int64_t kind) {
        tuneID = kind;
        return this;
    }
    float convertValueToSliderValue() const;
    float convertValueFromSliderValue();
    void reset();

    std::string className() const override { return "Tune"; }
    const PropertyTable& propertyTable() const override;
};

} // namespace tintora
