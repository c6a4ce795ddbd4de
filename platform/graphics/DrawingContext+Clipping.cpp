// Clipping (to rectangles, paths and image masks) and gradients drawn through the clip.
#include "platform/graphics/DrawingContextState.h"

#include <cmath>

namespace platform::graphics {

using namespace drawingdetail;

// Clips to a rectangle given in device pixels, leaving the CTM untouched.
void DrawingContext::State::clipToDeviceRect(double x0, double y0, double x1, double y1) {
    // The corners are converted one by one because under a rotated or skewed CTM a device
    // rectangle is no longer a rectangle in user space, so cairo_rectangle could not describe it.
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
    // The new clip is intersected with the one in force, so callers wrap this in cairo_save and
    // cairo_restore when the narrowing must be temporary.
    cairo_clip(cr);
}

// The current clip's extents in device pixels, within the surface drawn on.
bool DrawingContext::State::deviceClipExtents(int& x0, int& y0, int& x1, int& y1) {
    double cx0, cy0, cx1, cy1;
    // Cairo reports clip extents in user space; under the identity matrix those are device units,
    // and the restore puts the CTM back.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    // Rounding goes outwards so that partly covered pixels count: extents of 2.3 to 7.6 become 2
    // to 8.
    x0 = int(std::floor(shadowClampCoordinate(cx0)));
    y0 = int(std::floor(shadowClampCoordinate(cy0)));
    x1 = int(std::ceil(shadowClampCoordinate(cx1)));
    y1 = int(std::ceil(shadowClampCoordinate(cy1)));
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        // A group's surface holds only part of the device area and records where in its device
        // offset. With an offset of -40 and a width of 100 its pixels are device columns 40 to
        // 140, and the extents are limited to those.
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        x0 = std::max(x0, int(std::lround(-ox)));
        y0 = std::max(y0, int(std::lround(-oy)));
        x1 = std::min(x1, int(std::lround(-ox)) + cairo_image_surface_get_width(target));
        y1 = std::min(y1, int(std::lround(-oy)) + cairo_image_surface_get_height(target));
    }
    // False for an empty clip or one wholly off the surface; the four values then describe no
    // pixels.
    return x0 < x1 && y0 < y1;
}

// Like every Cairo clip this can only shrink the drawable area, and only restoreState widens it
// again. A rectangle without area shuts out all drawing, which clipToMask uses.
void DrawingContext::clipToRect(const Rect& r) {
    Rect q = r.standardized();
    cairo_new_path(m_state->cr);
    cairo_rectangle(m_state->cr, q.x(), q.y(), q.width(), q.height());
    cairo_clip(m_state->cr);
}

void DrawingContext::clipToPath(const BezierPath& p) {
    cairo_new_path(m_state->cr);
    appendPathTo(m_state->cr, p);
    // cairo_clip reads the fill rule, so it is set first; it is put back to winding afterwards
    // because the rule stays in the Cairo state.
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
    // The plane spans the whole target from pixel (0, 0), because draw() lays the mask over the
    // destination under the identity matrix.
    int dw = 0, dh = 0;
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        dw = cairo_image_surface_get_width(target);
        dh = cairo_image_surface_get_height(target);
    } else {
        dw = static_cast<int>(std::ceil(s.size.width * s.scale));
        dh = static_cast<int>(std::ceil(s.size.height * s.scale));
    }
    // An A8 surface keeps coverage only, so just the mask image's alpha counts and its colours
    // have no effect.
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(dw, 1), std::max(dh, 1));
    cairo_t* mc = cairo_create(a8);
    cairo_matrix_t ctm;
    cairo_get_matrix(s.cr, &ctm);
    // With the CTM copied, the mask lands on the pixels that `r` covers on the real target.
    cairo_set_matrix(mc, &ctm);
    Rect q = r.standardized();
    // The upright size has its sides swapped for a sideways image: 40 by 20 stored pixels stand 20
    // by 40, so the scales below are q.width() / 20 and q.height() / 40.
    Size up = mask->isSideways() ? Size{double(mask->pixelHeight()), double(mask->pixelWidth())}
                                 : Size{double(mask->pixelWidth()), double(mask->pixelHeight())};
    cairo_translate(mc, q.x(), q.y());
    cairo_scale(mc, q.width() / up.width, q.height() / up.height);
    // Added last, this matrix acts first on the coordinates: stored pixels are turned upright,
    // then scaled, then moved to the rectangle.
    cairo_matrix_t orient = toCairo(mask->uprightTransform());
    cairo_transform(mc, &orient);
    cairo_surface_t* img = surfaceForImage(mask);
    cairo_set_source_surface(mc, img, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(mc), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(mc), CAIRO_FILTER_GOOD);
    cairo_rectangle(mc, 0, 0, mask->pixelWidth(), mask->pixelHeight());
    cairo_fill(mc);
    cairo_surface_destroy(img);
    // DEST_IN multiplies the new coverage by the old, so 0.5 under 0.5 leaves 0.25. The old
    // surface is only read, since saved states may still hold it.
    if (s.gs().mask) { // intersect with the mask already in force
        cairo_identity_matrix(mc);
        cairo_set_operator(mc, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(mc, s.gs().mask.get(), 0, 0);
        cairo_paint(mc);
    }
    cairo_destroy(mc);
    cairo_surface_flush(a8);
    // States copied by saveState share this surface through the pointer, and it is destroyed with
    // the last holder.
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
        // Coinciding end points give no direction to build a band from, so no band is clipped
        // then.
        if ((!extendBefore || !extendAfter) && len > 0) {
            double x0, y0, x1, y1;
            cairo_clip_extents(s.cr, &x0, &y0, &x1, &y1);
            // A length, in user units, that surely reaches past the clip from either end point:
            // the clip's diagonal plus the distances of both points from its corner, plus one.
            double far = std::hypot(x1 - x0, y1 - y0) + std::hypot(start.x - x0, start.y - y0) +
                         std::hypot(end.x - x0, end.y - y0) + 1;
            // (ux, uy) runs along the gradient and (nx, ny) across it, both of length one.
            double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
            // From (0, 0) to (10, 0) with only extendAfter set, t0 is 0 and t1 is 10 + far, so the
            // band starts sharply at x = 0 and runs on past the clip to the right.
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
        // The state's alpha was handed to addStops, so painting with it again would apply it
        // twice.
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
        // Unlike the linear gradient, nothing is painted beyond the two circles, as there is no
        // extension to ask for.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        cairo_set_source(s.cr, pattern);
        s.paint(s.gs().blend, 1.0);
        cairo_pattern_destroy(pattern);
        cairo_restore(s.cr);
    });
}

} // namespace platform::graphics
