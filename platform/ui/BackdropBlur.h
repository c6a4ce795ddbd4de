#pragma once
// The frosted backdrop of a visual-effect view: what was painted beneath the view's bounds,
// blurred, painted back before the view's own tint, so text behind a sheet or a title bar
// turns into a soft wash rather than showing through sharp.

#include <vector>

typedef struct _cairo cairo_t;
struct _cairo_surface;

namespace platform::graphics {
struct Rect;
}

namespace platform::ui {

class View;

class BackdropBlur {
public:
    BackdropBlur() = delete;

    // What one backdrop painted last: the pixels it sampled and their blur, reused while the
    // pixels beneath it stay the same (each visual-effect view keeps one).
    class Cache;

    // Blurs the pixels of the current target under `bounds` (user coordinates of `cr`) with a
    // Gaussian of `radiusPoints` and paints them back there with `alpha`. Does nothing when
    // the target is not an image surface or holds nothing beneath the bounds. With a cache,
    // pixels beneath equal to the last ones sampled are not blurred again.
    static void paint(cairo_t* cr, const graphics::Rect& bounds, double radiusPoints, double alpha,
                      Cache* cache = nullptr);

    // `dirty` (window coordinates) widened by the frame of every shown visual-effect view it
    // touches: a change beneath a backdrop moves the blur across the whole backdrop, so a
    // partial repaint matches a full one.
    static graphics::Rect widenedDirtyRect(const View& window, const graphics::Rect& dirty);

    // The blur radius in points that stands in for a system material.
    static constexpr double kMaterialRadius = 12;
};

class BackdropBlur::Cache {
public:
    Cache() = default;
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    // Forgets what was sampled (the next paint blurs afresh) and frees the pixels.
    void clear();

private:
    friend class BackdropBlur;
    struct Key {
        int x = 0, y = 0, width = 0, height = 0; // the sampled device rectangle
        int reduction = 0;
        double sigma = 0;
        bool operator==(const Key&) const = default;
    };
    Key m_key;
    std::vector<unsigned char> m_source; // the sampled pixels, width × 4 bytes a row
    _cairo_surface* m_small = nullptr;   // their blur at the reduced size
    _cairo_surface* m_blurred = nullptr; // the same scaled back to the sampled size
    bool m_blurredCurrent = false;       // whether `m_blurred` holds the current blur
};

} // namespace platform::ui
