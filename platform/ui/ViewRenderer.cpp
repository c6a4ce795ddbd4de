#include "platform/ui/ViewRenderer.h"

#include "platform/graphics/AlphaBlur.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingActivity.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/BackdropBlur.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace platform::ui {

using graphics::BezierPath;
using graphics::Color;
using graphics::Rect;

// The blurred shadow of a view, kept while the shape and its parameters stay the same.
struct View::ShadowCache {
    Rect area;
    double radius = -1;
    double cornerRadius = -1;
    unsigned corners = 0;
    double scale = 0;
    double blur = -1;
    std::vector<BezierPath::Element> path;
    bool hasPath = false;
    cairo_surface_t* surface = nullptr;
    ~ShadowCache() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// The bitmap of a view's own drawing, at the bounds size and a raster scale. Every kept
// bitmap is listed in one budget so that the least recently shown ones can be dropped when
// the total grows past the cap; the view then draws again the next time it is shown.
struct View::ContentCache {
    explicit ContentCache(View* owner);
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;
    void setSurface(cairo_surface_t* s); // takes ownership; nullptr frees the bitmap
    View* owner;
    cairo_surface_t* surface = nullptr; // nullptr: the view draws nothing
    graphics::Size size;
    Rect region; // for a clipping image view: the image's place, from the bounds' origin
    double scale = 0;
    // A bitmap on the target's pixel grid (`onGrid`): painted at the target's scale
    // (`gridScale`) with the drawing's origin at `fraction` of a pixel from its first pixel,
    // so that it composites as a copy wherever whole pixels move it.
    bool onGrid = false;
    Point gridScale;
    Point fraction;
    cairo_matrix_t lastMatrix{}; // the target mapping it was last composited with
    std::size_t bytes = 0;
    std::uint64_t lastShown = 0;
    std::list<View*>::iterator entry;
};

namespace {

struct BitmapBudget {
    std::mutex mutex;
    std::list<View*> views; // the owners of every content cache, holding a bitmap or not
    std::size_t bytes = 0;
    std::size_t cap = ViewRenderer::kDefaultContentBitmapCap;
    std::uint64_t frame = 1; // counts renders from a root, for least-recently-shown order
};

BitmapBudget& budget() {
    static BitmapBudget* b = new BitmapBudget; // outlives views destroyed at exit
    return *b;
}

struct LayerBudget {
    std::set<View*> withBitmap; // owners of the layers holding a bitmap
    std::size_t bytes = 0;
    std::size_t cap = ViewRenderer::kDefaultLayerBitmapCap;
};

LayerBudget& layerBudget() {
    static LayerBudget* b = new LayerBudget;
    return *b;
}

// Whether this thread paints a frame on screen (moved layers may be resampled).
thread_local bool t_paintingFrame = false;

// Device-pixel rectangles that opaque views painted after the subtree being painted cover
// wholly, on the target being painted: what lies within one of them is not painted.
thread_local std::vector<Rect> t_occluders;

// Empties the occluders while painting onto another target (a kept bitmap, a shadow, a
// mask), whose pixels the window's later views do not cover.
class OccludersSetAside {
public:
    OccludersSetAside() { m_saved.swap(t_occluders); }
    ~OccludersSetAside() { m_saved.swap(t_occluders); }
    OccludersSetAside(const OccludersSetAside&) = delete;
    OccludersSetAside& operator=(const OccludersSetAside&) = delete;

private:
    std::vector<Rect> m_saved;
};

} // namespace

View::ContentCache::ContentCache(View* v) : owner(v) {
    auto& b = budget();
    std::lock_guard lock(b.mutex);
    entry = b.views.insert(b.views.end(), owner);
}

View::ContentCache::~ContentCache() {
    setSurface(nullptr);
    auto& b = budget();
    std::lock_guard lock(b.mutex);
    b.views.erase(entry);
}

// What a subtree's bitmap was painted from: the view's own layer properties and drawing
// (its subviews' changes mark `m_subtreeChanged`) and the mapping to the target's pixels.
struct LayerKey {
    Rect bounds;
    std::optional<Color> background;
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor;
    bool clips = false;
    unsigned corners = 0;
    std::optional<GradientLayer> gradient;
    double scale = 0;
};

// The bitmap of a view's subtree (background, drawing, subviews and border; not its shadow,
// mask or alpha, which are applied when it is composited), in the target's pixels at the
// mapping it was painted with. Also kept for views without a bitmap: how their subtree
// changed between paints, which decides when one is worth making.
struct View::LayerCache {
    explicit LayerCache(View* owner);
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;
    void setSurface(cairo_surface_t* s);
    View* owner;
    LayerKey key;
    bool hasKey = false;
    int unchangedPaints = 0; // paints in a row that found the subtree as it was
    int changedRebuilds = 0; // bitmaps made again in a row because the subtree changed
    cairo_matrix_t lastMatrix{};
    cairo_surface_t* surface = nullptr;
    cairo_matrix_t built{}; // bounds coordinates to target pixels when painted
    int x = 0, y = 0;       // the bitmap's place in target pixels
    std::size_t bytes = 0;
    std::uint64_t lastShown = 0;
};

namespace {

// `s`, every pixel made transparent.
cairo_surface_t* clearedSurface(cairo_surface_t* s) {
    cairo_surface_flush(s);
    std::memset(cairo_image_surface_get_data(s), 0,
                std::size_t(cairo_image_surface_get_stride(s)) *
                    std::size_t(cairo_image_surface_get_height(s)));
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

View::LayerCache::LayerCache(View* v) : owner(v) {}

View::LayerCache::~LayerCache() {
    setSurface(nullptr);
}

void View::LayerCache::setSurface(cairo_surface_t* s) {
    auto& b = layerBudget();
    if (surface) {
        cairo_surface_destroy(surface);
        b.bytes -= bytes;
        b.withBitmap.erase(owner);
    }
    surface = s;
    bytes =
        s ? std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s))
          : 0;
    if (s) {
        b.bytes += bytes;
        b.withBitmap.insert(owner);
    }
}

void View::ContentCache::setSurface(cairo_surface_t* s) {
    if (surface) cairo_surface_destroy(surface);
    surface = s;
    std::size_t now =
        s ? std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s))
          : 0;
    auto& b = budget();
    std::lock_guard lock(b.mutex);
    b.bytes = b.bytes - bytes + now;
    bytes = now;
}

