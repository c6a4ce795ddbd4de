/*
 * Draws shapes, images and custom Cairo content, either into an image surface the context creates
 * or onto a Cairo context lent by a caller. Settings live in two places, the Cairo context
 * (transform, clip, line style) and a stack of graphics states (colours, alpha, blend mode,
 * shadow, mask), so saving and restoring must move both in step. Painting goes through
 * State::draw, which marks the Cairo context as drawn on and applies the mask in force. Shape
 * operations end in fillCurrent or strokeCurrent, which either paint the path or, while a shadow
 * is being measured, only record its outline.
 */
#include "platform/graphics/DrawingActivity.h"
#include "platform/graphics/DrawingContextState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::graphics {

using namespace drawingdetail;

namespace {

// Cairo calls this when the surface goes away; deleting the heap-held pointer gives up that
// surface's hold on the image.
void releaseImage(void* data) {
    delete static_cast<ImagePtr*>(data);
}
// Cairo compares user data keys by address, so the contents do not matter.
const cairo_user_data_key_t kImageKey{};

} // namespace

// Wraps the image's own pixels without copying them, so the surface may only serve as a source.
// The caller owns the returned reference and must destroy it.
cairo_surface_t* DrawingContext::surfaceForImage(const ImagePtr& image) {
    auto* surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(image->data()), CAIRO_FORMAT_ARGB32,
                                            image->pixelWidth(), image->pixelHeight(), image->stride());
    // Patterns made from the surface can outlive the caller's ImagePtr, so the surface carries a
    // pointer of its own to keep the pixels alive.
    cairo_surface_set_user_data(surface, &kImageKey, new ImagePtr(image), releaseImage);
    return surface;
}

// Runs a drawing operation, honouring a mask clip: the operation draws into a group that
// starts as a copy of the destination, and the group replaces the destination through the mask.
void DrawingContext::State::draw(const std::function<void()>& op) {
    markDrawnOn(cr);
    if (!gs().mask) {
        op();
        return;
    }
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_push_group(cr);
    cairo_save(cr);
    // The copy has to match pixel for pixel, so the transform is dropped, and SOURCE carries over
    // transparent pixels as they are instead of blending them.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, target, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    op();
    // Popping also brings back the state from before the push. A source stays fixed to the
    // transform in force when it was set, so the identity matrix below places the mask without
    // moving the group.
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); // with a mask: lerp(destination, group, mask)
    // Where the mask is 0.25, a quarter of the result comes from the group and three quarters from
    // the old destination; where it is 0, the destination is untouched.
    cairo_mask_surface(cr, gs().mask.get(), 0, 0);
    cairo_restore(cr);
}

// Fills the current path with the current source and blend mode.
void DrawingContext::State::fillCurrent() {
    // paintShadow runs the shape's operation once with `measuring` set. The outline is recorded in
    // place of painting, and the path is dropped by hand, as cairo_fill would have done and
    // cairo_restore does not.
    if (measuring) {
        captureOutline(false);
        cairo_new_path(cr);
        return;
    }
    BlendMode mode = gs().blend;
    cairo_set_operator(cr, toOperator(mode));
    // An unbounded operator also changes pixels where the shape has no coverage. Turning the path
    // into a clip and painting through it keeps the effect inside the shape; cairo_clip follows
    // the same fill rule as cairo_fill.
    if (isUnbounded(mode)) {
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        cairo_fill(cr);
    }
}

