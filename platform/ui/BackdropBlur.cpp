#include "platform/ui/BackdropBlur.h"

#include "platform/graphics/AlphaBlur.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

// The k × k block averages of a w × h area of ARGB32 pixels (rows `srcStride` apart) into
// a (w / k) × (h / k) surface (rounded up: edge blocks average the pixels they hold).
void backdropReduce(const unsigned char* src, int srcStride, int w, int h, int k, unsigned char* out,
                    int outStride) {
    const int sw = (w + k - 1) / k, sh = (h + k - 1) / k;
    // The k rows of a block summed column by column first (a plain run over the bytes, which
    // the compiler vectorises), then each block's k columns.
    std::vector<unsigned> columns(std::size_t(w) * 4);
    for (int sy = 0; sy < sh; ++sy) {
        std::fill(columns.begin(), columns.end(), 0u);
        const int rowEnd = std::min(h, (sy + 1) * k);
        for (int y = sy * k; y < rowEnd; ++y) {
            const unsigned char* row = src + std::size_t(y) * srcStride;
            unsigned* acc = columns.data();
            for (std::size_t i = 0, n = std::size_t(w) * 4; i < n; ++i)
                acc[i] += row[i];
        }
        unsigned char* line = out + std::size_t(sy) * outStride;
        const int rows = rowEnd - sy * k;
        for (int sx = 0; sx < sw; ++sx) {
            const int x0 = sx * k, x1 = std::min(w, x0 + k);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[c] += columns[std::size_t(x) * 4 + c];
            const unsigned count = unsigned(rows * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                line[sx * 4 + c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
    }
}

// Makes `kept` a copy of the w × h area at `src`, copying only the rows that differ; true
// when it already was one.
bool backdropKeepSource(std::vector<unsigned char>& kept, const unsigned char* src, int srcStride, int w,
                        int h) {
    const std::size_t rowBytes = std::size_t(w) * 4;
    bool same = kept.size() == rowBytes * std::size_t(h);
    if (!same) kept.resize(rowBytes * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        unsigned char* row = kept.data() + rowBytes * std::size_t(y);
        const unsigned char* from = src + std::size_t(y) * srcStride;
        if (same && std::memcmp(row, from, rowBytes) == 0) continue;
        std::memcpy(row, from, rowBytes);
        same = false;
    }
    return same;
}

// An ARGB32 surface of w × h: `reuse` when it has that size (else it is destroyed), or a new
// one; nullptr when none can be made.
cairo_surface_t* backdropSurface(cairo_surface_t*& reuse, int w, int h) {
    if (reuse && cairo_image_surface_get_width(reuse) == w && cairo_image_surface_get_height(reuse) == h)
        return std::exchange(reuse, nullptr);
    if (reuse) cairo_surface_destroy(std::exchange(reuse, nullptr));
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(made) == CAIRO_STATUS_SUCCESS) return made;
    cairo_surface_destroy(made);
    return nullptr;
}

// A pattern of the reduced blur `small` that draws it k times larger with its top left at
// device (x0, y0), smoothly.
cairo_pattern_t* backdropUpscaled(cairo_surface_t* small, int k, int x0, int y0) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(small);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / k, 1.0 / k);
    cairo_matrix_translate(&m, -x0, -y0);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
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

void BackdropBlur::paint(cairo_t* cr, const graphics::Rect& bounds, double radiusPoints, double alpha,
                         Cache* cache) {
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
    const int px0 = x0 + int(std::lround(offsetX)), py0 = y0 + int(std::lround(offsetY));
    if (px0 < 0 || py0 < 0 || px0 + w > cairo_image_surface_get_width(target) ||
        py0 + h > cairo_image_surface_get_height(target))
        return;
    const int srcStride = cairo_image_surface_get_stride(target);
    const unsigned char* src =
        cairo_image_surface_get_data(target) + std::size_t(py0) * srcStride + std::size_t(px0) * 4;

    // With a cache, pixels beneath equal to those sampled last time reuse the blur made
    // then (comparing costs less than reducing and blurring). Seen unchanged, the blur is
    // scaled back up to the sampled size once, and from then on painted by a plain copy.
    const Cache::Key key{x0, y0, w, h, k, sigmaDevice};
    const bool sameSource = cache && backdropKeepSource(cache->m_source, src, srcStride, w, h);
    cairo_pattern_t* source = nullptr;
    if (sameSource && cache->m_small && cache->m_key == key) {
        if (!cache->m_blurredCurrent) {
            if (cairo_surface_t* blurred = backdropSurface(cache->m_blurred, w, h)) {
                cairo_t* up = cairo_create(blurred);
                cairo_pattern_t* upscaled = backdropUpscaled(cache->m_small, k, 0, 0);
                cairo_set_source(up, upscaled);
                cairo_set_operator(up, CAIRO_OPERATOR_SOURCE);
                cairo_paint(up);
                cairo_pattern_destroy(upscaled);
                cairo_destroy(up);
                cairo_surface_flush(blurred);
                cache->m_blurred = blurred;
                cache->m_blurredCurrent = true;
            }
        }
        if (cache->m_blurredCurrent) {
            source = cairo_pattern_create_for_surface(cache->m_blurred);
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, -x0, -y0);
            cairo_pattern_set_matrix(source, &m);
        } else {
            source = backdropUpscaled(cache->m_small, k, x0, y0);
        }
    } else {
        const int sw = (w + k - 1) / k, sh = (h + k - 1) / k;
        cairo_surface_t* none = nullptr;
        cairo_surface_t* small = backdropSurface(cache ? cache->m_small : none, sw, sh);
        if (!small) return;
        unsigned char* data = cairo_image_surface_get_data(small);
        const int stride = cairo_image_surface_get_stride(small);
        backdropReduce(src, srcStride, w, h, k, data, stride);
        graphics::blurPlane(data, sw, sh, stride, sigmaDevice / k, {4, true});
        cairo_surface_mark_dirty(small);
        source = backdropUpscaled(small, k, x0, y0);
        if (cache) {
            cache->m_small = small;
            cache->m_key = key;
            cache->m_blurredCurrent = false;
        } else {
            cairo_surface_destroy(small); // the pattern holds it
        }
    }

    cairo_save(cr);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_set_source(cr, source);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(source);
}

BackdropBlur::Cache::~Cache() {
    clear();
}

void BackdropBlur::Cache::clear() {
    if (m_blurred) cairo_surface_destroy(m_blurred);
    if (m_small) cairo_surface_destroy(m_small);
    m_blurred = m_small = nullptr;
    m_blurredCurrent = false;
    m_source.clear();
    m_source.shrink_to_fit();
    m_key = {};
}

} // namespace platform::ui
