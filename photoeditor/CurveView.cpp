/*
 * Shows tone curves over a grid and lets their control points be dragged. Each point keeps its
 * position in curve units, and its place on screen is derived from that whenever the point moves
 * or the view is laid out. A drag runs from the pan handler through the clamping step to a redraw
 * and a report to the delegate, while points loaded by code are not reported. Drawing compares
 * each curve's look with the last redraw, so that unchanged layers can be copied from bitmaps
 * instead of being stroked and shadowed again.
 */
#include "photoeditor/CurveView.h"

#include "platform/foundation/Log.h"
#include "platform/gl/filters/ToneCurve.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace log = platform::foundation::log;

namespace {

const gfx::Color kCurveEndPointGrey = gfx::Color::fromBytes(0x93, 0x93, 0x93);

double curveViewClampUnit(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// The engine's curve through the points, or the straight line between the end points when
// the points are not a valid curve (cannot happen for points placed by dragging).
platform::gl::ToneCurve curveViewToneCurve(const std::vector<gfx::Point>& points) {
    std::vector<platform::gl::ToneCurve::Point> pts;
    pts.reserve(points.size());
    for (const auto& p : points)
        pts.push_back({p.x, p.y});
    if (auto curve = platform::gl::ToneCurve::make(pts)) return *curve;
    return {};
}

} // namespace

// Reads layoutFrame, so that must be set first. In a 350-point view the frame is 342 wide and
// high, and the point (0.25, 0.75) gets its centre at 0.25 * 342 + 4 = 89.5 on both axes, because
// y is flipped.
void ControlPoint::setVectorPoint(gfx::Point p) {
    m_vector = p;
    setCenter(ui::Point{p.x * layoutFrame.width() + layoutFrame.x() + CurveView::kInset,
                        (1 - p.y) * layoutFrame.height() + layoutFrame.y() + CurveView::kInset});
}

void ControlPoint::setPointColor(const gfx::Color& c, bool redraw) {
    m_color = c;
    if (redraw) setNeedsDisplay();
}

// The view is much larger than the dot to give the finger a target; only a circle of the given
// diameter in its middle is painted.
void ControlPoint::draw(gfx::DrawingContext& ctx, const ui::Rect&) {
    const auto b = bounds();
    // A soft shadow down and to the right lifts the dot off the grid and the curve.
    ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {1, 1}, 3);
    ctx.setFillColor(m_color);
    ctx.fillEllipse(ui::Rect(b.midX() - diameter / 2, b.midY() - diameter / 2, diameter, diameter));
}

// The list lives for the whole program, so references to it stay valid. It has to agree with the
// even spacing resetPoints computes for five points.
const std::vector<gfx::Point>& Curve::getCurveDefaultPoints() {
    static const std::vector<gfx::Point> points = {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}};
    return points;
}

std::shared_ptr<CurveView> CurveView::create(const ui::Rect& frame) {
    return ui::make<CurveView>(frame);
}

// The points are built here and not in a constructor because addControlPoint calls
// shared_from_this, which needs a shared_ptr that already owns the view.
void CurveView::didCreate() {
    setBackgroundColor(gfx::Color::clear());
    gridColor = gfx::Color::white(1, 0.5);
    accessibilityIdentifier = "curveView";
    // numberOfCurve takes effect here; changing it afterwards adds no curves.
    for (int c = 0; c < numberOfCurve; ++c) {
        Curve curve;
        for (int i = 0; i < 5; ++i) {
            auto point = addControlPoint();
            // The end points get a larger dot and start out locked. A later
            // setUserInteractionEnabled call can unlock them.
            if (i == 0 || i == 4) {
                point->diameter = 15;
                point->userInteractionEnabled = false;
            }
            point->accessibilityIdentifier = "curvePoint" + std::to_string(c) + "_" + std::to_string(i);
            curve.curvePoints.push_back(point);
        }
        m_curves.push_back(std::move(curve));
    }
    resetPoints();
}

std::shared_ptr<ControlPoint> CurveView::addControlPoint() {
    // The origin is provisional: setVectorPoint moves the centre as soon as the point gets a
    // value.
    auto point = ui::make<ControlPoint>(ui::Rect(4, 4, ControlPoint::kTouchSide, ControlPoint::kTouchSide));
    point->setBackgroundColor(gfx::Color::clear());
    point->setPointColor(kCurveEndPointGrey, false);
    point->layoutFrame = ui::Rect(0, 0, bounds().width() - 2 * kInset, bounds().height() - 2 * kInset);
    auto pan = ui::PanGestureRecognizer::create();
    pan->maximumNumberOfTouches = 1;
    // This view owns the point, the point its recogniser and the recogniser this handler, so a
    // strong capture would close a cycle and the view would never be freed.
    std::weak_ptr<CurveView> weak = std::static_pointer_cast<CurveView>(shared_from_this());
    pan->addTarget([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->panControlPoint(static_cast<ui::PanGestureRecognizer&>(g));
    });
    point->addGestureRecognizer(pan);
    addSubview(point);
    return point;
}

