/*
 * Draws an enlarged part of a texture into a layer of its own and paints the layer's last
 * presented image when the view is drawn. Each update recomputes the texture coordinates and draws
 * into a fresh drawable; the presented handler then marks the view for redisplay. The layer and
 * the drawer exist only once setupLayer has run, so the methods that use them check for them
 * first.
 */
#include "effects/core/MagnifyingMetalView.h"

#include "effects/core/StandardQuad.h"
#include "platform/foundation/Log.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/graphics/DrawingContext.h"

namespace tintora {

namespace ui = platform::ui;

MagnifyingMetalView::MagnifyingMetalView(const ui::Rect& frame) : View(frame) {}

MagnifyingMetalView::~MagnifyingMetalView() {
    platform::foundation::log::info("MagnifyingView:: Deallocate");
}

void MagnifyingMetalView::didCreate() {
    // Done here rather than in the constructor because setupLayer takes a weak reference to the
    // view, which is still empty during construction.
    setupLayer();
}

void MagnifyingMetalView::setupLayer() {
    metalLayer = platform::gpu::MetalLayer::create();
    metalLayer->setDevice(resources.device);
    metalLayer->setPixelFormat(platform::gpu::PixelFormat::BGRA8Unorm);
    metalLayer->setFramebufferOnly(false);
    // One drawable pixel per point (108 x 108 in the mask editor).
    contentScaleFactor = 1;
    metalLayer->setContentsScale(1);
    metalLayer->setBounds(bounds());
    // The view owns the layer and the layer keeps the handler, so a strong reference here would
    // keep the view alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    metalLayer->setPresentedHandler([weak]() {
        if (auto self = weak.lock()) self->setNeedsDisplay();
    });
    basicDrawer = std::make_unique<BasicDrawer>();
}

void MagnifyingMetalView::setBounds(const ui::Rect& b) {
    View::setBounds(b);
    if (metalLayer) metalLayer->setBounds(bounds());
}

void MagnifyingMetalView::setFrame(const ui::Rect& f) {
    View::setFrame(f);
    if (metalLayer) metalLayer->setBounds(bounds());
}

void MagnifyingMetalView::updateCoordinates(double x, double y, double sx, double sy, float brushSize) {
    const float cx = static_cast<float>(x * sx), cy = static_cast<float>(y * sy);
    // A brush of 20 on a 1000-unit width reaches 0.0284 to each side of the centre. Nothing is
    // clamped, so near an edge the coordinates run outside 0..1.
    const float hx = static_cast<float>(brushSize * sx * 1.42),
                hy = static_cast<float>(brushSize * sy * 1.42);
    const auto& quad = StandardQuad::vertices();
    vertexCoordinate.assign(quad.begin(), quad.end());
    // The corners go bottom-left, bottom-right, top-left, top-right. The bottom ones take cy + hy
    // because texture coordinates grow downwards, which keeps the picture upright.
    textureCoordinate = {cx - hx, cy + hy, cx + hx, cy + hy, cx - hx, cy - hy, cx + hx, cy - hy};
}

void MagnifyingMetalView::update(const std::shared_ptr<platform::gpu::Texture>& texture, double x, double y,
                                 double scaleX, double scaleY, float brushSize) {
    updateCoordinates(x, y, scaleX, scaleY, brushSize);
    if (!metalLayer || !basicDrawer || !texture) return;
    auto drawable = metalLayer->nextDrawable();
    if (!drawable) return;
    basicDrawer->draw(texture, drawable->texture(), drawable, vertexCoordinate, textureCoordinate, nullptr,
                      1.0f);
}

void MagnifyingMetalView::draw(platform::graphics::DrawingContext& ctx, const ui::Rect& rect) {
    View::draw(ctx, rect);
    if (metalLayer)
        if (auto image = metalLayer->lastPresentedImage()) ctx.drawImage(image, bounds());
}

} // namespace tintora
