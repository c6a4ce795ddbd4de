#include "platform/gl/filters/FilterImageView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace platform::gl {

FilterImageView::FilterImageView() {
    userInteractionEnabled = false;
}

FilterImageView::FilterImageView(const graphics::Rect& frame) : ui::View(frame) {
    userInteractionEnabled = false;
}

void FilterImageView::didCreate() {
    m_self = std::static_pointer_cast<FilterImageView>(shared_from_this());
}

int FilterImageView::pixelWidth() const {
    const double scale = contentScaleFactor > 0 ? contentScaleFactor : ui::Screen::main().scale();
    return static_cast<int>(bounds().size.width * scale);
}

int FilterImageView::pixelHeight() const {
    const double scale = contentScaleFactor > 0 ? contentScaleFactor : ui::Screen::main().scale();
    return static_cast<int>(bounds().size.height * scale);
}

void FilterImageView::newFrame(FilterFrame frame, int) {
    if (!frame) return;
    auto image = FilterContext::readImage(*frame.framebuffer);
    frame = FilterFrame{};
    if (!image) return;
    foundation::dispatch::main().async([weak = m_self, image] {
        auto self = weak.lock();
        if (!self) return;
        self->m_image = image;
        ++self->m_shown;
        self->setNeedsDisplay();
    });
}

graphics::Rect FilterImageView::drawingRect(graphics::Size image, const graphics::Rect& bounds,
                                            double scale) {
    graphics::Rect r = ui::ImageView::rectForContentMode(ui::ContentMode::ScaleAspectFit, image, bounds);
    if (!(scale > 0)) return r;
    // A preview is rendered at the photo's aspect, in whole pixels, for a view whose own
    // aspect is that of whole screen pixels: aspect-fit leaves it short of the view's edges by
    // a fraction of a pixel. Each edge goes outward to the whole pixel (the view clips the
    // overhang): rounded to the nearest one, an edge halfway into a pixel left that row or
    // column of the view uncovered, a line of the unedited photo beneath along the preview.
    // The tolerance keeps an edge already on a whole pixel where it is.
    constexpr double kTolerance = 1e-6;
    const double x = std::floor(r.x() * scale + kTolerance) / scale;
    const double y = std::floor(r.y() * scale + kTolerance) / scale;
    const double maxX = std::ceil(r.maxX() * scale - kTolerance) / scale;
    const double maxY = std::ceil(r.maxY() * scale - kTolerance) / scale;
    return graphics::Rect(x, y, maxX - x, maxY - y);
}

void FilterImageView::draw(graphics::DrawingContext& ctx, const graphics::Rect& rect) {
    ui::View::draw(ctx, rect);
    if (!m_image) return;
    const double scale = contentScaleFactor > 0 ? contentScaleFactor : ui::Screen::main().scale();
    const graphics::Rect r = drawingRect(m_image->size(), bounds(), scale);
    ctx.saveState();
    ctx.clipToRect(bounds());
    ctx.drawImage(m_image, r);
    ctx.restoreState();
}

} // namespace platform::gl
