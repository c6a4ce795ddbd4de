/*
 * Turns an SVG document, from memory or from a file, into a bitmap by way of librsvg and cairo.
 * The cheap checks run first (data, scale, a look at the head), then the parse, then the size
 * limits, and pixel memory is allocated only once all of them have passed. Cairo draws into a
 * buffer it does not own, so the drawing objects must be gone before that buffer is handed to the
 * Image. A failure at any step returns a DecodeResult holding an error text and no image.
 */
#include "platform/graphics/VectorImage.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace platform::graphics {

namespace {

// The three deleters let unique_ptr release the C objects on every return path; unique_ptr does
// not call them for a null pointer.
struct SvgGObjectUnref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SvgSurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct SvgCairoDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes ownership of `err`: the message is copied before the error is freed, so the caller must
// not use the pointer again. A null error or one without a message gives `fallback`.
std::string svgTakeError(GError* err, const char* fallback) {
    std::string message = err && err->message ? err->message : fallback;
    if (err) g_error_free(err);
    return message;
}

// Intrinsic size in CSS pixels (= points): width/height when given in absolute units, else the
// viewBox. Percentages without a viewBox leave no size to draw at.
bool svgIntrinsicSize(RsvgHandle* handle, double& width, double& height) {
    gdouble w = 0, h = 0;
    // A zero or negative size counts as missing and falls through to the viewBox.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0) {
        width = w;
        height = h;
        return true;
    }
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle viewBox{};
    // Only the viewBox answer is used: a document 100% wide and high with the viewBox "0 0 24 24"
    // is drawn as 24 x 24.
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lw, &hasHeight, &lh, &hasViewBox, &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        width = viewBox.width;
        height = viewBox.height;
        return true;
    }
    return false;
}

} // namespace

bool VectorImage::looksLikeSvg(const std::uint8_t* data, std::size_t size) {
    if (!data) return false;
    // Only the head of the file is examined: a prolog, doctype and comments come before the root.
    std::size_t n = std::min<std::size_t>(size, 4096);
    std::string head(reinterpret_cast<const char*>(data), n);
    std::size_t pos = 0;
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < head.size()) {
        pos = head.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string::npos || head[pos] != '<') return false;
        if (head.compare(pos, 4, "<svg") == 0) return true;
        // Must be tested before the "<!" case, which would match too and stop at the first '>',
        // even one inside the comment as in "<!-- a > b -->".
        if (head.compare(pos, 4, "<!--") == 0) {
            pos = head.find("-->", pos);
            if (pos == std::string::npos) return false;
            pos += 3;
        } else if (head.compare(pos, 2, "<?") == 0 || head.compare(pos, 2, "<!") == 0) {
            pos = head.find('>', pos);
            if (pos == std::string::npos) return false;
            pos += 1;
        } else {
            return false;
        }
    }
    return false;
}

DecodeResult VectorImage::render(const std::uint8_t* data, std::size_t size, double scale) {
    DecodeResult result;
    if (!data || size == 0) {
        result.error = "empty SVG data";
        return result;
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale)) {
        result.error = "invalid scale";
        return result;
    }
    if (!looksLikeSvg(data, size)) {
        result.error = "not an SVG document";
        return result;
    }
    GError* err = nullptr;
    std::unique_ptr<RsvgHandle, SvgGObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data), size, &err));
    if (!handle) {
        result.error = "SVG parse failed: " + svgTakeError(err, "unknown error");
        return result;
    }
    double width = 0, height = 0;
    if (!svgIntrinsicSize(handle.get(), width, height)) {
        result.error = "SVG has no usable size";
        return result;
    }
    // The tolerance stops floating-point noise from adding a pixel: a product of 36.0000000001
    // stays 36, while 36.2 becomes 37. The values remain doubles until the range check, so a huge
    // size is refused before the casts to int.
    const double pw = std::ceil(width * scale - 1e-6), ph = std::ceil(height * scale - 1e-6);
    if (pw < 1 || ph < 1 || pw * ph > static_cast<double>(ImageCodec::kMaxPixels)) {
        result.error = "SVG size out of range";
        return result;
    }
    const int pixelWidth = static_cast<int>(pw), pixelHeight = static_cast<int>(ph);
    auto pixels = Image::allocatePixels(pixelWidth, pixelHeight);
    if (!pixels) {
        result.error = "out of memory";
        return result;
    }
    const int stride = pixelWidth * 4; // ARGB32 rows need no padding
    // Cairo draws over whatever the buffer already holds, and all-zero ARGB32 is transparent.
    std::memset(pixels.get(), 0, static_cast<std::size_t>(stride) * pixelHeight);
    std::unique_ptr<cairo_surface_t, SvgSurfaceDestroy> surface(cairo_image_surface_create_for_data(
        pixels.get(), CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride));
    // Cairo reports a failed creation through the status of the surface it returns, not through a
    // null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        result.error = "cannot create a drawing surface";
        return result;
    }
    std::unique_ptr<cairo_t, SvgCairoDestroy> cr(cairo_create(surface.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
    // The viewport keeps the unrounded size so that the proportions hold: a width of 10.5 is drawn
    // 10.5 wide in an 11 pixel bitmap. `err` is still null here, as GLib requires, because the
    // parse succeeded.
    RsvgRectangle viewport{0, 0, width * scale, height * scale};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &err)) {
        result.error = "SVG render failed: " + svgTakeError(err, "unknown error");
        return result;
    }
    // The context holds a reference to the surface, so it goes first; otherwise the surface would
    // outlive its own reset. The flush completes pending drawing into the buffer, and after the
    // reset nothing in cairo points at the pixels that the image takes over.
    cr.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    result.image = Image::adopt(pixelWidth, pixelHeight, std::move(pixels), scale);
    if (!result.image) result.error = "cannot create the image";
    return result;
}

DecodeResult VectorImage::renderFile(const std::string& path, double scale) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ImageCodec::readFile(path, bytes, error)) {
        DecodeResult result;
        result.error = error;
        return result;
    }
    return render(bytes.data(), bytes.size(), scale);
}

} // namespace platform::graphics
