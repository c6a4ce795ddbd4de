#pragma once
// The frosted backdrop of a visual-effect view: what was painted beneath the view's bounds,
// blurred, painted back before the view's own tint, so text behind a sheet or a title bar
// turns into a soft wash rather than showing through sharp.

typedef struct _cairo cairo_t;

namespace platform::graphics {
struct Rect;
}

namespace platform::ui {

class View;

class BackdropBlur {
public:
    BackdropBlur() = delete;

    // Blurs the pixels of the current target under `bounds` (user coordinates of `cr`) with a
    // Gaussian of `radiusPoints` and paints them back there with `alpha`. Does nothing when
    // the target is not an image surface or holds nothing beneath the bounds.
    static void paint(cairo_t* cr, const graphics::Rect& bounds, double radiusPoints, double alpha);

    // `dirty` (window coordinates) widened by the frame of every shown visual-effect view it
    // touches: a change beneath a backdrop moves the blur across the whole backdrop, so a
    // partial repaint matches a full one.
    static graphics::Rect widenedDirtyRect(const View& window, const graphics::Rect& dirty);

    // The blur radius in points that stands in for a system material.
    static constexpr double kMaterialRadius = 12;
};

} // namespace platform::ui
