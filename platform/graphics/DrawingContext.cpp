#include "platform/graphics/DrawingContext.h"

#include "platform/graphics/AlphaBlur.h"
#include "platform/graphics/CoarseShadow.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace platform::graphics {

namespace {

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_operator_t toOperator(BlendMode mode) {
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
bool isUnbounded(BlendMode mode) {
    return mode == BlendMode::SourceIn || mode == BlendMode::DestinationIn;
}

cairo_filter_t toFilter(InterpolationQuality q) {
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

void appendPathTo(cairo_t* cr, const BezierPath& path) {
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

void releaseImage(void* data) {
    delete static_cast<ImagePtr*>(data);
}
const cairo_user_data_key_t kImageKey{};

void addStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops, double alpha) {
    for (const GradientStop& s : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.location, 0.0, 1.0), s.color.red,
                                          s.color.green, s.color.blue, s.color.alpha * alpha);
    }
}

// The device-space outline of a shape about to cast a shadow: its flattened path as
// segments, and how far beyond them (in device pixels) the painted shape may reach.
struct ShadowOutline {
    struct Segment {
        double x0, y0, x1, y1;
        double reach; // how far beyond the segment the painted shape may reach
    };
    std::vector<Segment> segments;
    bool valid = true;
};

double shadowClampCoordinate(double v) {
    return std::clamp(v, -1e8, 1e8);
}

// Each row's columns (of a plane whose first pixel sits at device (gx, gy)) that the shape
// may cover: every segment grown by its reach plus `slack` pixels. A row through a filled shape crosses an
// edge on either side of its interior, so the union of the crossings covers fills too.
std::vector<AlphaSpan> shadowOutlineSpans(const ShadowOutline& o, int gx, int gy, int w, int h,
                                          double slack) {
    std::vector<AlphaSpan> spans(std::size_t(h), AlphaSpan{w, 0});
    for (const ShadowOutline::Segment& sg : o.segments) {
        const double grow = sg.reach + slack;
        const double top = shadowClampCoordinate(std::min(sg.y0, sg.y1) - grow);
        const double bottom = shadowClampCoordinate(std::max(sg.y0, sg.y1) + grow);
        const int r0 = std::max(0, int(std::floor(top)) - gy);
        const int r1 = std::min(h - 1, int(std::ceil(bottom)) - gy);
        const double dy = sg.y1 - sg.y0;
        for (int py = r0; py <= r1; ++py) {
            double xa = std::min(sg.x0, sg.x1), xb = std::max(sg.x0, sg.x1);
            if (std::abs(dy) > 1e-9) {
                double t0 = (gy + py - grow - sg.y0) / dy, t1 = (gy + py + 1 + grow - sg.y0) / dy;
                if (t0 > t1) std::swap(t0, t1);
                t0 = std::max(t0, 0.0);
                t1 = std::min(t1, 1.0);
                if (t0 > t1) continue;
                const double xt0 = sg.x0 + (sg.x1 - sg.x0) * t0, xt1 = sg.x0 + (sg.x1 - sg.x0) * t1;
                xa = std::min(xt0, xt1);
                xb = std::max(xt0, xt1);
            }
            const int c0 = std::max(0, int(std::floor(shadowClampCoordinate(xa - grow))) - gx);
            const int c1 = std::min(w, int(std::ceil(shadowClampCoordinate(xb + grow))) + 1 - gx);
            if (c0 >= c1) continue;
            AlphaSpan& s = spans[std::size_t(py)];
            s.begin = std::min(s.begin, c0);
            s.end = std::max(s.end, c1);
        }
    }
    for (AlphaSpan& s : spans)
        if (s.begin >= s.end) s = {};
    return spans;
}

} // namespace

