#include "platform/gl/filters/HueFilter.h"

#include <cmath>

namespace platform::gl {

HueFilter::HueFilter()
    : ShaderFilter("hue"), m_rotation(declareUniform<FilterUniform::Kind::Vec2>("hueRotation")) {
    setUniform(m_rotation, 1.0f, 0.0f);
}

void HueFilter::setHue(float degrees) {
    m_hue = degrees;
    // The shader turns the chroma by the cosine and sine of the angle, worked out once here.
    const double radians = std::fmod(static_cast<double>(degrees), 360.0) * M_PI / 180.0;
    setUniform(m_rotation, static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)));
}

bool HueFilter::passesThrough(const FilterFrame&) const {
    return std::fmod(static_cast<double>(m_hue.load()), 360.0) == 0.0;
}

} // namespace platform::gl