void DrawingContext::State::strokeCurrent() {
    // As in fillCurrent, but the outline also takes in the line width, caps and joins, so these
    // must be set before the call.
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
void DrawingContext::State::paint(BlendMode mode, double alpha) {
    cairo_set_operator(cr, toOperator(mode));
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
}

std::unique_ptr<DrawingContext> DrawingContext::createImageContext(Size size, bool opaque, double scale) {
    // Written as a negated comparison so that NaN is caught as well as zero and negative values;
    // the size test below does the same.
    if (!(scale > 0)) scale = 1.0;
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // The small subtraction absorbs floating-point error: 100 * 1.1 comes out slightly above 110
    // and would otherwise be rounded up to 111 pixels.
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    // Cairo's image surfaces go no further than 32767 pixels a side; checking first also keeps the
    // casts to int in range.
    if (pw > 32767 || ph > 32767) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
    // Cairo reports failure through an error surface, never a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::unique_ptr<DrawingContext> ctx(new DrawingContext());
    ctx->m_state = std::make_unique<State>();
    State& s = *ctx->m_state;
    // A set `surface` is what tells an image context from a wrapped one in the destructor and the
    // pixel accessors.
    s.surface = surface;
    s.cr = cairo_create(surface);
    s.size = size;
    s.scale = scale;
    // A new ARGB32 surface starts out fully transparent, so an opaque context is first filled with
    // solid black.
    if (opaque) {
        cairo_set_source_rgb(s.cr, 0, 0, 0);
        cairo_paint(s.cr);
    }
    cairo_scale(s.cr, scale, scale);
    // Taken after the scaling, so that currentTransform starts at the identity and does not show
    // the pixel scale.
    cairo_get_matrix(s.cr, &s.base);
    return ctx;
}

std::unique_ptr<DrawingContext> DrawingContext::wrap(cairo_t* cr, Size size, double scale) {
    if (!cr) return nullptr;
    std::unique_ptr<DrawingContext> ctx(new DrawingContext());
    ctx->m_state = std::make_unique<State>();
    State& s = *ctx->m_state;
    // The reference keeps the caller's Cairo context alive for as long as this one uses it;
    // `surface` stays unset.
    s.cr = cairo_reference(cr);
    s.size = size;
    s.scale = scale > 0 ? scale : 1.0;
    // Whatever transform the caller had set becomes the base, so currentTransform reports only
    // what is added through this context.
    cairo_get_matrix(cr, &s.base);
    cairo_save(cr); // restored on destruction so the caller's state is left as it was
    return ctx;
}

DrawingContext::~DrawingContext() {
    if (m_state && !m_state->surface && m_state->cr) {
        // Entry 0 of the stack has no cairo_save from saveState, so the loop starts at 1 and
        // undoes saves left open; the restore after it matches the one in wrap. With three entries
        // Cairo is restored three times in all.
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
    // Whoever draws on Cairo directly may change pixels.
    markDrawnOn(m_state->cr);
    return m_state->cr;
}

namespace {
const cairo_user_data_key_t kDrawnKey{};
}

void markDrawnOn(cairo_t* cr) {
    // The mark sits on the Cairo context itself, so DrawingContexts wrapped around the same one
    // share it, and saving or restoring state does not affect it. The stored value only has to be
    // non-null, and it needs no release function.
    if (cr && !cairo_get_user_data(cr, &kDrawnKey)) cairo_set_user_data(cr, &kDrawnKey, cr, nullptr);
}

bool wasDrawnOn(cairo_t* cr) {
    return cr && cairo_get_user_data(cr, &kDrawnKey);
}

void DrawingContext::saveState() {
    cairo_save(m_state->cr);
    // The new top is a copy of the current state, so changes made from here on leave the saved
    // entry below it intact.
    m_state->stack.push_back(m_state->gs());
}

void DrawingContext::restoreState() {
    // Going below the first entry would also undo the cairo_save made in wrap and expose the
    // caller's own state too early.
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
    // A zero determinant means a matrix without an inverse, which Cairo answers with a lasting
    // error; the call is ignored, as in scaleBy.
    if (t.a * t.d - t.b * t.c == 0) return;
    cairo_matrix_t m = toCairo(t);
    cairo_transform(m_state->cr, &m);
}

AffineTransform DrawingContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_state->cr, &m);
    // Removes the base from the CTM. At scale 2, translate(10, 0) leaves a device offset of 20 in
    // the CTM, and undoing the base gives back 10.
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

// Sets a plain colour directly; a pattern colour becomes a repeating tile tied to `base`. The
// source depends on the CTM of the moment, so it has to be set again after the transform changes.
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
        // The pixels are premultiplied, so all four channels take the same factor: at 0.5, alpha
        // 200 with red 100 becomes 100 and 50. The original image is not altered.
        for (auto& v : px)
            v = static_cast<std::uint8_t>(std::lround(v * a));
        image = Image::create(image->pixelWidth(), image->pixelHeight(), std::move(px), image->scale());
    }
    cairo_surface_t* surface = surfaceForImage(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // The pattern holds its own reference, and through the surface's user data the image too,
    // until Cairo lets go of the source.
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Pattern space is the tile's pixels, anchored at the context's origin whatever the
    // current transform is, so glyphs drawn one by one under their own rotation still show
    // one continuous texture.
    cairo_matrix_t ctm, baseInverse = base, toPattern;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_invert(&baseInverse);
    // A pattern matrix leads from user space to pattern space, and cairo_matrix_multiply applies
    // its first operand first: CTM to device, inverse base back to the context's starting space,
    // then tile scale to pixels. With base and tile scale both 2 and a further scaleBy(3, 3), user
    // x = 5 goes to 30, 15 and then tile pixel 30.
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
    // The operator is set here, but the alpha is only handed over, so `op` has to work it into its
    // own source. State changes made by `op` are undone afterwards, except for the current path,
    // which Cairo does not save.
    s.draw([&] {
        cairo_save(s.cr);
        cairo_set_operator(s.cr, toOperator(s.gs().blend));
        op(s.cr, s.gs().alpha);
        cairo_restore(s.cr);
    });
}

