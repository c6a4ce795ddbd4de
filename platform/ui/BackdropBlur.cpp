#include "platform/ui/BackdropBlur.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform::ui {

namespace {

// Three passes of a box blur over one channel of interleaved 8-bit pixels approximate a
// Gaussian of `sigma` pixels; edges repeat the outermost pixel.
void backdropBlurChannel(unsigned char* data, int w, int h, int stride, int channel, double sigma) {
    int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<int> line(std::size_t(std::max(w, h)));
    const int span = 2 * r + 1;
    auto at = [&](int x, int y) -> unsigned char& { return data[std::size_t(y) * stride + x * 4 + channel]; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[std::size_t(x)] = at(x, y);
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::size_t(std::clamp(i, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                at(x, y) = static_cast<unsigned char>((sum + span / 2) / span);
                sum += line[std::size_t(std::min(x + r + 1, w - 1))] - line[std::size_t(std::max(x - r, 0))];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = at(x, y);
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::size_t(std::clamp(i, 0, h - 1))];
            for (int y = 0; y < h; ++y) {
                at(x, y) = static_cast<unsigned char>((sum + span / 2) / span);
                sum += line[std::size_t(std::min(y + r + 1, h - 1))] - line[std::size_t(std::max(y - r, 0))];
            }
        }
    }
}

void widenByBackdrops(const View& window, const View& v, graphics::Rect& dirty) {
    if (v.isHidden() || v.alpha() <= 0) return;
    if (dynamic_cast<const VisualEffectView*>(&v)) {
        graphics::Rect frame = v.convertRectTo(v.bounds(), &window);
        if (!frame.intersection(dirty).isEmpty()) dirty = dirty.unionWith(frame);
        return;
    }
    for (const auto& sub : v.subviews())
        widenByBackdrops(window, *sub, dirty);
}

} // namespace

graphics::Rect BackdropBlur::widenedDirtyRect(const View& window, const graphics::Rect& dirty) {
    if (dirty.isNull() || dirty.isEmpty() || VisualEffectView::liveCount() == 0) return dirty;
    // Until nothing grows: a backdrop that widens the area may reach one visited before it.
    graphics::Rect out = dirty;
    for (;;) {
        const graphics::Rect before = out;
        for (const auto& sub : window.subviews())
            widenByBackdrops(window, *sub, out);
        if (out == before) return out;
    }
}

void BackdropBlur::paint(cairo_t* cr, const graphics::Rect& bounds, double radiusPoints, double alpha) {
    if (!cr || alpha <= 0 || radiusPoints <= 0 || bounds.isEmpty()) return;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const auto format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    cairo_surface_flush(target);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);

    // The bounds in device pixels, limited to the target's pixels and to the clip: outside
    // the clip the target may hold an older, already frosted frame.
    double cx1, cy1, cx2, cy2;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    const graphics::Rect sampled = bounds.intersection(graphics::Rect(cx1, cy1, cx2 - cx1, cy2 - cy1));
    if (sampled.isNull() || sampled.isEmpty()) return;
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    const double xs[] = {sampled.minX(), sampled.maxX()}, ys[] = {sampled.minY(), sampled.maxY()};
    for (double x : xs)
        for (double y : ys) {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            minX = std::min(minX, dx), maxX = std::max(maxX, dx);
            minY = std::min(minY, dy), maxY = std::max(maxY, dy);
        }
    const int x0 = int(std::floor(std::max(minX, -offsetX)));
    const int y0 = int(std::floor(std::max(minY, -offsetY)));
    const int x1 = int(std::ceil(std::min(maxX, cairo_image_surface_get_width(target) - offsetX)));
    const int y1 = int(std::ceil(std::min(maxY, cairo_image_surface_get_height(target) - offsetY)));
    if (x1 <= x0 || y1 <= y0) return;

    double ux = 1, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    const double sigmaDevice = radiusPoints / 2 * std::hypot(ux, uy);
    // Blurred at a reduced size: the result is as soft and the work a small fraction. The
    // reduction averages whole blocks of k x k pixels, one pass over the area.
    const int k = std::max(1, int(sigmaDevice / 3));
    const int w = x1 - x0, h = y1 - y0;
    const int sw = (w + k - 1) / k, sh = (h + k - 1) / k;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    if (cairo_surface_status(small) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(small);
        return;
    }
    const unsigned char* src = cairo_image_surface_get_data(target);
    const int srcStride = cairo_image_surface_get_stride(target);
    unsigned char* data = cairo_image_surface_get_data(small);
    const int stride = cairo_image_surface_get_stride(small);
    const int px0 = x0 + int(std::lround(offsetX)), py0 = y0 + int(std::lround(offsetY));
    if (px0 < 0 || py0 < 0 || px0 + w > cairo_image_surface_get_width(target) ||
        py0 + h > cairo_image_surface_get_height(target)) {
        cairo_surface_destroy(small);
        return;
    }
    std::vector<unsigned> sums(std::size_t(sw) * 4);
    for (int sy = 0; sy < sh; ++sy) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int rowEnd = std::min(h, (sy + 1) * k);
        for (int y = sy * k; y < rowEnd; ++y) {
            const unsigned char* row = src + std::size_t(py0 + y) * srcStride + std::size_t(px0) * 4;
            for (int x = 0; x < w; ++x) {
                unsigned* sum = &sums[std::size_t(x / k) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += row[x * 4 + c];
            }
        }
        unsigned char* out = data + std::size_t(sy) * stride;
        const int rows = rowEnd - sy * k;
        for (int sx = 0; sx < sw; ++sx) {
            const unsigned count = unsigned(rows * (std::min(w, (sx + 1) * k) - sx * k));
            for (int c = 0; c < 4; ++c)
                out[sx * 4 + c] =
                    static_cast<unsigned char>((sums[std::size_t(sx) * 4 + c] + count / 2) / count);
        }
    }
    for (int c = 0; c < 4; ++c)
        backdropBlurChannel(data, sw, sh, stride, c, sigmaDevice / k);
    cairo_surface_mark_dirty(small);

    cairo_save(cr);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(small);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / k, 1.0 / k);
    cairo_matrix_translate(&m, -x0, -y0);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(small);
}

} // namespace platform::ui
