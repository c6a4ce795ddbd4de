#pragma once
// An explicit animation of one key path of a view's layer ("opacity",
// "transform.rotation.z", "transform.scale", "position.y", "backgroundColor", ...), added
// to a view under a key. It changes only what is shown, never the view's model values.
// Basic animations run from `fromValue` (or the current value) to `toValue` (or current +
// `byValue`); keyframe animations run through `values` at `keyTimes`. Times are on the
// run-loop clock; `beginTime` is an offset from the moment the animation is added.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

using AnimationValue = std::variant<double, graphics::Point, graphics::Size, graphics::Rect,
                                    graphics::AffineTransform, graphics::Color>;

enum class TimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };

class LayerAnimation {
public:
    enum class Kind { Basic, Keyframe };
    enum class FillMode { Removed, Forwards, Backwards, Both };

    static LayerAnimation basic(const std::string& keyPath) { return LayerAnimation(Kind::Basic, keyPath); }
    static LayerAnimation keyframe(const std::string& keyPath) {
        return LayerAnimation(Kind::Keyframe, keyPath);
    }

    Kind kind = Kind::Basic;
    std::string keyPath;
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    std::optional<AnimationValue> byValue;
    std::vector<AnimationValue> values; // keyframes
    std::vector<double> keyTimes;       // 0…1, as many as values; empty = evenly spread
    double duration = 0.25;
    double beginTime = 0;
    double repeatCount = 0; // INFINITY repeats forever
    double repeatDuration = 0;
    bool autoreverses = false;
    double speed = 1;
    double timeOffset = 0;
    TimingFunction timingFunction = TimingFunction::Default;
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::Removed;
    bool additive = false;
    // Called with finished = true when it runs to its end, false when removed earlier.
    std::function<void(bool finished)> didStop;

    // One run (duration), the whole active span (repeats and reverses included; INFINITY
    // when endless).
    double activeDuration() const;
    // The value at `localTime` seconds after its begin, given the layer's current value.
    AnimationValue valueAt(double localTime, const AnimationValue& current) const;

    static double ease(TimingFunction f, double t);
    static AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t);

    LayerAnimation() = default;

private:
    LayerAnimation(Kind k, std::string path) : kind(k), keyPath(std::move(path)) {}
};

} // namespace platform::ui