// maskShadow translates by the offset under the CTM, so the offset turns and scales with it. The
// blur follows only the context's scale: paintShadow uses a sigma of blur / 2 * scale, so a blur
// of 6 at scale 2 gives 6 device pixels.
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
    // The operation builds its path and source afresh on each run, because casting a shadow runs
    // it more than once and every run uses up the path.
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
    // Uses draw and not drawShape, so clearing casts no shadow, and the state's blend mode is
    // ignored. Under a mask the clearing takes effect only as far as the mask's coverage.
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
        // Set either way on each call, so a rule left behind by an earlier path cannot carry over
        // to this one.
        cairo_set_fill_rule(s.cr, p.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        s.setSource(s.gs().fill);
        s.fillCurrent();
    });
}

void DrawingContext::strokePath(const BezierPath& p) {
    State& s = *m_state;
    s.drawShape([&] {
        // Keeps the path's own line style from leaking into the context, since the setters below
        // write to the same Cairo state.
        cairo_save(s.cr);
        cairo_new_path(s.cr);
        appendPathTo(s.cr, p);
        // A path that carries its own stroke style (anything but the defaults) strokes with it;
        // otherwise the context's line settings apply.
        if (p.lineWidth != 1.0 || p.lineCapStyle != 0 || p.lineJoinStyle != 0) {
            // One setting that differs from the defaults brings in all three: a path with only
            // lineWidth 3 also strokes with its own cap and join. The dash still comes from the
            // context.
            cairo_set_line_width(s.cr, std::max(0.0, p.lineWidth));
            setLineCap(static_cast<LineCap>(std::clamp(p.lineCapStyle, 0, 2)));
            setLineJoin(static_cast<LineJoin>(std::clamp(p.lineJoinStyle, 0, 2)));
        }
        s.setSource(s.gs().stroke);
        s.strokeCurrent();
        cairo_restore(s.cr);
    });
}

void DrawingContext::drawImage(const ImagePtr& image, const Rect& r) {
    drawImage(image, r, m_state->gs().blend, m_state->gs().alpha);
}

void DrawingContext::drawImage(const ImagePtr& image, const Rect& r, BlendMode mode, double alpha) {
    State& s = *m_state;
    // Returning before draw leaves the context unmarked, so an image that cannot show does not
    // count as drawing.
    if (!image || r.isEmpty() || alpha <= 0) return;
    s.draw([&] {
        Rect q = r.standardized();
        cairo_save(s.cr);
        cairo_new_path(s.cr);
        cairo_rectangle(s.cr, q.x(), q.y(), q.width(), q.height());
        // The paint below covers the whole clip, so this is what holds the image, and any
        // unbounded blend mode, within the rectangle.
        cairo_clip(s.cr);
        Size up = image->isSideways() ? Size{double(image->pixelHeight()), double(image->pixelWidth())}
                                      : Size{double(image->pixelWidth()), double(image->pixelHeight())};
        cairo_translate(s.cr, q.x(), q.y());
        // The same mapping as in clipToMask: stored pixels are turned upright, then stretched to
        // fill the rectangle.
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
    // A wrapped context is read from its target, which must be an ARGB32 image surface; for other
    // kinds the result is null.
    if (!surface) surface = cairo_get_target(m_state->cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    // Pending drawing has to reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    auto pixels = Image::allocatePixels(w, h);
    if (!pixels) return nullptr;
    // Rows without padding are copied in one go. Otherwise each row is copied alone: at width 3
    // and stride 16, 12 bytes are taken and 4 skipped. Being a copy, the image does not change
    // with later drawing.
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
    // A wrapped context owns no pixels, so callers must be ready for null.
    if (!m_state->surface) return nullptr;
    cairo_surface_flush(m_state->surface);
    cairo_surface_mark_dirty(m_state->surface); // the caller may write through the pointer
    return cairo_image_surface_get_data(m_state->surface);
}

int DrawingContext::pixelWidth() const {
    // Without a surface of its own the context works the width out from its size: 10.5 units at
    // scale 2 make 21 pixels.
    return m_state->surface ? cairo_image_surface_get_width(m_state->surface)
                            : static_cast<int>(std::ceil(m_state->size.width * m_state->scale));
}
int DrawingContext::pixelHeight() const {
    return m_state->surface ? cairo_image_surface_get_height(m_state->surface)
                            : static_cast<int>(std::ceil(m_state->size.height * m_state->scale));
}
int DrawingContext::bytesPerRow() const {
    // For a wrapped context this is the length of a tightly packed row of 4-byte pixels, not the
    // stride of the surface behind it.
    return m_state->surface ? cairo_image_surface_get_stride(m_state->surface) : pixelWidth() * 4;
}

void DrawingContext::appendPath(cairo_t* cr, const BezierPath& path) {
    appendPathTo(cr, path);
}

} // namespace platform::graphics
