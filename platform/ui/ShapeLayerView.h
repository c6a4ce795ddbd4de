#pragma once
// A shape layer as a view: it fills and strokes one path (in its bounds coordinates) with
// a fill colour, a stroke colour, a line width, line joins and caps, and a dash pattern
// with a phase. It takes no touches. A view masked to the same path shows only the
// inner half of the stroke, as a masked layer does. The dash phase is animatable under
// the key path "lineDashPhase".

#include "platform/graphics/BezierPath.h"
#include "platform/ui/View.h"

#include <optional>
#include <vector>

namespace platform::ui {

class ShapeLayerView : public View {
public:
    explicit ShapeLayerView(const Rect& frame = {}) : View(frame) { userInteractionEnabled = false; }
    static std::shared_ptr<ShapeLayerView> create(const Rect& frame = {}) {
        return make<ShapeLayerView>(frame);
    }
    std::string className() const override { return "CAShapeLayer"; }

    const graphics::BezierPath& path() const { return m_path; }
    void setPath(const graphics::BezierPath& path);
    std::optional<Color> fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<Color> c);
    std::optional<Color> strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<Color> c);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w);
    graphics::LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(graphics::LineJoin j);
    graphics::LineCap lineCap() const { return m_lineCap; }
    void setLineCap(graphics::LineCap c);
    const std::vector<double>& lineDashPattern() const { return m_dashPattern; }
    void setLineDashPattern(std::vector<double> pattern);
    double lineDashPhase() const { return m_dashPhase; }
    void setLineDashPhase(double phase);

    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    graphics::BezierPath m_path;
    std::optional<Color> m_fillColor;
    std::optional<Color> m_strokeColor;
    double m_lineWidth = 1;
    graphics::LineJoin m_lineJoin = graphics::LineJoin::Miter;
    graphics::LineCap m_lineCap = graphics::LineCap::Butt;
    std::vector<double> m_dashPattern;
    double m_dashPhase = 0;
};

} // namespace platform::ui