void CurveView::layoutSubviews() {
    View::layoutSubviews();
    placePoints();
}

// Sets each point to the value it already has, to recompute its centre for the new size. When the
// view grows from 350 to 500 points, a point at 0.5 moves from 175 to 250 and the curve itself
// does not change.
void CurveView::placePoints() {
    const ui::Rect layout(0, 0, bounds().width() - 2 * kInset, bounds().height() - 2 * kInset);
    for (auto& curve : m_curves)
        for (auto& point : curve.curvePoints) {
            point->layoutFrame = layout;
            point->setVectorPoint(point->vectorPoint());
        }
}

// Puts every curve back on the diagonal but reports once, with the default list and no curve
// index. The delegate has to know which curve it means.
void CurveView::resetPoints() {
    for (auto& curve : m_curves) {
        const auto n = curve.curvePoints.size();
        for (std::size_t j = 0; j < n; ++j) {
            // Five points give 0, 0.25, 0.5, 0.75 and 1. The test avoids dividing by zero for a
            // single point.
            const double v = n > 1 ? static_cast<double>(j) / static_cast<double>(n - 1) : 0;
            curve.curvePoints[j]->setVectorPoint({v, v});
        }
    }
    setNeedsDisplay();
    if (m_delegate) m_delegate->toneCurveDidChange(Curve::getCurveDefaultPoints());
}

// Does not call the delegate, so a controller can load a record without getting it back as an
// edit. The values are taken as they are, with no clamping or ordering.
void CurveView::setPoints(const std::vector<gfx::Point>& points, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    auto& curve = m_curves[static_cast<std::size_t>(curveIndex)];
    for (std::size_t i = 0; i < points.size() && i < curve.curvePoints.size(); ++i)
        curve.curvePoints[i]->setVectorPoint(points[i]);
    setNeedsDisplay();
}

void CurveView::setPointColor(const gfx::Color& color, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    auto& pts = m_curves[static_cast<std::size_t>(curveIndex)].curvePoints;
    // The end points stay grey whatever the curve's colour.
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i]->setPointColor(i == 0 || i + 1 == pts.size() ? kCurveEndPointGrey : color);
}

void CurveView::setUserInteractionEnabled(bool enabled, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    // End points included: with the points kept in order, moving an end point is safe.
    auto& points = m_curves[static_cast<std::size_t>(curveIndex)].curvePoints;
    for (auto& p : points)
        p->userInteractionEnabled = enabled;
    // Runs after the loop so that the limit wins over enabled. Switching the limit on later does
    // not lock the end points until this method is called again.
    if (pointTranslationLimit && !points.empty()) {
        points.front()->userInteractionEnabled = false;
        points.back()->userInteractionEnabled = false;
    }
}

// The line is drawn by this view from the flag while the points are subviews, so both have to be
// switched. A hidden point is also skipped by hitTest.
void CurveView::setCurveIsVisible(bool visible, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    auto& curve = m_curves[static_cast<std::size_t>(curveIndex)];
    curve.isVisible = visible;
    for (auto& p : curve.curvePoints)
        p->setHidden(!visible);
    setNeedsDisplay();
}

// Leaves the curve's own flag alone, so its line is still drawn when the points are hidden.
void CurveView::setCurvePointIsVisible(bool visible, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    for (auto& p : m_curves[static_cast<std::size_t>(curveIndex)].curvePoints)
        p->setHidden(!visible);
}

void CurveView::setCurveColor(const gfx::Color& color, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    m_curves[static_cast<std::size_t>(curveIndex)].color = color;
    setNeedsDisplay();
}

// A bad index throws std::out_of_range here and in pointsOfCurve, unlike the setters, which ignore
// it. A negative index fails too, because the cast makes it huge.
gfx::Point CurveView::getVectorPointForCurveIndex(int curveIndex, int pointIndex) const {
    return m_curves.at(static_cast<std::size_t>(curveIndex))
        .curvePoints.at(static_cast<std::size_t>(pointIndex))
        ->vectorPoint();
}

std::vector<gfx::Point> CurveView::pointsOfCurve(int curveIndex) const {
    std::vector<gfx::Point> out;
    for (const auto& p : m_curves.at(static_cast<std::size_t>(curveIndex)).curvePoints)
        out.push_back(p->vectorPoint());
    return out;
}

