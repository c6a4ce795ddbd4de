/*
 * Connects a view to a Metal layer: creation builds the layer, and changes of bounds, frame or
 * window bring its size and scale up to date. The first layout sets isInitialized and triggers the
 * first GPU draw. A presented frame then marks the view for display, and the display pass paints
 * the layer's last image into the drawing context, so the two draw overloads do different jobs.
 */
#include "effects/BasicRenderingCanvas.h"

#include "effects/RenderingResources.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Window.h"

namespace tintora {

BasicRenderingCanvas::BasicRenderingCanvas(const platform::ui::Rect& frame) : View(frame) {}

void BasicRenderingCanvas::didCreate() {
    setupLayer();
}

void BasicRenderingCanvas::setupLayer() {
    drawingLayer = platform::gpu::MetalLayer::create();
    drawingLayer->setDevice(RenderingResources::shared().device);
    drawingLayer->setPixelFormat(platform::gpu::PixelFormat::BGRA8Unorm);
    drawingLayer->setFramebufferOnly(false);
    drawingLayer->setOpaque(false);
    // A weak reference keeps the handler, held by the view's own layer, from keeping the view
    // alive.
    std::weak_ptr<View> weak = weak_from_this();
    drawingLayer->setPresentedHandler([weak](const platform::graphics::ImagePtr&) {
        if (auto self = weak.lock()) self->setNeedsDisplay();
    });
    syncLayerBounds();
}

void BasicRenderingCanvas::syncLayerBounds() {
    // Bounds, frame and window can change before didCreate has made the layer.
    if (!drawingLayer) return;
    drawingLayer->setBounds(bounds());
    // A positive contentScaleFactor wins, then the window's screen scale, then 1.
    const double scale =
        contentScaleFactor > 0 ? contentScaleFactor : (window() ? window()->screenScale() : 1.0);
    if (drawingLayer->contentsScale() != scale) drawingLayer->setContentsScale(scale);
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
        // Set before drawing, because draw overrides may refuse to present while it is false.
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
