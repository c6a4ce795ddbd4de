#pragma once
// The pop pass's new saturation on the CPU, in double precision: the small reference the
// shader is checked against. Hue, saturation and value are 0..1.

#include <algorithm>
#include <cmath>

namespace effectstest {

inline double popSmoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

inline double popSaturation(double h, double s, double v, double amount, double skinTolerance,
                            double maxShift, double low, double high, double satLow, double valueLow) {
    const bool inHue = low <= high ? (h >= low && h <= high) : (h >= low || h <= high);
    double outside = 0;
    if (!inHue) {
        const double below = std::abs(h - low), above = std::abs(h - high);
        outside = std::min({below, 1 - below, above, 1 - above});
    }
    const double kept = (1 - popSmoothstep(0, 0.04, outside)) * popSmoothstep(satLow - 0.1, satLow, s) *
                        popSmoothstep(valueLow - 0.04, valueLow, v);
    const double boosted = std::min(1.0, s * (1 + amount * maxShift));
    double k = std::clamp(amount * 2.0, 0.0, 1.0);
    // Skin hues spared half, round the hue circle, fading out over a second width.
    const double around = std::abs(h - 0.07), distance = std::min(around, 1 - around);
    const double w = skinTolerance / 360.0 * 0.1;
    k *= 1 - 0.5 * (1 - popSmoothstep(w, 2 * w, distance));
    const double dropped = s * (1 - k);
    return dropped + (boosted - dropped) * kept;
}

} // namespace effectstest
