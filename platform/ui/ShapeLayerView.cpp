/*
 * Keeps a path with its paint settings and draws them on request. Each setter stores its value and
 * asks for a redraw, even when the value is unchanged. Drawing fills first and strokes second, so
 * the stroke lies over the edge of the fill.
 */
#include "platform/ui/ShapeLayerView.h"

namespace platform::ui {

void ShapeLayerView::setPath(const graphics::BezierPath& path) {
    m_path = path;
    setNeedsDisplay();
}
void ShapeLayerView::setFillColor(std::optional<Color> c) {
    m_fillColor = c;
    setNeedsDisplay();
}
void ShapeLayerView::setStrokeColor(std::optional<Color> c) {
    m_strokeColor = c;
    setNeedsDisplay();
}
void ShapeLayerView::setLineWidth(double w) {
    m_lineWidth = w;
    setNeedsDisplay();
}
void ShapeLayerView::setLineJoin(graphics::LineJoin j) {
    m_lineJoin = j;
    setNeedsDisplay();
}
void ShapeLayerView::setLineCap(graphics::LineCap c) {
    m_lineCap = c;
    setNeedsDisplay();
}
void ShapeLayerView::setLineDashPattern(std::vector<double> pattern) {
    m_dashPattern = std::move(pattern);
    setNeedsDisplay();
}
void ShapeLayerView::setLineDashPhase(double phase) {
    m_dashPhase = phase;
    setNeedsDisplay();
}

void ShapeLayerView::draw(graphics::DrawingContext& ctx, const Rect&) {
    if (m_path.isEmpty()) return;
    double phase = m_dashPhase;
    // While an animation supplies a phase, that value replaces the stored one for this drawing
    // only; a value that is not a double is ignored.
    if (auto shown = presentationValueForKeyPath("lineDashPhase"))
        if (auto d = std::get_if<double>(&*shown)) phase = *d;
    ctx.saveState();
    if (m_fillColor && m_fillColor->alpha > 0) {
        ctx.setFillColor(*m_fillColor);
        ctx.fillPath(m_path);
    }
    if (m_strokeColor && m_strokeColor->alpha > 0 && m_lineWidth > 0) {
        // The line attributes are changed on a copy, so path() still returns what the caller set.
        graphics::BezierPath stroked = m_path;
        stroked.lineWidth = 1;
        stroked.lineCapStyle = 0;
        stroked.lineJoinStyle = 0;
        ctx.setStrokeColor(*m_strokeColor);
        ctx.setLineWidth(m_lineWidth);
        ctx.setLineJoin(m_lineJoin);
        ctx.setLineCap(m_lineCap);
        ctx.setLineDash(m_dashPattern, phase);
        ctx.strokePath(stroked);
    }
    ctx.restoreState();
}

} // namespace platform::ui
