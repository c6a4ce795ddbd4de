/*
 * Keeps a GPU layer matched to its view and paints the layer's last presented image when the view
 * is drawn. Creation builds the layer, and each change of bounds, frame or window then copies the
 * view's geometry into it. The first layout pass triggers the first frame. A noted pair of layer
 * and presentation count lets a derived canvas tell whether its last frame is still showing.
 */
#include "effects/core/BasicRenderingCanvas.h"

#include "effects/core/RenderingResources.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace tintora {

BasicRenderingCanvas::BasicRenderingCanvas(const platform::ui::Rect& frame) : View(frame) {}

void BasicRenderingCanvas::didCreate() {
    // The layer is built here rather than in the constructor because weak_from_this() needs a
    // shared_ptr that already owns the view.
    setupLayer();
}

void BasicRenderingCanvas::setupLayer() {
    drawingLayer = platform::gpu::MetalLayer::create();
    drawingLayer->setDevice(RenderingResources::shared().device);
    drawingLayer->setPixelFormat(platform::gpu::PixelFormat::BGRA8Unorm);
    drawingLayer->setFramebufferOnly(false);
    drawingLayer->setOpaque(false);
    // A weak reference, so the handler stored in the layer does not keep alive the view that owns
    // the layer.
    std::weak_ptr<View> weak = weak_from_this();
    drawingLayer->setPresentedHandler([weak]() {
        if (auto self = weak.lock()) self->setNeedsDisplay();
    });
    syncLayerBounds();
}

void BasicRenderingCanvas::syncLayerBounds() {
    if (!drawingLayer) return;
    drawingLayer->setBounds(bounds());
    // A positive contentScaleFactor wins, then the window's screen scale, then 1.
    const double scale =
        contentScaleFactor > 0 ? contentScaleFactor : (window() ? window()->screenScale() : 1.0);
    if (drawingLayer->contentsScale() != scale) drawingLayer->setContentsScale(scale);
}

platform::ui::Size BasicRenderingCanvas::onScreenPixelSize(platform::ui::Size limit) const {
    const auto b = bounds();
    auto* w = window();
    if (!w || b.size.width <= 0 || b.size.height <= 0) return limit;
    const auto o = convertPointTo(b.origin, nullptr);
    const auto x = convertPointTo({b.origin.x + b.size.width, b.origin.y}, nullptr);
    const auto y = convertPointTo({b.origin.x, b.origin.y + b.size.height}, nullptr);
    const double s = w->screenScale() > 0 ? w->screenScale() : 1.0;
    // Edge lengths are measured between converted corners, so a rotated view still gets its true
    // size: 100 units at zoom 2 on a 3x screen give 600 pixels.
    const double pw = std::hypot(x.x - o.x, x.y - o.y) * s, ph = std::hypot(y.x - o.x, y.y - o.y) * s;
    auto side = [](double shown, double most) {
        if (!std::isfinite(shown)) return most;
        // The small subtraction keeps rounding noise from adding a pixel (600.0000001 stays 600),
        // and the inner max keeps clamp's bounds in order when the limit is below 1.
        return std::clamp(std::ceil(shown - 1e-6), 1.0, std::max(1.0, most));
    };
    return {side(pw, limit.width), side(ph, limit.height)};
}

void BasicRenderingCanvas::setDrawableSize(platform::ui::Size size) {
    if (drawingLayer && size.width >= 1 && size.height >= 1) drawingLayer->setDrawableSize(size);
}

bool BasicRenderingCanvas::layerShowsNotedFrame() const {
    return drawingLayer && m_notedLayer.lock() == drawingLayer &&
           drawingLayer->presentedCount() == m_notedPresentedCount;
}

void BasicRenderingCanvas::notePresentedFrame() {
    m_notedLayer = drawingLayer;
    m_notedPresentedCount = drawingLayer ? drawingLayer->presentedCount() : -1;
}

void BasicRenderingCanvas::setBounds(const platform::ui::Rect& b) {
    View::setBounds(b);
    syncLayerBounds();
}

void BasicRenderingCanvas::setFrame(const platform::ui::Rect& f) {
    View::setFrame(f);
    syncLayerBounds();
}

void BasicRenderingCanvas::didMoveToWindow() {
    View::didMoveToWindow();
    syncLayerBounds();
}

void BasicRenderingCanvas::layoutSubviews() {
    View::layoutSubviews();
    if (!isInitialized) {
        // Set before draw(), because a derived draw() may refuse to render while the flag is
        // false.
        isInitialized = true;
        draw();
    }
}

void BasicRenderingCanvas::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    View::draw(ctx, rect);
    if (drawingLayer)
        if (auto image = drawingLayer->lastPresentedImage()) ctx.drawImage(image, bounds());
}

} // namespace tintora
