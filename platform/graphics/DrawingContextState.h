#pragma once
// The drawing context's own state, shared by the files that implement it (painting,
// clipping, shadows) and by nobody else.

#include "platform/graphics/AlphaBlur.h"
#include "platform/graphics/DrawingContext.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform::graphics {

namespace drawingdetail {

inline cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

inline AffineTransform fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

inline cairo_operator_t toOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    }
    return CAIRO_OPERATOR_OVER;
}

// Cairo's IN and DEST_IN also clear what lies outside the shape; drawing here only ever
// changes pixels under the shape, so those two run through a clip instead of a mask.
inline bool isUnbounded(BlendMode mode) {
    return mode == BlendMode::SourceIn || mode == BlendMode::DestinationIn;
}

inline cairo_filter_t toFilter(InterpolationQuality q) {
    switch (q) {
    case InterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
        return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::Medium:
    case InterpolationQuality::High:
        return CAIRO_FILTER_GOOD; // box-filters when shrinking
    }
    return CAIRO_FILTER_GOOD;
}

inline void appendPathTo(cairo_t* cr, const BezierPath& path) {
    Point current;
    for (const BezierPath::Element& e : path.elements()) {
        switch (e.op) {
        case BezierPath::Op::Move:
            cairo_move_to(cr, e.p[0].x, e.p[0].y);
            current = e.p[0];
            break;
        case BezierPath::Op::Line:
            cairo_line_to(cr, e.p[0].x, e.p[0].y);
            current = e.p[0];
            break;
        case BezierPath::Op::Quad: {
            Point c1 = current + (e.p[0] - current) * (2.0 / 3.0);
            Point c2 = e.p[1] + (e.p[0] - e.p[1]) * (2.0 / 3.0);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.p[1].x, e.p[1].y);
            current = e.p[1];
            break;
        }
        case BezierPath::Op::Cubic:
            cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            current = e.p[2];
            break;
        case BezierPath::Op::Close: {
            cairo_close_path(cr);
            double x, y;
            cairo_get_current_point(cr, &x, &y);
            current = {x, y};
            break;
        }
        }
    }
}

inline void addStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops, double alpha) {
    for (const GradientStop& s : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.location, 0.0, 1.0), s.color.red,
                                          s.color.green, s.color.blue, s.color.alpha * alpha);
    }
}

inline double shadowClampCoordinate(double v) {
    return std::clamp(v, -1e8, 1e8);
}

struct ShadowOutline;

} // namespace drawingdetail

struct DrawingContext::State {
    struct GState {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1.0;
        BlendMode blend = BlendMode::Normal;
        InterpolationQuality interpolation = InterpolationQuality::Medium;
        // Alpha mask (A8, device pixels) left by clipToMask; shared across saved states.
        std::shared_ptr<cairo_surface_t> mask;
        Color shadowColor = Color::clear();
        Point shadowOffset;
        double shadowBlur = 0;
        ShadowQuality shadowQuality = ShadowQuality::Exact;
    };

    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr; // owned for image contexts
    Size size;
    double scale = 1.0;
    cairo_matrix_t base{}; // points → device at creation
    std::vector<GState> stack{GState{}};

    GState& gs() { return stack.back(); }

    ~State() {
        if (surface) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        } else if (cr) {
            cairo_destroy(cr);
        }
    }

    void setSource(const Color& c) { DrawingContext::setCairoSource(cr, c, gs().alpha, base); }

    // A fill or stroke: its shadow first (when one is set), then the shape.
    void drawShape(const std::function<void()>& op) {
        if (gs().shadowColor.alpha > 0) draw([&] { paintShadow(op); });
        draw(op);
    }

    // While a shadowed shape is measured, fills and strokes record their outline here
    // instead of painting.
    drawingdetail::ShadowOutline* measuring = nullptr;

    void captureOutline(bool stroke);

    // Clips to a rectangle given in device pixels, leaving the CTM untouched.
    void clipToDeviceRect(double x0, double y0, double x1, double y1);

    // The current clip's extents in device pixels, within the surface drawn on.
    bool deviceClipExtents(int& x0, int& y0, int& x1, int& y1);

    // Paints the shadow colour through the blurred shape at the shadow offset.
    void maskShadow(const GState& shadowState, cairo_pattern_t* shape);

    // The same, only through the rows and columns the blurred shape covers: bands of rows
    // (disjoint, so no pixel is painted twice), each clipped to its covered columns.
    void maskShadowBands(const GState& shadowState, cairo_pattern_t* shape,
                         const std::vector<AlphaSpan>& spans, int gx, int gy);

    // Draws the shape's alpha into a scratch group, blurs it and paints the shadow colour
    // through it at the shadow offset. The group covers only the shape's device bounds grown
    // by the blur's reach (within the clip), and the blur and the painting only the rows'
    // covered columns: outside them the shadow is zero, so the result is the same as for a
    // group over the whole clip.
    void paintShadow(const std::function<void()>& op);

    // Narrows the clip to the device pixels within `margin` of what the outline's segments
    // may paint.
    void clipToOutline(const drawingdetail::ShadowOutline& outline, double margin);

    // The coarse shadow: the shape drawn `f` times smaller (about the first pixel of its
    // device bounds grown by the blur's reach, within the clip's bounding box) into a scratch
    // group, blurred there, scaled up into a plane at device resolution and painted through
    // the rows it covers. False when the group is not laid out as expected (the exact shadow
    // is drawn instead).
    bool paintCoarseShadow(const GState& shadowState, const std::function<void()>& op,
                           const drawingdetail::ShadowOutline& outline, double sigma, int f, double slack);

    // Runs a drawing operation, honouring a mask clip: the operation draws into a group that
    // starts as a copy of the destination, and the group replaces the destination through the mask.
    void draw(const std::function<void()>& op);

    // Fills the current path with the current source and blend mode.
    void fillCurrent();

    void strokeCurrent();

    // Paints the current source over the clip with the blend mode and an extra alpha.
    void paint(BlendMode mode, double alpha);
};

} // namespace platform::graphics
