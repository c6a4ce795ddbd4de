/*
 * Multiplies the three channels by factors that are kept separately but sent to the shader as one
 * vector.
 */
#include "platform/gl/filters/RGBFilter.h"

namespace platform::gl {

RGBFilter::RGBFilter()
    : ShaderFilter("rgb"), m_factors(declareUniform<FilterUniform::Kind::Vec3>("channelFactors")) {
    writeFactors();
}

// The uniform is a single Vec3, so changing one factor means writing all three.
void RGBFilter::writeFactors() {
    setUniform(m_factors, m_red, m_green, m_blue);
}

void RGBFilter::setRed(float value) {
    m_red = value;
    writeFactors();
}

void RGBFilter::setGreen(float value) {
    m_green = value;
    writeFactors();
}

void RGBFilter::setBlue(float value) {
    m_blue = value;
    writeFactors();
}

bool RGBFilter::passesThrough(const FilterFrame&) const {
    // Exact comparison is enough, since 1 is stored unrounded.
    return m_red.load() == 1.0f && m_green.load() == 1.0f && m_blue.load() == 1.0f;
}

} // namespace platform::gl
