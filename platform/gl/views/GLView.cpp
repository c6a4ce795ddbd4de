#include "platform/gl/views/GLView.h"

namespace platform::gl {

GLView::GLView() = default;

GLView::GLView(const graphics::Rect& frame) : ui::View(frame) {}

void GLView::didCreate() {
    ui::View::didCreate();
    syncLayerBounds();
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The layer belongs to this view, but a context may present into it while the view is
    // being torn down, so the handler checks the view is still there.
    m_layer->setPresentedHandler([weak](const graphics::ImagePtr&, const graphics::Rect& changed) {
        auto view = weak.lock();
        if (!view) return;
        // Only the part that changed is drawn again (layer and view share their bounds).
        if (changed.isNull())
            view->setNeedsDisplay();
        else if (!changed.isEmpty())
            view->setNeedsDisplayInRect(changed);
    });
}

void GLView::setFrame(const graphics::Rect& frame) {
    ui::View::setFrame(frame);
    syncLayerBounds();
}

void GLView::setBounds(const graphics::Rect& bounds) {
    ui::View::setBounds(bounds);
    syncLayerBounds();
}

void GLView::syncLayerBounds() {
    m_layer->setBounds(graphics::Rect(0, 0, bounds().size.width, bounds().size.height));
}

void GLView::draw(graphics::DrawingContext& ctx, const graphics::Rect&) {
    if (auto image = m_layer->lastPresentedImage()) ctx.drawImage(image, bounds());
}

} // namespace platform::gl