namespace {

void setColor(cairo_t* cr, const Color& c, double alpha = 1) {
    if (c.isPattern()) {
        // A pattern background tiles from the view's bounds origin (the current user space).
        cairo_matrix_t here;
        cairo_get_matrix(cr, &here);
        graphics::DrawingContext::setCairoSource(cr, c, std::clamp(alpha, 0.0, 1.0), here);
        return;
    }
    cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
                          std::clamp(c.blue, 0.0, 1.0), std::clamp(c.alpha * alpha, 0.0, 1.0));
}

cairo_matrix_t toMatrix(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform positionTransform(const View::Presentation& p, graphics::Point anchor) {
    double ax = p.bounds.origin.x + anchor.x * p.bounds.size.width;
    double ay = p.bounds.origin.y + anchor.y * p.bounds.size.height;
    return AffineTransform::translation(-ax, -ay)
        .concat(p.transform)
        .concat(AffineTransform::translation(p.center.x, p.center.y));
}

bool samePath(const std::vector<BezierPath::Element>& a, const std::vector<BezierPath::Element>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].op != b[i].op) return false;
        for (int k = 0; k < 3; ++k)
            if (a[i].p[k] != b[i].p[k]) return false;
    }
    return true;
}

double clampedRadius(const View::Presentation& p) {
    return std::clamp(p.cornerRadius, 0.0, std::min(p.bounds.size.width, p.bounds.size.height) / 2);
}

} // namespace

namespace {

// How many drawings of a view class in a row painted nothing. A class that keeps drawing
// nothing draws first into an empty probe, so a container that only lays out its subviews
// makes, clears and drops no screen-sized bitmap; the bitmap is made when the drawing turns
// out to paint after all. A class whose views sometimes paint and sometimes do not (labels
// with and without text) never reaches the streak and is not drawn twice.
std::unordered_map<std::type_index, int>& emptyDrawStreak() {
    static std::unordered_map<std::type_index, int> byClass;
    return byClass;
}
constexpr int kProbeAfterEmptyDraws = 4;

} // namespace

void ViewRenderer::trimContentBitmaps() {
    auto& bg = budget();
    std::lock_guard lock(bg.mutex);
    if (bg.bytes <= bg.cap) return;
    // Least recently shown first; what the frame being painted shows is kept.
    std::vector<View::ContentCache*> held;
    for (View* v : bg.views)
        if (v->m_contentCache && v->m_contentCache->surface && v->m_contentCache->lastShown < bg.frame)
            held.push_back(v->m_contentCache.get());
    std::sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->lastShown < b->lastShown; });
    for (auto* c : held) {
        if (bg.bytes <= bg.cap) break;
        cairo_surface_destroy(c->surface);
        c->surface = nullptr;
        bg.bytes -= c->bytes;
        c->bytes = 0;
        c->owner->m_contentInvalid = true;
    }
}

std::size_t ViewRenderer::contentBitmapBytes() {
    auto& bg = budget();
    std::lock_guard lock(bg.mutex);
    return bg.bytes;
}

std::size_t ViewRenderer::contentBitmapCap() {
    auto& bg = budget();
    std::lock_guard lock(bg.mutex);
    return bg.cap;
}

void ViewRenderer::setContentBitmapCap(std::size_t bytes) {
    {
        auto& bg = budget();
        std::lock_guard lock(bg.mutex);
        bg.cap = bytes;
    }
    trimContentBitmaps();
}

// Pixels per point of a view's bitmap: the device scale, or for a view shown at half its
// resolution or less (a photo-sized view zoomed out to fit the screen) the device scale
// halved until the bitmap is between one and two times as fine as what the screen shows.
// A bitmap of a 2048-point canvas at the screen scale would hold 64 MB to show 2 MB.
static double rasterScale(cairo_t* cr, double deviceScale) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double shown = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    double scale = deviceScale;
    while (shown > 0 && scale >= 2 * shown && scale > 1.0 / 64)
        scale /= 2;
    return scale;
}

