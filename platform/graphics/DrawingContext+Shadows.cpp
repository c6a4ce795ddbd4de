// Shadows of filled and stroked shapes: the shape's outline measured, its alpha blurred
// (exactly, or coarsely at a reduced size) and the shadow colour painted through it.
#include "platform/graphics/DrawingContextState.h"

#include "platform/graphics/CoarseShadow.h"

#include <climits>
#include <cmath>

namespace platform::graphics {

using namespace drawingdetail;

namespace drawingdetail {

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

} // namespace drawingdetail

namespace {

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

void DrawingContext::State::captureOutline(bool stroke) {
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

// Paints the shadow colour through the blurred shape at the shadow offset.
void DrawingContext::State::maskShadow(const GState& shadowState, cairo_pattern_t* shape) {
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
void DrawingContext::State::maskShadowBands(const GState& shadowState, cairo_pattern_t* shape,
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
void DrawingContext::State::paintShadow(const std::function<void()>& op) {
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
void DrawingContext::State::clipToOutline(const ShadowOutline& outline, double margin) {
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
bool DrawingContext::State::paintCoarseShadow(const GState& shadowState, const std::function<void()>& op,
                                              const ShadowOutline& outline, double sigma, int f,
                                              double slack) {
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
        cairo_image_surface_get_format(low) != CAIRO_FORMAT_A8 || cairo_image_surface_get_width(low) != lw ||
        cairo_image_surface_get_height(low) != lh) {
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
        coarse.segments.push_back({gx0 + (sg.x0 - gx0) / f, gy0 + (sg.y0 - gy0) / f, gx0 + (sg.x1 - gx0) / f,
                                   gy0 + (sg.y1 - gy0) / f, sg.reach / f});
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

} // namespace platform::graphics