cairo_surface_t* DrawingContext::surfaceForImage(const ImagePtr& image) {
    auto* surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(image->data()), CAIRO_FORMAT_ARGB32,
                                            image->pixelWidth(), image->pixelHeight(), image->stride());
    cairo_surface_set_user_data(surface, &kImageKey, new ImagePtr(image), releaseImage);
    return surface;
}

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
    ShadowOutline* measuring = nullptr;

    void captureOutline(bool stroke) {
        ShadowOutline& o = *measuring;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // The stroke stays within half the line width of the path (a square cap within √2 of
        // it, a miter join within its miter ratio); the CTM stretches that by at most its
        // largest singular value. Join angles are measured in device space, which keeps them
        // only under a similarity; otherwise every join counts as reaching the miter limit.
        const double frob = m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy;
        const double det = m.xx * m.yy - m.xy * m.yx;
        const double norm =
            std::sqrt((frob + std::sqrt(std::max(0.0, frob * frob - 4 * det * det))) / 2) * 1.0001;
        const bool similar = std::abs(m.xx * m.xx + m.yx * m.yx - m.xy * m.xy - m.yy * m.yy) <= 1e-9 * frob &&
                             std::abs(m.xx * m.xy + m.yx * m.yy) <= 1e-9 * frob;
        const double half = stroke ? cairo_get_line_width(cr) / 2 * norm : 0;
        const double base = half * (cairo_get_line_cap(cr) == CAIRO_LINE_CAP_SQUARE ? std::sqrt(2.0) : 1.0);
        const bool miter = stroke && cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER;
        const double limit = std::max(1.0, cairo_get_miter_limit(cr));
        cairo_path_t* path = cairo_copy_path_flat(cr);
        if (path->status != CAIRO_STATUS_SUCCESS) {
            o.valid = false;
            cairo_path_destroy(path);
            return;
        }
        double sx = 0, sy = 0, cx = 0, cy = 0;
        bool open = false;
        auto segment = [&](double x0, double y0, double x1, double y1, double reach) {
            if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
                o.valid = false;
            o.segments.push_back({x0, y0, x1, y1, reach});
        };
        // The vertices of the current subpath, for the miter joins between its segments.
        std::vector<Point> vertices;
        auto endSubpath = [&](bool closed) {
            if (miter) {
                std::vector<Point> v;
                for (const Point& p : vertices)
                    if (v.empty() || std::hypot(p.x - v.back().x, p.y - v.back().y) > 1e-9) v.push_back(p);
                if (closed && v.size() > 1 &&
                    std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) <= 1e-9)
                    v.pop_back();
                const std::size_t n = v.size();
                for (std::size_t k = 0; n > 1 && k < n; ++k) {
                    if (!closed && (k == 0 || k + 1 == n)) continue;
                    const Point& a = v[(k + n - 1) % n];
                    const Point& b = v[k];
                    const Point& c = v[(k + 1) % n];
                    double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
                    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
                    double ratio = limit;
                    if (similar && lu > 0 && lv > 0) {
                        const double dot = (ux * vx + uy * vy) / (lu * lv);
                        const double sinHalf = std::sqrt(std::max(0.0, (1 + dot) / 2));
                        ratio = sinHalf > 0 ? 1 / sinHalf : INFINITY;
                        if (ratio > limit * 1.01) ratio = 1; // beyond the limit the join is bevelled
                    }
                    if (half * ratio > base) segment(b.x, b.y, b.x, b.y, half * ratio);
                }
            }
            vertices.clear();
        };
        auto closeFill = [&] { // a fill closes every subpath
            if (open && !stroke) segment(cx, cy, sx, sy, base);
        };
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            double x = 0, y = 0;
            if (d->header.length > 1) {
                x = d[1].point.x;
                y = d[1].point.y;
                cairo_user_to_device(cr, &x, &y);
            }
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                closeFill();
                if (open) endSubpath(false);
                sx = cx = x;
                sy = cy = y;
                segment(x, y, x, y, base); // a lone point still gets caps
                vertices.push_back({x, y});
                open = true;
                break;
            case CAIRO_PATH_LINE_TO:
                segment(cx, cy, x, y, base);
                cx = x;
                cy = y;
                vertices.push_back({x, y});
                break;
            case CAIRO_PATH_CLOSE_PATH:
                segment(cx, cy, sx, sy, base);
                endSubpath(true);
                cx = sx;
                cy = sy;
                open = false;
                break;
            case CAIRO_PATH_CURVE_TO: // not in a flattened path
                o.valid = false;
                break;
            }
        }
        if (open) endSubpath(false);
        closeFill();
        cairo_path_destroy(path);
    }

    // Clips to a rectangle given in device pixels, leaving the CTM untouched.
    void clipToDeviceRect(double x0, double y0, double x1, double y1) {
        const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        cairo_new_path(cr);
        for (int k = 0; k < 4; ++k) {
            double x = xs[k], y = ys[k];
            cairo_device_to_user(cr, &x, &y);
            if (k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_clip(cr);
    }

    // The current clip's extents in device pixels, within the surface drawn on.
    bool deviceClipExtents(int& x0, int& y0, int& x1, int& y1) {
        double cx0, cy0, cx1, cy1;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        cairo_restore(cr);
        x0 = int(std::floor(shadowClampCoordinate(cx0)));
        y0 = int(std::floor(shadowClampCoordinate(cy0)));
        x1 = int(std::ceil(shadowClampCoordinate(cx1)));
        y1 = int(std::ceil(shadowClampCoordinate(cy1)));
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            double ox = 0, oy = 0;
            cairo_surface_get_device_offset(target, &ox, &oy);
            x0 = std::max(x0, int(std::lround(-ox)));
            y0 = std::max(y0, int(std::lround(-oy)));
            x1 = std::min(x1, int(std::lround(-ox)) + cairo_image_surface_get_width(target));
            y1 = std::min(y1, int(std::lround(-oy)) + cairo_image_surface_get_height(target));
        }
        return x0 < x1 && y0 < y1;
    }

    // Paints the shadow colour through the blurred shape at the shadow offset.
    void maskShadow(const GState& shadowState, cairo_pattern_t* shape) {
        cairo_save(cr);
        cairo_translate(cr, shadowState.shadowOffset.x, shadowState.shadowOffset.y);
        const Color& c = shadowState.shadowColor;
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * shadowState.alpha);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_mask(cr, shape);
        cairo_restore(cr);
    }

    // The same, only through the rows and columns the blurred shape covers: bands of rows
    // (disjoint, so no pixel is painted twice), each clipped to its covered columns.
    void maskShadowBands(const GState& shadowState, cairo_pattern_t* shape,
                         const std::vector<AlphaSpan>& spans, int gx, int gy) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        const Point o = shadowState.shadowOffset;
        const double ddx = m.xx * o.x + m.xy * o.y, ddy = m.yx * o.x + m.yy * o.y;
        const int fx = int(std::floor(shadowClampCoordinate(ddx)));
        const int fy = int(std::floor(shadowClampCoordinate(ddy)));
        // A pixel of the result samples the plane within a pixel of its offset position;
        // `pad` leaves room for the mask filter.
        const int pad = 3, rows = int(spans.size()), n = rows + 2 * (pad + 1);
        std::vector<AlphaSpan> near(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int p = i - pad - 1;
            AlphaSpan u{INT32_MAX, INT32_MIN};
            for (int q = std::max(0, p - pad); q <= std::min(rows - 1, p + pad); ++q) {
                const AlphaSpan& s = spans[std::size_t(q)];
                if (s.begin >= s.end) continue;
                u.begin = std::min(u.begin, s.begin);
                u.end = std::max(u.end, s.end);
            }
            near[std::size_t(i)] = u.begin < u.end ? u : AlphaSpan{};
        }
        auto width = [](const AlphaSpan& s) { return s.end - s.begin; };
        for (int i = 0; i < n;) {
            if (width(near[std::size_t(i)]) <= 0) {
                ++i;
                continue;
            }
            // Grow the band while the rectangle wastes little beside the covered columns
            // (a band costs about as much as compositing a few thousand pixels).
            AlphaSpan u = near[std::size_t(i)];
            long covered = width(u);
            int j = i + 1;
            for (; j < n && width(near[std::size_t(j)]) > 0; ++j) {
                const AlphaSpan& s = near[std::size_t(j)];
                const AlphaSpan grown{std::min(u.begin, s.begin), std::max(u.end, s.end)};
                if (long(width(grown)) * (j - i + 1) > covered + width(s) + 4096) break;
                u = grown;
                covered += width(s);
            }
            const int top = gy + (i - pad - 1) + fy, bottom = gy + (j - pad - 1) + fy;
            cairo_save(cr);
            clipToDeviceRect(gx + u.begin + fx - pad, top, gx + u.end + fx + pad + 1, bottom);
            maskShadow(shadowState, shape);
            cairo_restore(cr);
            i = j;
        }
    }

    // Draws the shape's alpha into a scratch group, blurs it and paints the shadow colour
    // through it at the shadow offset. The group covers only the shape's device bounds grown
    // by the blur's reach (within the clip), and the blur and the painting only the rows'
    // covered columns: outside them the shadow is zero, so the result is the same as for a
    // group over the whole clip.
    void paintShadow(const std::function<void()>& op) {
        const GState shadowState = gs();
        const double sigma = shadowState.shadowBlur / 2 * scale;
        ShadowOutline outline;
        measuring = &outline;
        cairo_save(cr);
        op();
        cairo_restore(cr);
        measuring = nullptr;
        bool sparse = outline.valid && !outline.segments.empty();
        const double slack = 2; // antialiasing may touch the next pixel
        if (sparse && shadowState.shadowQuality == ShadowQuality::Coarse) {
            const int factor = coarseShadowFactor(sigma);
            if (factor > 1 && paintCoarseShadow(shadowState, op, outline, sigma, factor, slack)) return;
        }
        cairo_save(cr);
        int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        if (sparse) {
            clipToOutline(outline, slack + alphaBlurReach(sigma) + 1);
            if (!deviceClipExtents(gx0, gy0, gx1, gy1)) { // the shadow falls outside the clip
                cairo_restore(cr);
                return;
            }
        }
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        op();
        cairo_pattern_t* shape = cairo_pop_group(cr);
        cairo_restore(cr);
        cairo_surface_t* plane = nullptr;
        if (cairo_pattern_get_surface(shape, &plane) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(plane) == CAIRO_SURFACE_TYPE_IMAGE &&
            cairo_image_surface_get_format(plane) == CAIRO_FORMAT_A8) {
            cairo_surface_flush(plane);
            const int pw = cairo_image_surface_get_width(plane), ph = cairo_image_surface_get_height(plane);
            if (sparse) {
                // The group must be the clip found above, with its first pixel at (gx0, gy0).
                double sxs = 1, sys = 1;
                cairo_surface_get_device_scale(plane, &sxs, &sys);
                cairo_matrix_t pm, inv;
                cairo_pattern_get_matrix(shape, &pm);
                cairo_get_matrix(cr, &inv);
                double px = gx0 + 0.5, py = gy0 + 0.5;
                if (cairo_matrix_invert(&inv) == CAIRO_STATUS_SUCCESS) {
                    cairo_matrix_transform_point(&inv, &px, &py);
                    cairo_matrix_transform_point(&pm, &px, &py);
                }
                sparse = pw == gx1 - gx0 && ph == gy1 - gy0 && sxs == 1 && sys == 1 &&
                         std::abs(px - 0.5) < 0.01 && std::abs(py - 0.5) < 0.01;
            }
            std::vector<AlphaSpan> spans = sparse ? shadowOutlineSpans(outline, gx0, gy0, pw, ph, slack)
                                                  : std::vector<AlphaSpan>(std::size_t(ph), AlphaSpan{0, pw});
            blurAlphaPlaneSpans(cairo_image_surface_get_data(plane), pw, ph,
                                cairo_image_surface_get_stride(plane), sigma, spans);
            cairo_surface_mark_dirty(plane);
            if (sparse) {
                maskShadowBands(shadowState, shape, spans, gx0, gy0);
                cairo_pattern_destroy(shape);
                return;
            }
        }
        maskShadow(shadowState, shape);
        cairo_pattern_destroy(shape);
    }

    // Narrows the clip to the device pixels within `margin` of what the outline's segments
    // may paint.
    void clipToOutline(const ShadowOutline& outline, double margin) {
        double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
        for (const ShadowOutline::Segment& sg : outline.segments) {
            bx0 = std::min({bx0, sg.x0 - sg.reach, sg.x1 - sg.reach});
            by0 = std::min({by0, sg.y0 - sg.reach, sg.y1 - sg.reach});
            bx1 = std::max({bx1, sg.x0 + sg.reach, sg.x1 + sg.reach});
            by1 = std::max({by1, sg.y0 + sg.reach, sg.y1 + sg.reach});
        }
        clipToDeviceRect(
            std::floor(shadowClampCoordinate(bx0 - margin)), std::floor(shadowClampCoordinate(by0 - margin)),
            std::ceil(shadowClampCoordinate(bx1 + margin)), std::ceil(shadowClampCoordinate(by1 + margin)));
    }

    // The coarse shadow: the shape drawn `f` times smaller (about the first pixel of its
    // device bounds grown by the blur's reach, within the clip's bounding box) into a scratch
    // group, blurred there, scaled up into a plane at device resolution and painted through
    // the rows it covers. False when the group is not laid out as expected (the exact shadow
    // is drawn instead).
    bool paintCoarseShadow(const GState& shadowState, const std::function<void()>& op,
                           const ShadowOutline& outline, double sigma, int f, double slack) {
        const double lowSigma = coarseShadowSigma(sigma, f);
        int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        cairo_save(cr);
        // The coarse blur's reach, the bilinear neighbour and the antialiasing, in pixels.
        clipToOutline(outline, f * (slack + alphaBlurReach(lowSigma) + 2));
        const bool inside = deviceClipExtents(gx0, gy0, gx1, gy1);
        cairo_restore(cr);
        if (!inside) return true; // the shadow falls outside the clip
        const int w = gx1 - gx0, h = gy1 - gy0, lw = (w + f - 1) / f, lh = (h + f - 1) / f;
        cairo_matrix_t ctm, shrink, small;
        cairo_get_matrix(cr, &ctm);
        cairo_matrix_init(&shrink, 1.0 / f, 0, 0, 1.0 / f, gx0 - double(gx0) / f, gy0 - double(gy0) / f);
        cairo_matrix_multiply(&small, &ctm, &shrink);
        cairo_save(cr);
        cairo_reset_clip(cr);
        clipToDeviceRect(gx0, gy0, gx0 + lw, gy0 + lh);
        cairo_set_matrix(cr, &small);
        // The blur hides the finer edge sampling of the default antialiasing.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        op();
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_restore(cr);
        cairo_surface_t* low = nullptr;
        double ox = 0, oy = 0, sx = 1, sy = 1;
        if (cairo_pattern_get_surface(group, &low) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_get_type(low) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(low) != CAIRO_FORMAT_A8 ||
            cairo_image_surface_get_width(low) != lw || cairo_image_surface_get_height(low) != lh) {
            cairo_pattern_destroy(group);
            return false;
        }
        cairo_surface_get_device_offset(low, &ox, &oy);
        cairo_surface_get_device_scale(low, &sx, &sy);
        if (ox != -gx0 || oy != -gy0 || sx != 1 || sy != 1) {
            cairo_pattern_destroy(group);
            return false;
        }
        cairo_surface_flush(low);
        ShadowOutline coarse;
        coarse.segments.reserve(outline.segments.size());
        for (const ShadowOutline::Segment& sg : outline.segments)
            coarse.segments.push_back({gx0 + (sg.x0 - gx0) / f, gy0 + (sg.y0 - gy0) / f,
                                       gx0 + (sg.x1 - gx0) / f, gy0 + (sg.y1 - gy0) / f, sg.reach / f});
        std::vector<AlphaSpan> lowSpans = shadowOutlineSpans(coarse, gx0, gy0, lw, lh, slack);
        unsigned char* lowData = cairo_image_surface_get_data(low);
        const int lowStride = cairo_image_surface_get_stride(low);
        blurAlphaPlaneSpans(lowData, lw, lh, lowStride, lowSigma, lowSpans);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        unsigned char* plane = scratchAlphaPlane(std::size_t(stride) * std::size_t(h));
        std::vector<AlphaSpan> spans;
        upsampleAlphaPlaneSpans(lowData, lw, lh, lowStride, lowSpans, f, plane, w, h, stride, spans);
        cairo_pattern_destroy(group);
        // The plane is laid out as a group over the same pixels would be.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(plane, CAIRO_FORMAT_A8, w, h, stride);
        cairo_surface_set_device_offset(surface, -gx0, -gy0);
        cairo_pattern_t* shape = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_matrix(shape, &ctm);
        maskShadowBands(shadowState, shape, spans, gx0, gy0);
        cairo_pattern_destroy(shape);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        clearScratchAlphaPlane(plane, stride, spans);
        return true;
    }

    // Runs a drawing operation, honouring a mask clip: the operation draws into a group that
    // starts as a copy of the destination, and the group replaces the destination through the mask.
    void draw(const std::function<void()>& op) {
        if (!gs().mask) {
            op();
            return;
        }
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_push_group(cr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, target, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        op();
        cairo_pop_group_to_source(cr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); // with a mask: lerp(destination, group, mask)
        cairo_mask_surface(cr, gs().mask.get(), 0, 0);
        cairo_restore(cr);
    }

    // Fills the current path with the current source and blend mode.
    void fillCurrent() {
        if (measuring) {
            captureOutline(false);
            cairo_new_path(cr);
            return;
        }
        BlendMode mode = gs().blend;
        cairo_set_operator(cr, toOperator(mode));
        if (isUnbounded(mode)) {
            cairo_save(cr);
            cairo_clip(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            cairo_fill(cr);
        }
    }

    void strokeCurrent() {
        if (measuring) {
            captureOutline(true);
            cairo_new_path(cr);
            return;
        }
        BlendMode mode = gs().blend;
        cairo_set_operator(cr, toOperator(mode));
        if (isUnbounded(mode)) {
            double x0, y0, x1, y1;
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
            cairo_save(cr);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_clip(cr);
            cairo_stroke(cr);
            cairo_restore(cr);
        } else {
            cairo_stroke(cr);
        }
    }

    // Paints the current source over the clip with the blend mode and an extra alpha.
    void paint(BlendMode mode, double alpha) {
        cairo_set_operator(cr, toOperator(mode));
        if (alpha >= 1.0)
            cairo_paint(cr);
        else
            cairo_paint_with_alpha(cr, alpha);
    }
};

std::unique_ptr<DrawingContext> DrawingContext::createImageContext(Size size, bool opaque, double scale) {
    if (!(scale > 0)) scale = 1.0;
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (pw > 32767 || ph > 32767) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::unique_ptr<DrawingContext> ctx(new DrawingContext());
    ctx->m_state = std::make_unique<State>();
    State& s = *ctx->m_state;
    s.surface = surface;
    s.cr = cairo_create(surface);
    s.size = size;
    s.scale = scale;
    if (opaque) {
        cairo_set_source_rgb(s.cr, 0, 0, 0);
        cairo_paint(s.cr);
    }
    cairo_scale(s.cr, scale, scale);
    cairo_get_matrix(s.cr, &s.base);
    return ctx;
}

std::unique_ptr<DrawingContext> DrawingContext::wrap(cairo_t* cr, Size size, double scale) {
    if (!cr) return nullptr;
    std::unique_ptr<DrawingContext> ctx(new DrawingContext());
    ctx->m_state = std::make_unique<State>();
    State& s = *ctx->m_state;
    s.cr = cairo_reference(cr);
    s.size = size;
    s.scale = scale > 0 ? scale : 1.0;
    cairo_get_matrix(cr, &s.base);
    cairo_save(cr); // restored on destruction so the caller's state is left as it was
    return ctx;
}

DrawingContext::~DrawingContext() {
    if (m_state && !m_state->surface && m_state->cr) {
        for (std::size_t i = 1; i < m_state->stack.size(); ++i)
            cairo_restore(m_state->cr);
        cairo_restore(m_state->cr);
    }
}

Size DrawingContext::size() const {
    return m_state->size;
}
double DrawingContext::scale() const {
    return m_state->scale;
}
cairo_t* DrawingContext::cairo() const {
    return m_state->cr;
}

void DrawingContext::saveState() {
    cairo_save(m_state->cr);
    m_state->stack.push_back(m_state->gs());
}

void DrawingContext::restoreState() {
    if (m_state->stack.size() <= 1) return; // unbalanced restore is ignored, as on the platform
    m_state->stack.pop_back();
    cairo_restore(m_state->cr);
}

void DrawingContext::translate(double x, double y) {
    cairo_translate(m_state->cr, x, y);
}
void DrawingContext::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0) return; // a singular matrix would put cairo in an error state
    cairo_scale(m_state->cr, sx, sy);
}
void DrawingContext::rotate(double radians) {
    cairo_rotate(m_state->cr, radians);
}
void DrawingContext::concat(const AffineTransform& t) {
    if (t.a * t.d - t.b * t.c == 0) return;
    cairo_matrix_t m = toCairo(t);
    cairo_transform(m_state->cr, &m);
}

