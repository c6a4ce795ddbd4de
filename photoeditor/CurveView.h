#pragma once
// The tone-curve editor: a square grid with a fixed number of curves (two here), each with
// five draggable points. A curve is drawn as the engine's own tone curve through its points
// (the same function the tone-curve filter applies), flat from the left edge to the first
// point and from the last point to the right edge. A dragged point stays between its
// neighbours (at least the curve's minimum gap away), so points never pass each other and
// the drawn curve is always the applied one. Curve points are in 0..1 with y upward; the
// view keeps a 4-pt inset on every side.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class CurveGridDelegate {
public:
    virtual ~CurveGridDelegate() = default;
    // The ordered points of the curve that changed.
    virtual void toneCurveDidChange(const std::vector<platform::graphics::Point>& points) = 0;
};

class ControlPoint : public platform::ui::View {
public:
    static constexpr double kTouchSide = 80;
    using View::View;
    std::string className() const override { return "ControlPoint"; }
    platform::graphics::Point vectorPoint() const { return m_vector; }
    // Moves the view's centre onto the point (no clamping).
    void setVectorPoint(platform::graphics::Point p);
    platform::graphics::Color pointColor() const { return m_color; }
    void setPointColor(const platform::graphics::Color& c, bool redraw = true);
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

    platform::ui::Rect layoutFrame;
    double diameter = 10;

private:
    platform::graphics::Point m_vector{-1, -1};
    platform::graphics::Color m_color;
};

struct Curve {
    std::vector<std::shared_ptr<ControlPoint>> curvePoints;
    bool isVisible = true;
    platform::graphics::Color color = platform::graphics::Color::clear();
    static const std::vector<platform::graphics::Point>& getCurveDefaultPoints();
};

class CurveView : public platform::ui::View {
public:
    static constexpr double kInset = 4;
    static constexpr int kSamples = 100;
    using View::View;
    static std::shared_ptr<CurveView> create(const platform::ui::Rect& frame);
    std::string className() const override { return "CurveView"; }
    void didCreate() override;

    void setCurveGirdDelegate(CurveGridDelegate* delegate) { m_delegate = delegate; }
    void resetPoints();
    void setPoints(const std::vector<platform::graphics::Point>& points, int curveIndex);
    void setPointColor(const platform::graphics::Color& color, int curveIndex);
    void setUserInteractionEnabled(bool enabled, int curveIndex);
    void setCurveIsVisible(bool visible, int curveIndex);
    void setCurvePointIsVisible(bool visible, int curveIndex);
    void setCurveColor(const platform::graphics::Color& color, int curveIndex);
    platform::graphics::Point getVectorPointForCurveIndex(int curveIndex, int pointIndex) const;
    std::vector<platform::graphics::Point> pointsOfCurve(int curveIndex) const;
    // A point given in fractions of the view (y downward) for point `index` of a curve: y is
    // flipped and held in 0..1, x held between the neighbours' x (minimum gap apart, or
    // kLimitedGap with the translation limit on) and 0..1.
    void setControlPoint(platform::graphics::Point viewFraction, int index, int curveIndex);

    platform::graphics::Point convertVectorPointToViewPoint(platform::graphics::Point p) const;
    // The polyline drawn for a curve, in view points: the left-edge start, the samples and
    // the right-edge end.
    std::vector<platform::graphics::Point> curvePolyline(int curveIndex) const;
    const std::vector<Curve>& curves() const { return m_curves; }

    platform::ui::ViewPtr hitTest(platform::ui::Point p, const platform::ui::Event* event) override;
    void layoutSubviews() override;
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

    platform::graphics::Color gridColor;
    // Whether redraws keep bitmaps of what did not change: the grid, and the grid with the
    // curves below the one being moved (off: everything drawn each time, as a reference).
    bool cachesGrid = true;
    bool continuous = true;
    // When on, a dragged point keeps its x at least kLimitedGap from its neighbours' and the
    // end points cannot be dragged (the editor leaves it off).
    bool pointTranslationLimit = false;
    static constexpr double kLimitedGap = 0.2;
    int numberOfCurve = 2;

private:
    // The grid and the diagonal with their shadows.
    void drawGrid(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) const;
    // Curve `c` with its shadow, along `line`.
    void drawCurve(platform::graphics::DrawingContext& ctx, int c,
                   const std::vector<platform::graphics::Point>& line) const;
    std::shared_ptr<ControlPoint> addControlPoint();
    void panControlPoint(platform::ui::PanGestureRecognizer& pan);
    void reportCurve(int curveIndex);
    void placePoints();
    std::vector<Curve> m_curves;
    CurveGridDelegate* m_delegate = nullptr;
    platform::ui::Point m_panStart;
    // What a curve looks like: a redraw keeps the layers below the first curve that changed.
    struct CurveLook {
        bool visible = false;
        platform::graphics::Color color;
        std::vector<platform::graphics::Point> line;
        bool operator==(const CurveLook&) const = default;
    };
    // A bitmap of the grid and the first `looks.size()` curves as drawn for this geometry.
    struct LayerCache {
        platform::graphics::ImagePtr image;
        platform::ui::Rect rect;
        double scale = 0;
        platform::graphics::Color gridColor;
        std::vector<CurveLook> looks;
        bool matches(const platform::ui::Rect& r, double s, const platform::graphics::Color& g,
                     const std::vector<CurveLook>& current) const;
    };
    LayerCache m_gridLayer, m_curveLayers;
    std::vector<CurveLook> m_lastLooks;
};

} // namespace tintora
