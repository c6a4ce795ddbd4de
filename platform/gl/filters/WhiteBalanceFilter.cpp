/*
 * Converts temperature and tint into the two factors given to the shader, keeping the raw settings
 * alongside for the getters and the neutral test.
 */
#include "platform/gl/filters/WhiteBalanceFilter.h"

namespace platform::gl {

WhiteBalanceFilter::WhiteBalanceFilter()
    : ShaderFilter("whiteBalance"),
      m_temperatureUniform(declareUniform<FilterUniform::Kind::Float>("temperature")),
      m_tintUniform(declareUniform<FilterUniform::Kind::Float>("tint")) {
    setUniform(m_temperatureUniform, 0.0f);
    setUniform(m_tintUniform, 0.0f);
}

float WhiteBalanceFilter::warmthForTemperature(float kelvin) {
    const double t = kelvin;
    // Both slopes reach zero at 5000, the cooler side being steeper: 4000 gives -0.4 and 7000
    // gives 0.12.
    return static_cast<float>(t < 5000.0 ? 0.0004 * (t - 5000.0) : 0.00006 * (t - 5000.0));
}

void WhiteBalanceFilter::setTemperature(float kelvin) {
    m_temperature = kelvin;
    setUniform(m_temperatureUniform, warmthForTemperature(kelvin));
}

void WhiteBalanceFilter::setTint(float tint) {
    m_tint = tint;
    // A tint of 50 becomes 0.5; values are not clamped here.
    setUniform(m_tintUniform, tint / 100.0f);
}

bool WhiteBalanceFilter::passesThrough(const FilterFrame&) const {
    return m_temperature.load() == 5000.0f && m_tint.load() == 0.0f;
}

} // namespace platform::gl