void CurveView::setControlPoint(gfx::Point f, int index, int curveIndex) {
    if (curveIndex < 0 || curveIndex >= static_cast<int>(m_curves.size())) return;
    auto& pts = m_curves[static_cast<std::size_t>(curveIndex)].curvePoints;
    if (index < 0 || index >= static_cast<int>(pts.size())) return;
    const auto i = static_cast<std::size_t>(index);
    const double gap = pointTranslationLimit ? kLimitedGap : platform::gl::ToneCurve::kMinimumGap;
    // With neighbours at 0.25 and 0.75 and the limit on, x is held between 0.45 and 0.55, so a
    // drag to 0.9 stops at 0.55. The end points use 0 and 1 as their outer bounds.
    const double lo = i > 0 ? pts[i - 1]->vectorPoint().x + gap : 0.0;
    const double hi = i + 1 < pts.size() ? pts[i + 1]->vectorPoint().x - gap : 1.0;
    // If the neighbours are less than two gaps apart, lo exceeds hi. std::clamp is undefined for
    // that; this form gives lo.
    const double x = std::max(lo, std::min(f.x, hi));
    const double y = curveViewClampUnit(1 - f.y);
    pts[i]->setVectorPoint({curveViewClampUnit(x), y});
}

// Uses the same mapping as ControlPoint::setVectorPoint but clamps first, so a curve value above 1
// is drawn along the top edge of the grid instead of outside it.
gfx::Point CurveView::convertVectorPointToViewPoint(gfx::Point p) const {
    const double w = bounds().width(), h = bounds().height();
    return {kInset + curveViewClampUnit(p.x) * (w - 2 * kInset),
            kInset + (1 - curveViewClampUnit(p.y)) * (h - 2 * kInset)};
}

// With the first point at (0.1, 0.2), the line starts at x 0 with y 0.2 and runs level to 0.1,
// where the samples begin. The result has kSamples + 2 points, or none for a curve without points.
std::vector<gfx::Point> CurveView::curvePolyline(int curveIndex) const {
    const auto points = pointsOfCurve(curveIndex);
    std::vector<gfx::Point> line;
    if (points.empty()) return line;
    const auto curve = curveViewToneCurve(points);
    const double x0 = points.front().x, x1 = points.back().x;
    line.push_back(convertVectorPointToViewPoint({0, points.front().y}));
    for (int i = 0; i < kSamples; ++i) {
        // Dividing by kSamples - 1 puts the first sample on the first point and the last sample on
        // the last point.
        const double x = x0 + (x1 - x0) * i / (kSamples - 1);
        line.push_back(convertVectorPointToViewPoint({x, curve.valueAt(x)}));
    }
    line.push_back(convertVectorPointToViewPoint({1, points.back().y}));
    return line;
}

ui::ViewPtr CurveView::hitTest(ui::Point p, const ui::Event* event) {
    if (isHidden() || alpha() <= 0) return nullptr;
    const auto& subs = subviews();
    // Goes from the topmost subview down, so where touch areas overlap the point added later wins.
    // Hidden and locked points are passed over, which lets a touch reach a usable point beneath
    // them.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto point = std::dynamic_pointer_cast<ControlPoint>(*it);
        if (!point || point->isHidden() || !point->userInteractionEnabled) continue;
        if (point->frame().contains(p)) return point;
    }
    return View::hitTest(p, event);
}

void CurveView::panControlPoint(ui::PanGestureRecognizer& pan) {
    auto* target = pan.view();
    // Where the finger came down: the recogniser's translation already holds the movement
    // before it began, so the point follows the finger rather than trailing it by that much.
    if (pan.state() == ui::GestureState::Began) {
        // If the finger landed at 100 and the pan begins at 108 with a translation of 8, the start
        // is 100. A later translation of 20 then places the finger at 120.
        const auto at = pan.locationInView(this), moved = pan.translationInView(this);
        m_panStart = {at.x - moved.x, at.y - moved.y};
    }
    // The handler knows only the touched view, so its curve and position are found by comparing
    // pointers.
    int curveIndex = -1, pointIndex = -1;
    for (std::size_t c = 0; c < m_curves.size() && curveIndex < 0; ++c)
        for (std::size_t i = 0; i < m_curves[c].curvePoints.size(); ++i)
            if (m_curves[c].curvePoints[i].get() == target) {
                curveIndex = static_cast<int>(c);
                pointIndex = static_cast<int>(i);
                break;
            }
    if (curveIndex < 0) return;
    const auto t = pan.translationInView(this);
    // Avoids dividing by zero while the view has no size.
    const double w = std::max(1.0, bounds().width()), h = std::max(1.0, bounds().height());
    setControlPoint({(m_panStart.x + t.x) / w, (m_panStart.y + t.y) / h}, pointIndex, curveIndex);
    setNeedsDisplay();
    // With continuous on, each callback of the gesture reports; otherwise only its end does.
    if (continuous || pan.state() == ui::GestureState::Ended) reportCurve(curveIndex);
}