namespace {

// Where a rectangle of bounds coordinates lies on the target's pixels when the target shows
// it unturned and no finer than the device scale: a bitmap painted at that scale, its origin
// the same fraction of a pixel from its first pixel, composites as a copy. A view zoomed in
// past the device scale keeps its bitmap at the device scale instead (at the shown scale its
// bitmap could be many times the screen).
struct GridPlace {
    Point scale;      // target pixels per point
    Point fraction;   // the rectangle's origin from the first pixel's, in pixels
    int x = 0, y = 0; // the first pixel
    int width = 0, height = 0;
};

std::optional<GridPlace> gridPlace(const cairo_matrix_t& m, const Rect& r, double deviceScale) {
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return std::nullopt;
    const double finest = deviceScale * (1 + 1e-9);
    if (m.xx > finest || m.yy > finest) return std::nullopt;
    const double dx = m.xx * r.x() + m.x0, dy = m.yy * r.y() + m.y0;
    if (!(std::abs(dx) < 1e9 && std::abs(dy) < 1e9)) return std::nullopt;
    GridPlace g;
    g.scale = {m.xx, m.yy};
    const double ix = std::floor(dx + 1e-6), iy = std::floor(dy + 1e-6);
    g.fraction = {std::max(0.0, dx - ix), std::max(0.0, dy - iy)};
    const double w = std::ceil(g.fraction.x + r.width() * m.xx - 1e-6),
                 h = std::ceil(g.fraction.y + r.height() * m.yy - 1e-6);
    if (!(w > 0 && h > 0 && w <= 16384 && h <= 16384)) return std::nullopt;
    g.x = int(ix), g.y = int(iy), g.width = int(w), g.height = int(h);
    return g;
}

bool samePlace(Point scale, Point fraction, const GridPlace& g) {
    return scale == g.scale && std::abs(fraction.x - g.fraction.x) < 1e-6 &&
           std::abs(fraction.y - g.fraction.y) < 1e-6;
}

bool sameCairoMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// Composites a bitmap whose pixel (0, 0) lies at `origin` (bounds coordinates) and which
// holds `pixelsPerPoint`; resampled unless it lies on whole pixels at the target's scale.
void compositeBitmap(cairo_t* cr, cairo_surface_t* surface, Point origin, Point pixelsPerPoint,
                     cairo_filter_t filter) {
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, 1 / pixelsPerPoint.x, 1 / pixelsPerPoint.y);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Composites a bitmap painted on the target's grid at its first pixel: a copy.
void compositeOnGrid(cairo_t* cr, cairo_surface_t* surface, const GridPlace& g) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, g.x, g.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

// Shows the view's kept bitmap of `area` (bounds coordinates: the bounds, or where a clipping
// image view's image lies), painting it again with `paint` when it no longer holds. `paint`
// draws in bounds coordinates onto the context it is given and returns whether it drew
// anything; the kept bitmap holds while the view is not marked for display and `keySize`
// and `keyRegion` stay the same. Where the target shows the area unturned and no finer than the device scale,
// the bitmap is kept on the target's pixel grid, so that showing it is a copy rather than a resample. While
// the view moves from one frame to the next between pixels (a scroll, a slide), its bitmap is resampled at
// each new place and painted on the pixels where the move ends; a paint other than a frame's (a snapshot)
// resamples a bitmap fine enough for it.
void ViewRenderer::paintKeptBitmap(cairo_t* cr, View& v, const Rect& area, double deviceScale, Size keySize,
                                   const Rect& keyRegion,
                                   const std::function<bool(cairo_t*, double)>& paint) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const auto grid = gridPlace(m, area, deviceScale);
    const double scale = grid ? std::max(grid->scale.x, grid->scale.y) : rasterScale(cr, deviceScale);
    auto& cache = v.m_contentCache;
    const std::uint64_t frame = budget().frame;
    const bool drawingHolds =
        cache && !v.m_contentInvalid && cache->size == keySize && cache->region == keyRegion;
    const bool firstPaintThisFrame = !cache || cache->lastShown != frame;
    auto resample = [&](cairo_filter_t filter) {
        View::ContentCache& c = *cache;
        if (c.onGrid)
            compositeBitmap(
                cr, c.surface,
                {area.x() - c.fraction.x / c.gridScale.x, area.y() - c.fraction.y / c.gridScale.y},
                c.gridScale, filter);
        else
            compositeBitmap(cr, c.surface, area.origin, {c.scale, c.scale}, filter);
    };
    if (drawingHolds && cache->surface) {
        if (grid && cache->onGrid && samePlace(cache->gridScale, cache->fraction, *grid)) {
            cache->lastShown = frame;
            compositeOnGrid(cr, cache->surface, *grid);
            return;
        }
        const double kept = cache->onGrid ? std::min(cache->gridScale.x, cache->gridScale.y) : cache->scale;
        if (!grid) {
            // Turned, or zoomed in past the device scale: resampled wherever it is painted,
            // from a bitmap as fine as the raster scale asks.
            if (kept >= scale * (1 - 1e-9) && kept < 2 * scale) {
                cache->lastShown = frame;
                resample(CAIRO_FILTER_GOOD);
                return;
            }
        } else if (t_paintingFrame) {
            // A second paint in one frame at another mapping (a shadow drawn from the
            // content) leaves the bitmap to the first.
            const bool moving = !firstPaintThisFrame ||
                                (cache->lastShown + 1 == frame && !sameCairoMatrix(cache->lastMatrix, m));
            if (moving) {
                if (firstPaintThisFrame) {
                    cache->lastMatrix = m;
                    // Painted on its pixels once it stops, with the pixel beside each edge
                    // that the resample spreads into.
                    v.markVisualRect(v.visualRectInWindow().insetBy(-1, -1));
                }
                cache->lastShown = frame;
                resample(CAIRO_FILTER_BILINEAR);
                return;
            }
        } else {
            if (kept >= std::max(grid->scale.x, grid->scale.y) * (1 - 1e-9)) {
                cache->lastShown = frame;
                resample(CAIRO_FILTER_GOOD);
                return;
            }
        }
    } else if (drawingHolds) {
        // A drawing that paints nothing paints nothing at any place or scale.
        cache->lastShown = frame;
        return;
    }

    if (!cache) cache = std::make_shared<View::ContentCache>(&v);
    View::ContentCache& c = *cache;
    int w = 0, h = 0;
    if (grid) {
        w = grid->width, h = grid->height;
    } else {
        w = int(std::ceil(area.width() * scale - 1e-9)), h = int(std::ceil(area.height() * scale - 1e-9));
    }
    // The mapping from bounds coordinates to the bitmap's pixels.
    cairo_matrix_t toBitmap;
    if (grid)
        cairo_matrix_init(&toBitmap, grid->scale.x, 0, 0, grid->scale.y,
                          grid->fraction.x - grid->scale.x * area.x(),
                          grid->fraction.y - grid->scale.y * area.y());
    else
        cairo_matrix_init(&toBitmap, scale, 0, 0, scale, -scale * area.x(), -scale * area.y());
    // A view drawing again at the same size (a canvas shown anew on every frame) draws into
    // its old bitmap, cleared: a new screen-sized bitmap costs its pages' faults and zeroing
    // on every frame.
    cairo_surface_t* spare = nullptr;
    if (c.surface && cairo_image_surface_get_width(c.surface) == w &&
        cairo_image_surface_get_height(c.surface) == h && cairo_surface_get_reference_count(c.surface) == 1)
        spare = cairo_surface_reference(c.surface);
    c.setSurface(nullptr);
    c.onGrid = bool(grid);
    c.gridScale = grid ? grid->scale : Point{};
    c.fraction = grid ? grid->fraction : Point{};
    c.scale = scale;
    c.size = keySize;
    c.region = keyRegion;
    c.lastMatrix = m;
    v.m_contentInvalid = false;
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        int& streak = emptyDrawStreak()[std::type_index(typeid(v))];
        bool drew = true;
        if (streak >= kProbeAfterEmptyDraws) {
            cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
            cairo_t* pc = cairo_create(probe);
            cairo_set_matrix(pc, &toBitmap);
            drew = paint(pc, scale);
            cairo_destroy(pc);
            cairo_surface_destroy(probe);
        }
        if (drew) {
            cairo_surface_t* surface = spare;
            spare = nullptr;
            if (surface) {
                cairo_t* clear = cairo_create(surface);
                cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
                cairo_paint(clear);
                cairo_destroy(clear);
            } else {
                surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            }
            cairo_t* sc = cairo_create(surface);
            cairo_set_matrix(sc, &toBitmap);
            drew = paint(sc, scale);
            cairo_destroy(sc);
            cairo_surface_flush(surface);
            if (drew)
                c.setSurface(surface);
            else
                cairo_surface_destroy(surface);
        }
        streak = drew ? 0 : std::min(streak + 1, kProbeAfterEmptyDraws);
    }
    if (spare) cairo_surface_destroy(spare);
    c.lastShown = frame;
    if (c.surface) {
        trimContentBitmaps();
        if (c.surface) {
            if (grid)
                compositeOnGrid(cr, c.surface, *grid);
            else
                compositeBitmap(cr, c.surface, area.origin, {scale, scale}, CAIRO_FILTER_GOOD);
        }
    }
}

