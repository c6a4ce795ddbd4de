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

void FilterImageView::draw(graphics::DrawingContext& ctx, const graphics::Rect& rect) {
    ui::View::draw(ctx, rect);
    if (!m_image) return;
    // A preview is rendered at the photo's aspect for this view, so aspect-fit leaves it
    // short of an edge by a fraction of a pixel. Its edges go on whole pixels: an edge pixel
    // covered only in part would show what lies beneath the view through it.
    const double scale = contentScaleFactor > 0 ? contentScaleFactor : ui::Screen::main().scale();
    graphics::Rect r =
        ui::ImageView::rectForContentMode(ui::ContentMode::ScaleAspectFit, m_image->size(), bounds());
    if (scale > 0) {
        const auto snap = [scale](double v) { return std::round(v * scale) / scale; };
        const double x = snap(r.x()), y = snap(r.y());
        r = graphics::Rect(x, y, snap(r.maxX()) - x, snap(r.maxY()) - y);
    }
    ctx.saveState();
    ctx.clipToRect(bounds());
    ctx.drawImage(m_image, r);
    ctx.restoreState();
}

} // namespace platform::gl
