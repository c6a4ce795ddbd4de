#pragma once
// The on-screen target of a filter chain: shows the last frame it was given, aspect-fit in
// its bounds (an edge within a pixel or two of the view's taken to it, any other outward to
// the whole pixel), and takes no touches. Frames are read back on the engine's GL thread and
// arrive on the main queue. Its pixel size (bounds x the screen scale) is the size a preview
// chain should render at.

#include "platform/gl/filters/FilterTarget.h"
#include "platform/ui/View.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace platform::gl {

class FilterImageView : public ui::View, public FilterTarget {
public:
    FilterImageView();
    explicit FilterImageView(const graphics::Rect& frame);
    static std::shared_ptr<FilterImageView> create(const graphics::Rect& frame = {}) {
        return ui::make<FilterImageView>(frame);
    }
    std::string className() const override { return "FilterImageView"; }
    void didCreate() override;
    void draw(graphics::DrawingContext& ctx, const graphics::Rect& rect) override;
    bool drawsFrameDirectly() const override { return true; }

    // Main thread: the image shown now (nullptr before the first frame arrived).
    graphics::ImagePtr image() const { return m_image; }
    // How many frames have been shown.
    int shownFrameCount() const { return m_shown; }
    // Bounds x screen scale, truncated (main thread).
    int pixelWidth() const;
    int pixelHeight() const;

    void newFrame(FilterFrame frame, int textureIndex) override;

    // Where a picture of `image` points is drawn in `bounds` at `scale` pixels a point:
    // aspect-fit, an edge within kNearPixels of the view's edge taken to it and any other
    // moved outward to the whole pixel, so a picture of the view's proportions give or take a
    // pixel or two covers every pixel of it.
    static constexpr double kNearPixels = 2;
    static graphics::Rect drawingRect(graphics::Size image, const graphics::Rect& bounds, double scale);

private:
    std::weak_ptr<FilterImageView> m_self;
    graphics::ImagePtr m_image;
    int m_shown = 0;
};

} // namespace platform::gl