AffineTransform DrawingContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_state->cr, &m);
    return fromCairo(m).concat(fromCairo(m_state->base).inverted());
}

void DrawingContext::setFillColor(const Color& c) {
    m_state->gs().fill = c;
}
void DrawingContext::setStrokeColor(const Color& c) {
    m_state->gs().stroke = c;
}
void DrawingContext::setLineWidth(double w) {
    cairo_set_line_width(m_state->cr, std::max(0.0, w));
}
void DrawingContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(m_state->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                    : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
}
void DrawingContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(m_state->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                     : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
}
void DrawingContext::setLineDash(const std::vector<double>& lengths, double phase) {
    // Cairo rejects negative lengths and all-zero patterns; treat those as "no dash".
    bool valid = !lengths.empty();
    double sum = 0;
    for (double l : lengths) {
        if (l < 0) valid = false;
        sum += l;
    }
    if (!valid || sum <= 0)
        cairo_set_dash(m_state->cr, nullptr, 0, 0);
    else
        cairo_set_dash(m_state->cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}
void DrawingContext::setAlpha(double alpha) {
    m_state->gs().alpha = std::clamp(alpha, 0.0, 1.0);
}
void DrawingContext::setBlendMode(BlendMode mode) {
    m_state->gs().blend = mode;
}
void DrawingContext::setInterpolationQuality(InterpolationQuality q) {
    m_state->gs().interpolation = q;
}
void DrawingContext::setShouldAntialias(bool on) {
    cairo_set_antialias(m_state->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

Color DrawingContext::fillColor() const {
    return m_state->gs().fill;
}
Color DrawingContext::strokeColor() const {
    return m_state->gs().stroke;
}
double DrawingContext::alpha() const {
    return m_state->gs().alpha;
}
BlendMode DrawingContext::blendMode() const {
    return m_state->gs().blend;
}

void DrawingContext::setCairoSource(cairo_t* cr, const Color& c, double alpha, const cairo_matrix_t& base) {
    if (!c.isPattern()) {
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
        return;
    }
    ImagePtr image = c.patternImage();
    const double a = std::clamp(c.alpha * alpha, 0.0, 1.0);
    if (a < 1.0) {
        // Cairo has no alpha for a surface source: fade a copy of the (small) tile instead.
        std::vector<std::uint8_t> px(image->data(), image->data() + image->byteCount());
        for (auto& v : px)
            v = static_cast<std::uint8_t>(std::lround(v * a));
        image = Image::create(image->pixelWidth(), image->pixelHeight(), std::move(px), image->scale());
    }
    cairo_surface_t* surface = surfaceForImage(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Pattern space is the tile's pixels, anchored at the context's origin whatever the
    // current transform is, so glyphs drawn one by one under their own rotation still show
    // one continuous texture.
    cairo_matrix_t ctm, baseInverse = base, toPattern;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_invert(&baseInverse);
    cairo_matrix_multiply(&toPattern, &ctm, &baseInverse);
    const double tileScale = image->scale() > 0 ? image->scale() : 1.0;
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, tileScale, tileScale);
    cairo_matrix_multiply(&toPattern, &toPattern, &scale);
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void DrawingContext::setCairoSource(cairo_t* cr, const Color& c, double alpha) const {
    setCairoSource(cr, c, alpha, m_state->base);
}

void DrawingContext::drawCustom(const std::function<void(cairo_t*, double)>& op) {
    State& s = *m_state;
    s.draw([&] {
        cairo_save(s.cr);
        cairo_set_operator(s.cr, toOperator(s.gs().blend));
        op(s.cr, s.gs().alpha);
        cairo_restore(s.cr);
    });
}

void DrawingContext::setShadow(const Color& color, Point offset, double blur) {
    auto& g = m_state->gs();
    g.shadowColor = color;
    g.shadowOffset = offset;
    g.shadowBlur = std::max(0.0, blur);
}

void DrawingContext::setShadowQuality(ShadowQuality quality) {
    m_state->gs().shadowQuality = quality;
}

void DrawingContext::fillRect(const Rect& r) {
    State& s = *m_state;
    s.drawShape([&] {
        Rect q = r.standardized();
        cairo_new_path(s.cr);
        cairo_rectangle(s.cr, q.x(), q.y(), q.width(), q.height());
        s.setSource(s.gs().fill);
        s.fillCurrent();
    });
}

void DrawingContext::strokeRect(const Rect& r) {
    State& s = *m_state;
    s.drawShape([&] {
        Rect q = r.standardized();
        cairo_new_path(s.cr);
        cairo_rectangle(s.cr, q.x(), q.y(), q.width(), q.height());
        s.setSource(s.gs().stroke);
        s.strokeCurrent();
    });
}

void DrawingContext::clearRect(const Rect& r) {
    State& s = *m_state;
    s.draw([&] {
        Rect q = r.standardized();
        cairo_new_path(s.cr);
        cairo_rectangle(s.cr, q.x(), q.y(), q.width(), q.height());
        cairo_set_operator(s.cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(s.cr);
    });
}

void DrawingContext::fillEllipse(const Rect& r) {
    fillPath(BezierPath::ovalInRect(r));
}

void DrawingContext::strokeEllipse(const Rect& r) {
    State& s = *m_state;
    s.drawShape([&] {
        cairo_new_path(s.cr);
        appendPathTo(s.cr, BezierPath::ovalInRect(r));
        s.setSource(s.gs().stroke);
        s.strokeCurrent();
    });
}

void DrawingContext::fillPath(const BezierPath& p) {
    State& s = *m_state;
    s.drawShape([&] {
        cairo_new_path(s.cr);
        appendPathTo(s.cr, p);
        cairo_set_fill_rule(s.cr, p.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        s.setSource(s.gs().fill);
        s.fillCurrent();
    });
}

void DrawingContext::strokePath(const BezierPath& p) {
    State& s = *m_state;
    s.drawShape([&] {
        cairo_save(s.cr);
        cairo_new_path(s.cr);
        appendPathTo(s.cr, p);
        // A path that carries its own stroke style (anything but the defaults) strokes with it;
        // otherwise the context's line settings apply.
        if (p.lineWidth != 1.0 || p.lineCapStyle != 0 || p.lineJoinStyle != 0) {
            cairo_set_line_width(s.cr, std::max(0.0, p.lineWidth));
            setLineCap(static_cast<LineCap>(std::clamp(p.lineCapStyle, 0, 2)));
            setLineJoin(static_cast<LineJoin>(std::clamp(p.lineJoinStyle, 0, 2)));
        }
        s.setSource(s.gs().stroke);
        s.strokeCurrent();
        cairo_restore(s.cr);
    });
}

void DrawingContext::clipToRect(const Rect& r) {
    Rect q = r.standardized();
    cairo_new_path(m_state->cr);
    cairo_rectangle(m_state->cr, q.x(), q.y(), q.width(), q.height());
    cairo_clip(m_state->cr);
}

void DrawingContext::clipToPath(const BezierPath& p) {
    cairo_new_path(m_state->cr);
    appendPathTo(m_state->cr, p);
    cairo_set_fill_rule(m_state->cr,
                        p.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_state->cr);
    cairo_set_fill_rule(m_state->cr, CAIRO_FILL_RULE_WINDING);
}

void DrawingContext::clipToMask(const Rect& r, const ImagePtr& mask) {
    State& s = *m_state;
    if (!mask || r.isEmpty()) {
        clipToRect(Rect(0, 0, 0, 0)); // nothing can be drawn through an empty mask
        return;
    }
    // Render the mask into an A8 surface in device pixels so later transforms do not move it.
    cairo_surface_t* target = cairo_get_target(s.cr);
    int dw = 0, dh = 0;
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        dw = cairo_image_surface_get_width(target);
        dh = cairo_image_surface_get_height(target);
    } else {
        dw = static_cast<int>(std::ceil(s.size.width * s.scale));
        dh = static_cast<int>(std::ceil(s.size.height * s.scale));
    }
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(dw, 1), std::max(dh, 1));
    cairo_t* mc = cairo_create(a8);
    cairo_matrix_t ctm;
    cairo_get_matrix(s.cr, &ctm);
    cairo_set_matrix(mc, &ctm);
    Rect q = r.standardized();
    Size up = mask->isSideways() ? Size{double(mask->pixelHeight()), double(mask->pixelWidth())}
                                 : Size{double(mask->pixelWidth()), double(mask->pixelHeight())};
    cairo_translate(mc, q.x(), q.y());
    cairo_scale(mc, q.width() / up.width, q.height() / up.height);
    cairo_matrix_t orient = toCairo(mask->uprightTransform());
    cairo_transform(mc, &orient);
    cairo_surface_t* img = surfaceForImage(mask);
    cairo_set_source_surface(mc, img, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(mc), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(mc), CAIRO_FILTER_GOOD);
    cairo_rectangle(mc, 0, 0, mask->pixelWidth(), mask->pixelHeight());
    cairo_fill(mc);
    cairo_surface_destroy(img);
    if (s.gs().mask) { // intersect with the mask already in force
        cairo_identity_matrix(mc);
        cairo_set_operator(mc, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(mc, s.gs().mask.get(), 0, 0);
        cairo_paint(mc);
    }
    cairo_destroy(mc);
    cairo_surface_flush(a8);
    s.gs().mask = std::shared_ptr<cairo_surface_t>(a8, cairo_surface_destroy);
    // Also clip to the rectangle: outside it the mask has no coverage.
    clipToRect(q);
}

void DrawingContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                                        bool extendBefore, bool extendAfter) {
    State& s = *m_state;
    if (stops.empty()) return;
    s.draw([&] {
        cairo_save(s.cr);
        cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        addStops(pattern, stops, s.gs().alpha);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // Limit to the band between the end lines when the gradient is not extended past them.
        double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
        if ((!extendBefore || !extendAfter) && len > 0) {
            double x0, y0, x1, y1;
            cairo_clip_extents(s.cr, &x0, &y0, &x1, &y1);
            double far = std::hypot(x1 - x0, y1 - y0) + std::hypot(start.x - x0, start.y - y0) +
                         std::hypot(end.x - x0, end.y - y0) + 1;
            double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
            double t0 = extendBefore ? -far : 0, t1 = extendAfter ? len + far : len;
            cairo_new_path(s.cr);
            cairo_move_to(s.cr, start.x + ux * t0 + nx * far, start.y + uy * t0 + ny * far);
            cairo_line_to(s.cr, start.x + ux * t1 + nx * far, start.y + uy * t1 + ny * far);
            cairo_line_to(s.cr, start.x + ux * t1 - nx * far, start.y + uy * t1 - ny * far);
            cairo_line_to(s.cr, start.x + ux * t0 - nx * far, start.y + uy * t0 - ny * far);
            cairo_close_path(s.cr);
            cairo_clip(s.cr);
        }
        cairo_set_source(s.cr, pattern);
        s.paint(s.gs().blend, 1.0);
        cairo_pattern_destroy(pattern);
        cairo_restore(s.cr);
    });
}

void DrawingContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter,
                                        double startRadius, Point endCenter, double endRadius) {
    State& s = *m_state;
    if (stops.empty()) return;
    s.draw([&] {
        cairo_save(s.cr);
        cairo_pattern_t* pattern =
            cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius), endCenter.x,
                                        endCenter.y, std::max(0.0, endRadius));
        addStops(pattern, stops, s.gs().alpha);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        cairo_set_source(s.cr, pattern);
        s.paint(s.gs().blend, 1.0);
        cairo_pattern_destroy(pattern);
        cairo_restore(s.cr);
    });
}

void DrawingContext::drawImage(const ImagePtr& image, const Rect& r) {
    drawImage(image, r, m_state->gs().blend, m_state->gs().alpha);
}

void DrawingContext::drawImage(const ImagePtr& image, const Rect& r, BlendMode mode, double alpha) {
    State& s = *m_state;
    if (!image || r.isEmpty() || alpha <= 0) return;
    s.draw([&] {
        Rect q = r.standardized();
        cairo_save(s.cr);
        cairo_new_path(s.cr);
        cairo_rectangle(s.cr, q.x(), q.y(), q.width(), q.height());
        cairo_clip(s.cr);
        Size up = image->isSideways() ? Size{double(image->pixelHeight()), double(image->pixelWidth())}
                                      : Size{double(image->pixelWidth()), double(image->pixelHeight())};
        cairo_translate(s.cr, q.x(), q.y());
        cairo_scale(s.cr, q.width() / up.width, q.height() / up.height);
        cairo_matrix_t orient = toCairo(image->uprightTransform());
        cairo_transform(s.cr, &orient);
        cairo_surface_t* surface = surfaceForImage(image);
        cairo_set_source_surface(s.cr, surface, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(s.cr);
        // Pad rather than fade to transparent at the image's edges; the clip gives the hard edge.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, toFilter(s.gs().interpolation));
        s.paint(mode, std::clamp(alpha, 0.0, 1.0));
        cairo_surface_destroy(surface);
        cairo_restore(s.cr);
    });
}

ImagePtr DrawingContext::makeImage() const {
    cairo_surface_t* surface = m_state->surface;
    if (!surface) surface = cairo_get_target(m_state->cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    auto pixels = Image::allocatePixels(w, h);
    if (!pixels) return nullptr;
    if (stride == w * 4) {
        std::memcpy(pixels.get(), src, std::size_t(w) * h * 4);
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.get() + std::size_t(y) * w * 4, src + std::size_t(y) * stride,
                        std::size_t(w) * 4);
    }
    return Image::adopt(w, h, std::move(pixels), m_state->scale);
}

std::uint8_t* DrawingContext::pixelData() {
    if (!m_state->surface) return nullptr;
    cairo_surface_flush(m_state->surface);
    cairo_surface_mark_dirty(m_state->surface); // the caller may write through the pointer
    return cairo_image_surface_get_data(m_state->surface);
}

int DrawingContext::pixelWidth() const {
    return m_state->surface ? cairo_image_surface_get_width(m_state->surface)
                            : static_cast<int>(std::ceil(m_state->size.width * m_state->scale));
}
int DrawingContext::pixelHeight() const {
    return m_state->surface ? cairo_image_surface_get_height(m_state->surface)
                            : static_cast<int>(std::ceil(m_state->size.height * m_state->scale));
}
int DrawingContext::bytesPerRow() const {
    return m_state->surface ? cairo_image_surface_get_stride(m_state->surface) : pixelWidth() * 4;
}

void DrawingContext::appendPath(cairo_t* cr, const BezierPath& path) {
    appendPathTo(cr, path);
}

} // namespace platform::graphics