void CurveView::reportCurve(int curveIndex) {
    const auto points = pointsOfCurve(curveIndex);
    for (const auto& p : points)
        log::logf(log::Level::Debug, "touched point for curve: (%f, %f)", p.x, p.y);
    if (m_delegate) m_delegate->toneCurveDidChange(points);
}

// In a 350-point rectangle the lines fall at 4, 89.5, 175, 260.5 and 346, the outer two drawn
// thicker. The diagonal marks the identity curve. Saving and restoring the state keeps these
// shadows and widths away from whatever is drawn next.
void CurveView::drawGrid(gfx::DrawingContext& ctx, const ui::Rect& rect) const {
    const ui::Rect p(rect.x() + kInset, rect.y() + kInset, rect.width() - 2 * kInset,
                     rect.height() - 2 * kInset);
    ctx.saveState();
    ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {0, 0}, 3);
    ctx.setStrokeColor(gridColor);
    for (int k = 0; k <= 4; ++k) {
        ctx.setLineWidth(k == 0 || k == 4 ? 2 : 1);
        const double x = p.x() + k * p.width() / 4;
        gfx::BezierPath line;
        line.moveTo({x, p.minY()});
        line.lineTo({x, p.maxY()});
        ctx.strokePath(line);
    }
    for (int k = 0; k <= 4; ++k) {
        ctx.setLineWidth(k == 0 || k == 4 ? 2 : 1);
        const double y = p.y() + k * p.height() / 4;
        gfx::BezierPath line;
        line.moveTo({p.minX(), y});
        line.lineTo({p.maxX(), y});
        ctx.strokePath(line);
    }
    ctx.setLineWidth(1);
    ctx.setShadow(gfx::Color(0, 0, 0, 0.7), {0, 0}, 3);
    gfx::BezierPath diagonal;
    diagonal.moveTo({p.minX(), p.maxY()});
    diagonal.lineTo({p.maxX(), p.minY()});
    ctx.strokePath(diagonal);
    ctx.restoreState();
}

// Used for the screen and the kept bitmap alike, so a curve looks the same either way. The line is
// stroked as one path, so the shadow follows the whole curve and does not build up at the joints.
void CurveView::drawCurve(gfx::DrawingContext& ctx, int c, const std::vector<gfx::Point>& line) const {
    if (line.empty()) return;
    ctx.saveState();
    ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {0, 0}, 3);
    // The curve being dragged is drawn on every move: its soft shadow is blurred on a coarser
    // grid, which looks the same and keeps the redraw cheap.
    ctx.setShadowQuality(gfx::ShadowQuality::Coarse);
    gfx::BezierPath path;
    path.moveTo(line.front());
    for (std::size_t i = 1; i < line.size(); ++i)
        path.lineTo(line[i]);
    ctx.setLineWidth(2);
    ctx.setStrokeColor(m_curves[static_cast<std::size_t>(c)].color);
    ctx.strokePath(path);
    ctx.restoreState();
}

bool CurveView::LayerCache::matches(const ui::Rect& r, double s, const gfx::Color& g,
                                    const std::vector<CurveLook>& current) const {
    // True when the kept looks are a leading part of the current ones. The size test comes first
    // because std::equal would otherwise read past the end of a shorter list. A cache without an
    // image never matches, so a failed bitmap is tried again on the next draw.
    return image && rect == r && scale == s && gridColor == g && looks.size() <= current.size() &&
           std::equal(looks.begin(), looks.end(), current.begin());
}