// An image view that clips and places its image without scaling it (the halves of a
// before/after divider) keeps the bitmap of where the image lies rather than of its bounds:
// a change of its size shows more or less of the same bitmap instead of drawing the image
// again.
bool ViewRenderer::paintImageContent(cairo_t* cr, View& v, const Rect& b, double deviceScale) {
    if (typeid(v) != typeid(ImageView)) return false;
    auto& iv = static_cast<ImageView&>(v);
    if (!iv.placesImageUnscaled()) return false;
    auto image = iv.displayedImage();
    if (!image) return false;
    const Rect r = ImageView::rectForContentMode(iv.contentMode, image->size(), b);
    if (r.isEmpty()) return false;
    // Past the largest bitmap: the bounds' bitmap instead.
    if (r.width() * deviceScale > 16384 || r.height() * deviceScale > 16384) return false;
    paintKeptBitmap(cr, v, r, deviceScale, Size{}, r.offsetBy(-b.x(), -b.y()),
                    [&](cairo_t* sc, double scale) {
                        if (auto ctx = graphics::DrawingContext::wrap(sc, r.size, scale))
                            ctx->drawImage(image, r);
                        return true;
                    });
    return true;
}

// The view's own drawing from its backing bitmap, drawn again only when invalid; a view
// whose drawing is a frame presented anew each time (a GPU view's) is drawn straight into
// the target instead: a bitmap of it would be one more copy of every frame.
void ViewRenderer::paintOwnContent(cairo_t* cr, View& v, const Rect& b, double deviceScale) {
    // A plain view has only the empty base drawing: no bitmap to make.
    if (typeid(v) == typeid(View)) return;
    if (v.drawsFrameDirectly()) {
        if (v.m_contentCache) v.m_contentCache.reset();
        v.m_contentInvalid = false;
        cairo_save(cr);
        if (auto ctx = graphics::DrawingContext::wrap(cr, b.size, rasterScale(cr, deviceScale)))
            v.draw(*ctx, b);
        cairo_restore(cr);
        return;
    }
    if (paintImageContent(cr, v, b, deviceScale)) return;
    paintKeptBitmap(cr, v, b, deviceScale, b.size, Rect{}, [&](cairo_t* sc, double scale) {
        {
            auto ctx = graphics::DrawingContext::wrap(sc, b.size, scale);
            if (ctx) v.draw(*ctx, b);
        }
        return graphics::wasDrawnOn(sc);
    });
}

std::size_t ViewRenderer::layerBitmapBytes() {
    return layerBudget().bytes;
}

void ViewRenderer::setLayerBitmapCap(std::size_t bytes) {
    layerBudget().cap = bytes;
    trimLayers(false);
}

// Past the cap, the layers shown least recently go (while painting, not those of the frame
// being painted).
void ViewRenderer::trimLayers(bool keepShown) {
    auto& lb = layerBudget();
    if (lb.bytes <= lb.cap) return;
    std::vector<View::LayerCache*> held;
    for (View* v : lb.withBitmap)
        if (!keepShown || v->m_layerCache->lastShown < budget().frame) held.push_back(v->m_layerCache.get());
    std::sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->lastShown < b->lastShown; });
    for (auto* c : held) {
        if (lb.bytes <= lb.cap) break;
        c->setSurface(nullptr);
    }
}

namespace {

bool sameGradient(const std::optional<GradientLayer>& a, const std::optional<GradientLayer>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->colors == b->colors && a->locations == b->locations && a->startPoint == b->startPoint &&
           a->endPoint == b->endPoint && a->frame == b->frame;
}

bool sameKey(const LayerKey& a, const LayerKey& b) {
    return a.bounds == b.bounds && a.background == b.background && a.cornerRadius == b.cornerRadius &&
           a.borderWidth == b.borderWidth && a.borderColor == b.borderColor && a.clips == b.clips &&
           a.corners == b.corners && a.scale == b.scale && sameGradient(a.gradient, b.gradient);
}

bool sameLinear(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy;
}

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return sameLinear(a, b) && a.x0 == b.x0 && a.y0 == b.y0;
}

bool isWhole(double d) {
    return std::abs(d - std::round(d)) < 1e-6;
}

// Clips to the whole pixels the clip reaches (the target's, without a clip), so that a
// paint starts with a clip that says it is made of whole pixels.
void clipToWholePixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    x1 = std::floor(x1), y1 = std::floor(y1), x2 = std::ceil(x2), y2 = std::ceil(y2);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

// Whether the clip is made of whole pixels. An edge between pixels (a clipping ancestor
// at a fractional place, rounded corners) covers its pixels partly: a bitmap that cuts
// its content along the same edge would have that coverage applied twice.
// Narrows the clip to the device pixels that `r` (in user coordinates) touches, turned or
// not: a clip on whole pixels changes no pixel inside it.
void clipToDevicePixels(cairo_t* cr, const Rect& r) {
    if (r.isNull()) return;
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]),
        y1 = std::max(y1, ys[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

bool clipOnWholePixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr); // the rectangles come in user space: a turned one is not one
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    const bool whole = list->status == CAIRO_STATUS_SUCCESS;
    cairo_rectangle_list_destroy(list);
    cairo_set_matrix(cr, &m);
    return whole;
}

