#include "platform/gl/filters/WhiteBalanceFilter.h"

namespace platform::gl {

WhiteBalanceFilter::WhiteBalanceFilter() : ShaderFilter("whiteBalance") {
    setFloatUniform("temperature", 0.0f);
    setFloatUniform("tint", 0.0f);
}

float WhiteBalanceFilter::warmthForTemperature(float kelvin) {
    const double t = kelvin;
    return static_cast<float>(t < 5000.0 ? 0.0004 * (t - 5000.0) : 0.00006 * (t - 5000.0));
}

void WhiteBalanceFilter::setTemperature(float kelvin) {
    m_temperature = kelvin;
    setFloatUniform("temperature", warmthForTemperature(kelvin));
}

void WhiteBalanceFilter::setTint(float tint) {
    m_tint = tint;
    setFloatUniform("tint", tint / 100.0f);
}

bool WhiteBalanceFilter::passesThrough(const FilterFrame&) const {
    return m_temperature.load() == 5000.0f && m_tint.load() == 0.0f;
}

} // namespace platform::gl
