/*
 * Keeps four curves and combines them into one 256-entry lookup table that the shader stage reads
 * as a texture. A setter rebuilds the table and marks it dirty; the upload waits until a stage is
 * next added on the GL thread. Curves, table, identity flag and dirty flag change in one locked
 * step, so no reader finds them half updated.
 */
#include "platform/gl/filters/ToneCurveFilter.h"

namespace platform::gl {

ToneCurveFilter::ToneCurveFilter() : ShaderFilter("toneCurve") {
    // The identity flag starts true; this fills the table to match, as it would otherwise be all
    // zeros.
    m_tables = ToneCurve::channelTables(m_composite, m_red, m_green, m_blue);
}

ToneCurveFilter::~ToneCurveFilter() = default;

bool ToneCurveFilter::setCurve(ToneCurve& slot, const std::vector<ToneCurve::Point>& points) {
    auto curve = ToneCurve::make(points);
    if (!curve) return false;
    std::lock_guard lock(m_mutex);
    // The slot is one of the four members, so the rebuild below already uses the new curve.
    slot = *curve;
    m_tables = ToneCurve::channelTables(m_composite, m_red, m_green, m_blue);
    m_identity =
        m_composite.isIdentity() && m_red.isIdentity() && m_green.isIdentity() && m_blue.isIdentity();
    m_tableDirty = true;
    return true;
}

bool ToneCurveFilter::setCompositeControlPoints(const std::vector<ToneCurve::Point>& points) {
    return setCurve(m_composite, points);
}
bool ToneCurveFilter::setRedControlPoints(const std::vector<ToneCurve::Point>& points) {
    return setCurve(m_red, points);
}
bool ToneCurveFilter::setGreenControlPoints(const std::vector<ToneCurve::Point>& points) {
    return setCurve(m_green, points);
}
bool ToneCurveFilter::setBlueControlPoints(const std::vector<ToneCurve::Point>& points) {
    return setCurve(m_blue, points);
}

ToneCurve ToneCurveFilter::compositeCurve() const {
    std::lock_guard lock(m_mutex);
    return m_composite;
}
ToneCurve ToneCurveFilter::redCurve() const {
    std::lock_guard lock(m_mutex);
    return m_red;
}
ToneCurve ToneCurveFilter::greenCurve() const {
    std::lock_guard lock(m_mutex);
    return m_green;
}
ToneCurve ToneCurveFilter::blueCurve() const {
    std::lock_guard lock(m_mutex);
    return m_blue;
}
ToneCurve::ChannelTables ToneCurveFilter::tables() const {
    std::lock_guard lock(m_mutex);
    return m_tables;
}

bool ToneCurveFilter::passesThrough(const FilterFrame&) const {
    std::lock_guard lock(m_mutex);
    return m_identity;
}

void ToneCurveFilter::addStageSamplers(FilterStage& stage) {
    std::lock_guard lock(m_mutex);
    // A frame not drawn yet may still read the old table: new tables go to a new texture.
    if (m_tableDirty && m_tableTexture && m_tableTexture.use_count() > 1) m_tableTexture.reset();
    if (!m_tableTexture) {
        auto texture = GLTexture::create(
            256, 1, GLTextureParameters{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
        if (!texture.isValid()) return;
        // The last reference may be held by a stage, so the deleter hands the texture to the
        // context rather than deleting it in place.
        m_tableTexture = std::shared_ptr<GLTexture>(new GLTexture(std::move(texture)), [](GLTexture* t) {
            FilterContext::shared().dispose(std::unique_ptr<GLTexture>(t));
        });
        // A new texture holds no table yet, even when the curves have not changed.
        m_tableDirty = true;
    }
    if (m_tableDirty) {
        glBindTexture(GL_TEXTURE_2D, m_tableTexture->name());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, m_tables.data());
        m_tableDirty = false;
    }
    // Passing the shared pointer along keeps the use count above one while the stage holds it,
    // which the test at the top relies on.
    stage.samplers.push_back({"curveTable", m_tableTexture->name(), m_tableTexture});
}

} // namespace platform::gl
