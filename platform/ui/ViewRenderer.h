#pragma once
// Paints view trees with Cairo: background, gradient, own drawing, subviews, border,
// corner radius (with masked corners), clipping, alpha, shadows (blurred and cached),
// masks (path or view) and content transitions, always from presentation values so a
// running animation shows where it is. Subtrees outside the current clip are skipped.

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <functional>

typedef struct _cairo cairo_t;

namespace platform::graphics {
class BezierPath;
}

namespace platform::ui {

class View;

class ViewRenderer {
public:
    // Paints `view` in its own bounds coordinates (its position and transform are not
    // applied; its alpha and layer properties are). The context's CTM must map those
    // coordinates to the target. A hidden root is painted all the same.
    // A frame on screen (`frame`) may show a moving subtree's kept bitmap resampled at its
    // new place; a full render or a snapshot always shows it drawn at its place.
    static void renderRoot(cairo_t* cr, View& view, double scale, bool ignoreAlpha, bool frame = false);
    // Paints `view` into its superview's coordinate system (the CTM maps superview
    // bounds coordinates), with its position, transform and anchor point.
    static void renderView(cairo_t* cr, View& view, double scale);
    // The view's bounds as an image at `scale` (the device scale when 0); nullptr when empty.
    static graphics::ImagePtr snapshot(View& view, double scale);

    // Views keep the bitmap of their own drawing across frames and draw again only when
    // marked as needing display or resized. The bitmaps of all views together are held under
    // a cap: past it, those shown least recently are dropped (and drawn again when shown).
    // A view's bitmap goes when the view leaves its window or is freed. A bitmap of a view
    // shown unturned is kept on the window's pixels, so that showing it is a copy; what an
    // opaque view covers wholly is not painted beneath it.
    static constexpr std::size_t kDefaultContentBitmapCap = std::size_t(256) << 20;
    static std::size_t contentBitmapBytes();
    static std::size_t contentBitmapCap();
    static void setContentBitmapCap(std::size_t bytes);

    // Views with subviews whose subtree stays the same from one paint to the next keep a
    // bitmap of it (a layer) and are composited from it while only their own position,
    // alpha or transform change. Layers are held under their own cap, least recently shown
    // dropped first; a subtree that changes on every paint gives its layer up.
    static constexpr std::size_t kDefaultLayerBitmapCap = std::size_t(128) << 20;
    static constexpr std::size_t kMaxLayerBytes = std::size_t(32) << 20; // one layer's bitmap
    static std::size_t layerBitmapBytes();
    static void setLayerBitmapCap(std::size_t bytes);

    // A rectangle with rounded corners; `corners` uses the CornerMask bits.
    static void appendRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                                  unsigned corners);

private:
    static void trimContentBitmaps();
    static void trimLayers(bool keepShown = true);
    static bool paintFromLayer(cairo_t* cr, View& v, const View::Presentation& p, double scale, double alpha);
    static void paintKeptBitmap(cairo_t* cr, View& v, const graphics::Rect& area, double deviceScale,
                                graphics::Size keySize, const graphics::Rect& keyRegion,
                                const std::function<bool(cairo_t*, double)>& paint);
    static bool paintImageContent(cairo_t* cr, View& v, const graphics::Rect& b, double deviceScale);
    static void paintOwnContent(cairo_t* cr, View& v, const graphics::Rect& b, double scale);
    static void paintContent(cairo_t* cr, View& v, const View::Presentation& p, double scale);
    static void paintShadow(cairo_t* cr, View& v, const View::Presentation& p, double scale);
    static void paintLayer(cairo_t* cr, View& v, const View::Presentation& p, double scale, bool ignoreAlpha,
                           bool root = false);
};

} // namespace platform::ui
