#include "platform/gl/filters/FilterImageView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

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
    if (m_image) ui::ImageView::drawImage(ctx, m_image, ui::ContentMode::ScaleAspectFit, bounds());
}

} // namespace platform::gl
