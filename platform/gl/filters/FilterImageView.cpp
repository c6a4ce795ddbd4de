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
    // A preview is rendered in whole pixels at the photo's proportions for a view whose edges
    // lie on whole screen pixels, so its proportions and the view's differ by up to a pixel or
    // two and aspect-fit leaves it short of two edges by as much. An edge that near the view's
    // goes to it; any other goes outward to the whole pixel (the view clips the overhang).
    // Rounded to the nearest pixel instead, such an edge left a row or column of the view
    // uncovered: a line of the unedited photo beneath along the preview.
    constexpr double kTolerance = 1e-6;
    const auto near = [scale](double a, double b) {
        return std::abs(a - b) * scale <= kNearPixels + kTolerance;
    };
    double x = std::floor(r.x() * scale + kTolerance) / scale;
    double y = std::floor(r.y() * scale + kTolerance) / scale;
    double maxX = std::ceil(r.maxX() * scale - kTolerance) / scale;
    double maxY = std::ceil(r.maxY() * scale - kTolerance) / scale;
    if (near(r.x(), bounds.x())) x = bounds.x();
    if (near(r.y(), bounds.y())) y = bounds.y();
    if (near(r.maxX(), bounds.maxX())) maxX = bounds.maxX();
    if (near(r.maxY(), bounds.maxY())) maxY = bounds.maxY();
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
