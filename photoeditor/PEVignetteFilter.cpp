/*
 * Holds the vignette's settings in two forms: fields under m_mutex, which the getters return, and
 * float uniforms, which the shader reads. Setters store the field first and write the uniform once
 * the lock is released. Before a draw, willDraw rewrites the pixel-based uniforms from the fields
 * for the size being rendered, and passesThrough reports when the settings leave the photo
 * unchanged.
 */
#include "photoeditor/PEVignetteFilter.h"

#include "platform/foundation/Log.h"

namespace tintora {

namespace log = platform::foundation::log;
using PEVignetteKind = platform::gl::FilterUniform::Kind;

PEVignetteFilter::PEVignetteFilter()
    : ShaderFilter("peVignette"), m_centerUniform(declareUniform<PEVignetteKind::Vec2>("vignetteCenter")),
      m_startUniform(declareUniform<PEVignetteKind::Float>("vignetteStart")),
      m_endUniform(declareUniform<PEVignetteKind::Float>("vignetteEnd")),
      m_innerUniform(declareUniform<PEVignetteKind::Float>("innerBrightness")),
      m_outerUniform(declareUniform<PEVignetteKind::Float>("outerBrightness")),
      m_widthUniform(declareUniform<PEVignetteKind::Float>("imageWidth")),
      m_heightUniform(declareUniform<PEVignetteKind::Float>("imageHeight")) {
    // These repeat the initial values of the fields in the header. Change both together, or the
    // getters will disagree with the shader until a setter is called.
    setUniform(m_centerUniform, 0.5f, 0.5f);
    setUniform(m_startUniform, 0.5f);
    setUniform(m_endUniform, 0.25f);
    setUniform(m_innerUniform, 0);
    setUniform(m_outerUniform, 0);
    setUniform(m_widthUniform, 1);
    setUniform(m_heightUniform, 1);
}

platform::graphics::Point PEVignetteFilter::vignetteCenter() const {
    std::lock_guard lock(m_mutex);
    return m_center;
}

void PEVignetteFilter::setVignetteCenter(platform::graphics::Point center) {
    {
        std::lock_guard lock(m_mutex);
        m_center = center;
    }
    setUniform(m_centerUniform, static_cast<float>(center.x), static_cast<float>(center.y));
}

std::array<float, 3> PEVignetteFilter::vignetteColor() const {
    std::lock_guard lock(m_mutex);
    return m_color;
}

void PEVignetteFilter::setVignetteColor(const std::array<float, 3>& color) {
    {
        std::lock_guard lock(m_mutex);
        m_color = color;
    }
    // The colour is kept for its readers only: the shader's formula does not use it, so
    // there is no uniform to write.
}

double PEVignetteFilter::vignetteStart() const {
    std::lock_guard lock(m_mutex);
    return m_start;
}

void PEVignetteFilter::setVignetteStart(double start) {
    {
        std::lock_guard lock(m_mutex);
        m_start = start;
    }
    // A full-photo value; willDraw replaces it with the scaled one before drawing.
    setUniform(m_startUniform, static_cast<float>(start));
}

double PEVignetteFilter::vignetteEnd() const {
    std::lock_guard lock(m_mutex);
    return m_end;
}

void PEVignetteFilter::setVignetteEnd(double end) {
    {
        std::lock_guard lock(m_mutex);
        m_end = end;
    }
    // Unlike the start, the end is not rescaled in willDraw, so this value reaches the shader as
    // set.
    setUniform(m_endUniform, static_cast<float>(end));
}

double PEVignetteFilter::innerBrightness() const {
    std::lock_guard lock(m_mutex);
    return m_inner;
}

void PEVignetteFilter::setInnerBrightness(double value) {
    {
        std::lock_guard lock(m_mutex);
        m_inner = value;
    }
    setUniform(m_innerUniform, static_cast<float>(value));
}

double PEVignetteFilter::outerBrightness() const {
    std::lock_guard lock(m_mutex);
    return m_outer;
}

void PEVignetteFilter::setOuterBrightness(double value) {
    {
        std::lock_guard lock(m_mutex);
        m_outer = value;
    }
    setUniform(m_outerUniform, static_cast<float>(value));
}

platform::graphics::Size PEVignetteFilter::imageSize() const {
    std::lock_guard lock(m_mutex);
    return m_imageSize;
}

void PEVignetteFilter::setImageSize(platform::graphics::Size size) {
    platform::graphics::Point center;
    double end = 0;
    {
        // Centre and end are copied under the same lock as the size is stored, so the log lines
        // show one consistent state and logging runs unlocked.
        std::lock_guard lock(m_mutex);
        m_imageSize = size;
        center = m_center;
        end = m_end;
    }
    setUniform(m_widthUniform, static_cast<float>(size.width));
    setUniform(m_heightUniform, static_cast<float>(size.height));
    // 1 x 1 is the initial size, so setting it logs nothing; a size such as 1 x 800 differs in one
    // side and is logged.
    if (size.width != 1 || size.height != 1) {
        log::logf(log::Level::Debug, "Image size: %f x %f", size.width, size.height);
        log::logf(log::Level::Debug, "vignette center: %f, %f", center.x, center.y);
        log::logf(log::Level::Debug, "vignette end: %f", end);
    }
}

bool PEVignetteFilter::passesThrough(const platform::gl::FilterFrame&) const {
    std::lock_guard lock(m_mutex);
    // Exact comparison with zero: a brightness of 0.001 still draws. Centre, start, end and size
    // play no part in the decision. A new setting that changes pixels by itself would have to be
    // tested here too.
    return m_inner == 0 && m_outer == 0;
}

void PEVignetteFilter::willDraw(const platform::gl::FilterFrame& input) {
    // Pixel-unit values at the size drawn.
    double start = 0;
    platform::graphics::Size size;
    {
        // Start and size are read under one lock, so a setter on another thread can't change one
        // between the two reads.
        std::lock_guard lock(m_mutex);
        start = m_start;
        size = m_imageSize;
    }
    // With renderScale 0.5, a start of 1200 on a 4000 x 3000 photo is drawn as 600 on 2000 x 1500,
    // so the vignette keeps its proportions. The fields stay in full-photo pixels, so the next
    // draw scales from the original values.
    const double scale = input.renderScale;
    writeUniform(m_startUniform, static_cast<float>(start * scale));
    writeUniform(m_widthUniform, static_cast<float>(size.width * scale));
    writeUniform(m_heightUniform, static_cast<float>(size.height * scale));
}

} // namespace tintora