// A subtree can be kept as a bitmap unless something in it paints from what lies beneath
// (a frosted view), changes on its own clock without marking its ancestors (animations,
// content transitions) or is shown through a mask view (a tree of its own).
bool subtreeCanBeKept(const View& v, bool root) {
    if (dynamic_cast<const VisualEffectView*>(&v)) return false;
    auto& engine = AnimationEngine::shared();
    if (!root && (engine.isAnimating(&v) || v.maskView)) return false;
    if (engine.transitionFor(const_cast<View*>(&v))) return false;
    for (auto& child : v.subviews())
        if (!child->isHidden() && !subtreeCanBeKept(*child, false)) return false;
    return true;
}

} // namespace

// Paints the subtree of `v` (what paintContent paints) from its kept bitmap, with `alpha`,
// when it has one that still holds, or makes one when the subtree came out the same as at
// its last paint; false when the subtree is to be painted directly.
bool ViewRenderer::paintFromLayer(cairo_t* cr, View& v, const View::Presentation& p, double scale,
                                  double alpha) {
    if (v.subviews().empty() || !clipOnWholePixels(cr)) {
        v.m_layerCache.reset();
        return false;
    }
    auto& layer = v.m_layerCache;
    if (!layer) layer = std::make_shared<View::LayerCache>(&v);
    View::LayerCache& c = *layer;
    LayerKey key{p.bounds,          p.backgroundColor, p.cornerRadius, p.borderWidth, p.borderColor,
                 v.clipsToBounds(), v.maskedCorners,   v.gradient,     scale};
    cairo_matrix_t now;
    cairo_get_matrix(cr, &now);
    const bool unchanged = c.hasKey && !v.m_subtreeChanged && sameKey(c.key, key);
    const bool moved = !sameMatrix(now, c.lastMatrix);
    c.key = std::move(key);
    c.hasKey = true;
    c.lastMatrix = now;
    v.m_subtreeChanged = false;

    // Composites the bitmap: pixel for pixel when it lies on the pixels it was painted on,
    // else resampled to where the subtree is now.
    auto composite = [&](bool exact) {
        const int w = cairo_image_surface_get_width(c.surface), h = cairo_image_surface_get_height(c.surface);
        cairo_save(cr);
        if (!exact) {
            // Within what the next frame paints again once the subtree stops.
            const Rect area = v.subtreeVisualRect();
            cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
            cairo_clip(cr);
        }
        cairo_identity_matrix(cr);
        if (exact) {
            const double x = c.x + std::round(now.x0 - c.built.x0), y = c.y + std::round(now.y0 - c.built.y0);
            cairo_rectangle(cr, x, y, w, h);
            cairo_clip(cr);
            cairo_set_source_surface(cr, c.surface, x, y);
        } else {
            // Target pixels now -> bounds coordinates -> the bitmap's pixels.
            cairo_matrix_t toBounds = now, toBitmap;
            cairo_matrix_invert(&toBounds);
            cairo_matrix_multiply(&toBitmap, &toBounds, &c.built);
            toBitmap.x0 -= c.x;
            toBitmap.y0 -= c.y;
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(c.surface);
            cairo_pattern_set_matrix(pattern, &toBitmap);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
            cairo_set_source(cr, pattern);
            cairo_pattern_destroy(pattern);
        }
        if (alpha < 1)
            cairo_paint_with_alpha(cr, alpha);
        else
            cairo_paint(cr);
        cairo_restore(cr);
        c.lastShown = budget().frame;
        // Once it stops, the next frame paints it on its pixels again.
        if (!exact) v.markVisualRect(v.visualRectInWindow());
    };

    if (c.surface && unchanged) {
        const bool exact =
            sameLinear(now, c.built) && isWhole(now.x0 - c.built.x0) && isWhole(now.y0 - c.built.y0);
        if (exact || (t_paintingFrame && moved)) {
            composite(exact);
            c.changedRebuilds = 0;
            return true;
        }
        // At rest on other pixels (or a full render): painted again there below.
    }
    c.unchangedPaints = unchanged ? std::min(c.unchangedPaints + 1, 2) : 0;
    if (c.surface && !unchanged && ++c.changedRebuilds >= 2) {
        // Changing on every paint: painted directly until it stays the same again.
        c.setSurface(nullptr);
        c.changedRebuilds = 0;
        return false;
    }
    if (!c.surface && c.unchangedPaints < 1) return false;
    if (!subtreeCanBeKept(v, true)) {
        c.setSurface(nullptr);
        return false;
    }
    // The bitmap covers the subtree's extent on the target's pixels.
    const Rect area = v.subtreeVisualRect();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (Point q : {Point{area.minX(), area.minY()}, Point{area.maxX(), area.minY()},
                    Point{area.maxX(), area.maxY()}, Point{area.minX(), area.maxY()}}) {
        cairo_matrix_transform_point(&now, &q.x, &q.y);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // A pixel more on each side: bitmaps drawn between pixels spill into the next one.
    const double px0 = std::floor(x0) - 1, py0 = std::floor(y0) - 1;
    const double w = std::ceil(x1) + 1 - px0, h = std::ceil(y1) + 1 - py0;
    const double bytes = w * h * 4, most = double(std::min(kMaxLayerBytes, layerBudget().cap));
    if (!(w > 0 && h > 0 && w <= 8192 && h <= 8192 && bytes <= most)) {
        c.setSurface(nullptr);
        return false;
    }
    // A subtree that changed while its extent kept its size (a cell's picture arriving) is
    // painted again into its own bitmap.
    const bool inPlace = c.surface && cairo_image_surface_get_width(c.surface) == int(w) &&
                         cairo_image_surface_get_height(c.surface) == int(h) &&
                         cairo_surface_get_reference_count(c.surface) == 1;
    cairo_surface_t* surface =
        inPlace ? clearedSurface(c.surface) : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    if (!inPlace && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        c.setSurface(nullptr);
        return false;
    }
    cairo_t* lc = cairo_create(surface);
    clipToWholePixels(lc);
    cairo_matrix_t m = now;
    m.x0 -= px0;
    m.y0 -= py0;
    cairo_set_matrix(lc, &m);
    {
        // What the bitmap keeps is drawn on its pixels: a resampled subtree in it would stay
        // blurred after the move that asked for it ends.
        const bool wasFrame = t_paintingFrame;
        t_paintingFrame = false;
        OccludersSetAside occluders;
        paintContent(lc, v, p, scale);
        t_paintingFrame = wasFrame;
    }
    cairo_destroy(lc);
    cairo_surface_flush(surface);
    if (!inPlace) c.setSurface(surface);
    c.built = now;
    c.x = int(px0);
    c.y = int(py0);
    c.lastShown = budget().frame;
    trimLayers();
    composite(true);
    return true;
}

namespace {

// The clip's extent in device pixels.
Rect deviceClipExtent(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr, &m);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// The device-pixel box around `r` (user coordinates of `m`).
Rect deviceBox(const cairo_matrix_t& m, const Rect& r) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (Point q : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.maxY()},
                    Point{r.minX(), r.maxY()}}) {
        cairo_matrix_transform_point(&m, &q.x, &q.y);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The whole device pixels that `r` (user coordinates of `m`, unturned) covers wholly.
Rect wholePixelsInside(const cairo_matrix_t& m, const Rect& r) {
    if (m.xy != 0 || m.yx != 0) return Rect::null();
    const Rect box = deviceBox(m, r);
    if (box.isNull()) return box;
    const double x0 = std::ceil(box.minX() - 1e-6), y0 = std::ceil(box.minY() - 1e-6);
    const double x1 = std::floor(box.maxX() + 1e-6), y1 = std::floor(box.maxY() + 1e-6);
    if (x1 <= x0 || y1 <= y0) return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Where a subview paints every pixel opaque, in device pixels (`parent` maps its superview's
// bounds coordinates): its own plain opaque background, square-cornered, shown at full alpha
// without a mask or a transition; null when it may let anything through.
Rect opaqueArea(const cairo_matrix_t& parent, View& c) {
    if (c.isHidden() || c.maskPath || c.maskView || dynamic_cast<VisualEffectView*>(&c)) return Rect::null();
    const View::Presentation p = c.presentation();
    if (p.alpha < 1 || !p.backgroundColor || p.backgroundColor->alpha < 1 || p.backgroundColor->isPattern())
        return Rect::null();
    if (clampedRadius(p) > 0 && (c.maskedCorners & AllCorners)) return Rect::null();
    if (AnimationEngine::shared().transitionFor(&c)) return Rect::null();
    const cairo_matrix_t t = toMatrix(positionTransform(p, c.anchorPoint()));
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &t, &parent);
    return wholePixelsInside(m, p.bounds);
}

bool occluded(const Rect& deviceArea) {
    for (const Rect& o : t_occluders)
        if (o.contains(deviceArea)) return true;
    return false;
}

} // namespace

// Everything of the layer except its shadow, alpha and mask, in bounds coordinates.
void ViewRenderer::paintContent(cairo_t* cr, View& v, const View::Presentation& p, double scale) {
    const Rect& b = p.bounds;
    double radius = clampedRadius(p);
    // The subviews' opaque areas, within what is painted: what one covers wholly beneath it
    // (earlier subviews, and this view's own background and drawing) is not painted.
    const std::vector<ViewPtr> children(v.subviews());
    std::vector<Rect> opaque;
    bool ownCovered = false;
    cairo_matrix_t here;
    cairo_get_matrix(cr, &here);
    const bool square = radius <= 0 || (v.maskedCorners & AllCorners) == 0;
    if (!children.empty() && (!v.clipsToBounds() || (square && here.xy == 0 && here.yx == 0))) {
        Rect limit = deviceClipExtent(cr);
        if (v.clipsToBounds()) limit = limit.intersection(deviceBox(here, b));
        opaque.reserve(children.size());
        for (const auto& child : children) {
            opaque.push_back(limit.isNull() ? limit : opaqueArea(here, *child).intersection(limit));
            if (!limit.isNull() && opaque.back().contains(limit)) ownCovered = true;
        }
    }
    if (p.backgroundColor && p.backgroundColor->alpha > 0 && !ownCovered) {
        ViewRenderer::appendRoundedRect(cr, b.x(), b.y(), b.width(), b.height(), radius, v.maskedCorners);
        setColor(cr, *p.backgroundColor);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (v.clipsToBounds()) {
        ViewRenderer::appendRoundedRect(cr, b.x(), b.y(), b.width(), b.height(), radius, v.maskedCorners);
        cairo_clip(cr);
    }
    if (v.gradient && v.gradient->colors.size() >= 1 && !ownCovered) {
        const auto& g = *v.gradient;
        Rect gr = g.frame.isEmpty() ? b : g.frame;
        cairo_save(cr);
        if (radius > 0) {
            ViewRenderer::appendRoundedRect(cr, b.x(), b.y(), b.width(), b.height(), radius, v.maskedCorners);
            cairo_clip(cr);
        }
        cairo_pattern_t* pat = cairo_pattern_create_linear(
            gr.x() + g.startPoint.x * gr.width(), gr.y() + g.startPoint.y * gr.height(),
            gr.x() + g.endPoint.x * gr.width(), gr.y() + g.endPoint.y * gr.height());
        for (std::size_t i = 0; i < g.colors.size(); ++i) {
            double loc = i < g.locations.size()
                             ? g.locations[i]
                             : (g.colors.size() == 1 ? 0.0 : double(i) / double(g.colors.size() - 1));
            const Color& c = g.colors[i];
            cairo_pattern_add_color_stop_rgba(pat, loc, c.red, c.green, c.blue, c.alpha);
        }
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, gr.x(), gr.y(), gr.width(), gr.height());
        cairo_set_source(cr, pat);
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
        cairo_restore(cr);
    }
    if (!b.size.isEmpty() && !ownCovered) paintOwnContent(cr, v, b, scale);
    // Culling of subtrees outside the clip or beneath an opaque view happens in renderView.
    // A subview is covered by the opaque areas of the subviews after it: they go on the list
    // once, last subview first, so each subview's occluders are a prefix of that list and
    // the list only shrinks as the subviews are painted in turn.
    const std::size_t inherited = t_occluders.size();
    std::vector<std::size_t> coveringCount(children.size(), 0); // occluders above subview i
    for (std::size_t j = opaque.size(); j-- > 0;) {
        if (j < coveringCount.size()) coveringCount[j] = t_occluders.size() - inherited;
        if (!opaque[j].isEmpty()) t_occluders.push_back(opaque[j]);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        t_occluders.resize(inherited + coveringCount[i]);
        ViewRenderer::renderView(cr, *children[i], scale);
    }
    t_occluders.resize(inherited);
    cairo_restore(cr);
    if (p.borderWidth > 0 && p.borderColor.alpha > 0) {
        double w = p.borderWidth;
        ViewRenderer::appendRoundedRect(cr, b.x() + w / 2, b.y() + w / 2, b.width() - w, b.height() - w,
                                        std::max(0.0, radius - w / 2), v.maskedCorners);
        setColor(cr, p.borderColor);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

void ViewRenderer::paintShadow(cairo_t* cr, View& v, const View::Presentation& p, double scale) {
    const Shadow& s = v.shadow;
    if (s.opacity <= 0 || s.color.alpha <= 0) return;
    const Rect& b = p.bounds;
    double radius = clampedRadius(p);
    bool fullGradient = v.gradient && !v.gradient->colors.empty() && v.gradient->frame.isEmpty();
    bool fromContent = !s.path && !(p.backgroundColor && p.backgroundColor->alpha > 0) &&
                       p.borderWidth <= 0 && !fullGradient;
    Rect shape = s.path ? s.path->bounds() : b;
    if (fromContent) shape = b;
    double blur = std::max(0.0, s.radius);
    double margin = std::ceil(blur * 2) + 1;
    Rect area = shape.insetBy(-margin, -margin).integral();
    int pw = int(std::ceil(area.width() * scale)), ph = int(std::ceil(area.height() * scale));
    if (pw <= 0 || ph <= 0 || pw > 8192 || ph > 8192) return;

    auto& cache = v.m_shadowCache;
    bool cacheable = !fromContent;
    bool hit = cacheable && cache && cache->surface && cache->area == area && cache->radius == radius &&
               cache->corners == v.maskedCorners && cache->scale == scale && cache->blur == blur &&
               cache->hasPath == bool(s.path) && (!s.path || samePath(cache->path, s.path->elements()));
    cairo_surface_t* surface = nullptr;
    if (hit) {
        surface = cache->surface;
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph);
        cairo_t* sc = cairo_create(surface);
        cairo_scale(sc, scale, scale);
        cairo_translate(sc, -area.x(), -area.y());
        cairo_set_source_rgba(sc, 0, 0, 0, 1);
        if (s.path) {
            graphics::DrawingContext::appendPath(sc, *s.path);
            cairo_set_fill_rule(sc, s.path->usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD
                                                                : CAIRO_FILL_RULE_WINDING);
            cairo_fill(sc);
        } else if (!fromContent) {
            ViewRenderer::appendRoundedRect(sc, b.x(), b.y(), b.width(), b.height(), radius, v.maskedCorners);
            cairo_fill(sc);
        } else {
            OccludersSetAside occluders;
            paintContent(sc, v, p, scale);
        }
        cairo_destroy(sc);
        cairo_surface_flush(surface);
        graphics::blurAlphaPlane(cairo_image_surface_get_data(surface), pw, ph,
                                 cairo_image_surface_get_stride(surface), blur / 2 * scale);
        cairo_surface_mark_dirty(surface);
        cairo_surface_set_device_scale(surface, scale, scale);
        if (cacheable) {
            if (!cache) cache = std::make_shared<View::ShadowCache>();
            if (cache->surface) cairo_surface_destroy(cache->surface);
            cache->surface = surface;
            cache->area = area;
            cache->radius = radius;
            cache->corners = v.maskedCorners;
            cache->scale = scale;
            cache->blur = blur;
            cache->hasPath = bool(s.path);
            cache->path = s.path ? s.path->elements() : std::vector<BezierPath::Element>{};
        }
    }
    setColor(cr, s.color, s.opacity);
    cairo_mask_surface(cr, surface, area.x() + s.offset.width, area.y() + s.offset.height);
    if (!cacheable) cairo_surface_destroy(surface);
}

// The whole layer in bounds coordinates: shadow, alpha, mask and transitions included.
void ViewRenderer::paintLayer(cairo_t* cr, View& v, const View::Presentation& p, double scale,
                              bool ignoreAlpha, bool root) {
    auto transition = AnimationEngine::shared().transitionFor(&v);
    double alpha = ignoreAlpha ? 1.0 : p.alpha;
    bool group = alpha < 1 || v.maskView || transition;
    cairo_save(cr);
    if (v.maskPath) {
        graphics::DrawingContext::appendPath(cr, *v.maskPath);
        cairo_set_fill_rule(cr, v.maskPath->usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD
                                                                : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    // A faded plain view showing only its background (a dimming scrim, a faded swatch) needs
    // no offscreen group the size of its clip: the fill takes the alpha itself.
    if (alpha < 1 && !v.maskView && !transition && typeid(v) == typeid(View) && v.subviews().empty() &&
        !(v.shadow.opacity > 0 && v.shadow.color.alpha > 0) &&
        !(p.borderWidth > 0 && p.borderColor.alpha > 0) && !(v.gradient && !v.gradient->colors.empty())) {
        if (p.backgroundColor && p.backgroundColor->alpha > 0) {
            const Rect& b = p.bounds;
            ViewRenderer::appendRoundedRect(cr, b.x(), b.y(), b.width(), b.height(), clampedRadius(p),
                                            v.maskedCorners);
            setColor(cr, *p.backgroundColor, alpha);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }
    // A visual-effect view frosts what lies beneath it before its tint goes on top.
    if (auto* effect = dynamic_cast<VisualEffectView*>(&v); effect && !transition)
        BackdropBlur::paint(cr, p.bounds, BackdropBlur::kMaterialRadius, alpha, &effect->backdropCache());
    // A fading subtree kept as a bitmap takes the alpha as it is composited.
    const bool layerable = !root && !transition;
    bool triedLayer = false;
    if (layerable && alpha < 1 && !v.maskView && !(v.shadow.opacity > 0 && v.shadow.color.alpha > 0)) {
        triedLayer = true;
        if (paintFromLayer(cr, v, p, scale, alpha)) {
            cairo_restore(cr);
            return;
        }
    }
    if (group) {
        // The offscreen group takes the size of the clip; a small faded or masked view in a
        // large repainted area would clear and composite the whole area. Its subtree draws
        // nothing outside its extent, so the group is clipped to the whole device pixels
        // that extent covers, which leaves every pixel as it was.
        if (!transition) clipToDevicePixels(cr, v.subtreeVisualRect());
        cairo_push_group(cr);
    }
    paintShadow(cr, v, p, scale);
    if (transition) {
        const Rect& b = p.bounds;
        double t = std::clamp(transition->progress, 0.0, 1.0);
        unsigned style = transition->style;
        bool flipX =
            style == AnimationOptionTransitionFlipFromLeft || style == AnimationOptionTransitionFlipFromRight;
        bool flipY =
            style == AnimationOptionTransitionFlipFromTop || style == AnimationOptionTransitionFlipFromBottom;
        auto drawBefore = [&](double a) {
            if (!transition->before) return;
            cairo_save(cr);
            cairo_translate(cr, b.x(), b.y());
            cairo_scale(cr, 1 / transition->before->scale(), 1 / transition->before->scale());
            auto* img = const_cast<unsigned char*>(transition->before->data());
            cairo_surface_t* s = cairo_image_surface_create_for_data(
                img, CAIRO_FORMAT_ARGB32, transition->before->pixelWidth(), transition->before->pixelHeight(),
                transition->before->stride());
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint_with_alpha(cr, a);
            cairo_surface_destroy(s);
            cairo_restore(cr);
        };
        if (flipX || flipY) {
            // Half a turn: the old content folds away, then the new one unfolds.
            bool second = t >= 0.5;
            double f = std::abs(std::cos(M_PI * t));
            cairo_save(cr);
            cairo_translate(cr, b.midX(), b.midY());
            cairo_scale(cr, flipX ? std::max(f, 1e-3) : 1, flipY ? std::max(f, 1e-3) : 1);
            cairo_translate(cr, -b.midX(), -b.midY());
            if (second)
                paintContent(cr, v, p, scale);
            else
                drawBefore(1);
            cairo_restore(cr);
        } else {
            drawBefore(1 - t);
            cairo_push_group(cr);
            paintContent(cr, v, p, scale);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, t);
        }
    } else if (!layerable || triedLayer || !paintFromLayer(cr, v, p, scale, 1)) {
        paintContent(cr, v, p, scale);
    }
    if (group) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        if (v.maskView) {
            // The mask view's alpha, drawn in this view's bounds coordinates.
            cairo_push_group(cr);
            ViewRenderer::renderView(cr, *v.maskView, scale);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            if (alpha < 1) cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, mask);
            if (alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
            cairo_pattern_destroy(mask);
        } else {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_pattern_destroy(content);
    }
    cairo_restore(cr);
}

void ViewRenderer::renderView(cairo_t* cr, View& v, double scale) {
    if (v.isHidden()) return;
    View::Presentation p = v.presentation();
    if (p.alpha <= 0.0) return;
    AffineTransform t = positionTransform(p, v.anchorPoint());
    cairo_save(cr);
    cairo_matrix_t m = toMatrix(t);
    cairo_transform(cr, &m);
    // Skip the subtree when none of it reaches the area being painted.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    Rect clip(x1, y1, x2 - x1, y2 - y1);
    Rect extent = v.subtreeVisualRect();
    const Rect shown = clip.intersection(extent);
    if (shown.isEmpty()) {
        cairo_restore(cr);
        return;
    }
    if (!t_occluders.empty()) {
        cairo_matrix_t now;
        cairo_get_matrix(cr, &now);
        if (occluded(deviceBox(now, shown).intersection(deviceClipExtent(cr)))) {
            cairo_restore(cr);
            return;
        }
    }
    paintLayer(cr, v, p, scale, false);
    cairo_restore(cr);
}

void ViewRenderer::renderRoot(cairo_t* cr, View& v, double scale, bool ignoreAlpha, bool frame) {
    ++budget().frame;
    OccludersSetAside occluders;
    const bool wasFrame = t_paintingFrame;
    t_paintingFrame = frame;
    View::Presentation p = v.presentation();
    cairo_save(cr);
    clipToWholePixels(cr);
    paintLayer(cr, v, p, scale, ignoreAlpha, true);
    cairo_restore(cr);
    t_paintingFrame = wasFrame;
}

graphics::ImagePtr ViewRenderer::snapshot(View& v, double scale) {
    if (scale <= 0) scale = DeviceProfile::current().scale;
    Rect b = v.bounds();
    int w = int(std::ceil(b.width() * scale - 1e-9)), h = int(std::ceil(b.height() * scale - 1e-9));
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return nullptr; // past Cairo's limit
    // Painted straight into the image's buffer (cleared to transparent first), not copied.
    auto pixels = graphics::Image::allocatePixels(w, h);
    if (!pixels) return nullptr;
    std::memset(pixels.get(), 0, std::size_t(w) * std::size_t(h) * 4);
    cairo_surface_t* s = cairo_image_surface_create_for_data(pixels.get(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -b.x(), -b.y());
    renderRoot(cr, v, scale, false);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return graphics::Image::adopt(w, h, std::move(pixels), scale);
}

void ViewRenderer::appendRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r,
                                     unsigned corners) {
    if (w <= 0 || h <= 0) return;
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    if (r <= 0 || (corners & AllCorners) == 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    auto rad = [&](unsigned bit) { return (corners & bit) ? r : 0.0; };
    double tl = rad(MinXMinYCorner), tr = rad(MaxXMinYCorner), bl = rad(MinXMaxYCorner),
           br = rad(MaxXMaxYCorner);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + tl, y);
    cairo_line_to(cr, x + w - tr, y);
    if (tr > 0) cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_line_to(cr, x + w, y + h - br);
    if (br > 0) cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_line_to(cr, x + bl, y + h);
    if (bl > 0) cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_line_to(cr, x, y + tl);
    if (tl > 0) cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace platform::ui