void CurveView::draw(gfx::DrawingContext& ctx, const ui::Rect& rect) {
    const int n = static_cast<int>(m_curves.size());
    // A hidden curve keeps an empty line, so moving its points does not count as a change of look.
    std::vector<CurveLook> looks(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        auto& look = looks[static_cast<std::size_t>(c)];
        look.visible = m_curves[static_cast<std::size_t>(c)].isVisible;
        look.color = m_curves[static_cast<std::size_t>(c)].color;
        if (look.visible) look.line = curvePolyline(c);
    }
    // A kept bitmap is a copy pixel for pixel only when the context is this view's own
    // clear bitmap (the rectangle filling it, whole pixels, no transform); otherwise
    // everything is drawn.
    const double scale = ctx.scale();
    // At scale 2, 10.5 points are 21 pixels and pass, while 10.25 are 20.5 and fail. The tolerance
    // absorbs floating-point error.
    const auto wholePixels = [scale](double v) {
        const double px = v * scale;
        return std::abs(px - std::round(px)) < 1e-9;
    };
    const auto t = ctx.currentTransform();
    const auto near = [](double v, double to) { return std::abs(v - to) < 1e-9; };
    // Opacity and blend mode matter as well: overlapping strokes drawn one by one at partial alpha
    // differ from a finished bitmap drawn once at that alpha.
    const bool copyable = cachesGrid && near(t.a, 1) && near(t.b, 0) && near(t.c, 0) && near(t.d, 1) &&
                          near(t.tx, 0) && near(t.ty, 0) && ctx.size().width == rect.width() &&
                          ctx.size().height == rect.height() && wholePixels(rect.x()) &&
                          wholePixels(rect.y()) && wholePixels(rect.width()) && wholePixels(rect.height()) &&
                          ctx.alpha() == 1 && ctx.blendMode() == gfx::BlendMode::Normal;
    int live = 0; // the first curve drawn here rather than copied
    if (!copyable) {
        drawGrid(ctx, rect);
    } else {
        // The curves that kept their look since the last redraw sit under the one moving:
        // they join the kept bitmap.
        std::size_t still = 0;
        // Counts unchanged curves from the bottom and stops at the first that differs. While curve
        // 1 is dragged, curve 0 gives a count of 1; while curve 0 is dragged the count is 0 and
        // only the grid is copied. The first draw has no earlier looks and also gives 0.
        while (still < looks.size() && still < m_lastLooks.size() && looks[still] == m_lastLooks[still])
            ++still;
        // Must follow the count, or each curve would be compared with itself and seem unchanged.
        m_lastLooks = looks;
        const std::vector<CurveLook> below(looks.begin(), looks.begin() + static_cast<long>(still));
        const auto blank = [&] {
            auto layer = gfx::DrawingContext::createImageContext(rect.size, false, scale);
            // Shifts the layer so that drawing in the view's coordinates lands at the bitmap's own
            // origin.
            if (layer) layer->translate(-rect.x(), -rect.y());
            return layer;
        };
        const auto copy = [&](gfx::DrawingContext& to, const gfx::ImagePtr& image) {
            to.saveState();
            // The copy is one pixel to one pixel, so smoothing could only blur it.
            to.setInterpolationQuality(gfx::InterpolationQuality::None);
            to.drawImage(image, rect);
            to.restoreState();
        };
        if (!m_gridLayer.matches(rect, scale, gridColor, {})) {
            // Cleared before the attempt so that a failure leaves no image rather than an outdated
            // one.
            m_gridLayer = {};
            if (auto layer = blank()) {
                drawGrid(*layer, rect);
                m_gridLayer = {layer->makeImage(), rect, scale, gridColor, {}};
            }
        }
        // matches also accepts a cache with fewer curves than are now still, so the count is
        // compared separately.
        if (still > 0 &&
            !(m_curveLayers.matches(rect, scale, gridColor, below) && m_curveLayers.looks.size() == still)) {
            m_curveLayers = {};
            if (auto layer = blank(); layer && m_gridLayer.image) {
                // Starts from the finished grid bitmap, which saves drawing the grid's shadows
                // again, and then adds the still curves in order.
                copy(*layer, m_gridLayer.image);
                for (std::size_t c = 0; c < still; ++c)
                    if (below[c].visible) drawCurve(*layer, static_cast<int>(c), below[c].line);
                m_curveLayers = {layer->makeImage(), rect, scale, gridColor, below};
            }
        }
        // Falls back step by step: grid with still curves, grid alone, then direct drawing. In the
        // last two cases live stays 0, so no curve is lost when a bitmap could not be made.
        if (still > 0 && m_curveLayers.image && m_curveLayers.looks.size() == still) {
            copy(ctx, m_curveLayers.image);
            live = static_cast<int>(still);
        } else if (m_gridLayer.image) {
            copy(ctx, m_gridLayer.image);
        } else {
            drawGrid(ctx, rect);
        }
    }
    // Keeps index order above the copied layers, so the stacking is the same as without the cache.
    for (int c = live; c < n; ++c)
        if (looks[static_cast<std::size_t>(c)].visible)
            drawCurve(ctx, c, looks[static_cast<std::size_t>(c)].line);
}

} // namespace tintora
