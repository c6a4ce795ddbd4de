/*
 * Hands out pooled textures as drawables and keeps the latest presented one for a later read-back.
 * Bounds and scale changes run through updateDrawableSize into setDrawableSize, and a new device,
 * format or size empties m_pool so that no old texture is handed out again. Reference counts
 * decide reuse: a texture also held by m_unread, a drawable or other work is passed over.
 */
#include "platform/gpu/MetalLayer.h"

#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <algorithm>
#include <cmath>

namespace platform::gpu {

std::shared_ptr<MetalLayer> MetalLayer::create() {
    return std::shared_ptr<MetalLayer>(new MetalLayer());
}

void MetalLayer::setDevice(std::shared_ptr<Device> device) {
    m_device = std::move(device);
    m_pool.clear();
}

void MetalLayer::setPixelFormat(PixelFormat format) {
    if (format == m_pixelFormat) return;
    m_pixelFormat = format;
    m_pool.clear();
}

void MetalLayer::setBounds(const graphics::Rect& bounds) {
    m_bounds = bounds;
    updateDrawableSize();
}

void MetalLayer::setContentsScale(double scale) {
    // The negated test also turns away NaN, for which every comparison is false. A refused scale
    // leaves the old one in place.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    m_contentsScale = scale;
    updateDrawableSize();
}

void MetalLayer::updateDrawableSize() {
    const graphics::Rect b = m_bounds.standardized();
    setDrawableSize({b.width() * m_contentsScale, b.height() * m_contentsScale});
}

void MetalLayer::setDrawableSize(graphics::Size size) {
    // NaN, infinite and non-positive sides become 0. A width of 33.3 at scale 1.5 gives 49.95, so
    // 50 pixels.
    auto whole = [](double v) { return std::isfinite(v) && v > 0 ? std::round(v) : 0.0; };
    graphics::Size rounded{whole(size.width), whole(size.height)};
    if (rounded == m_drawableSize) return;
    m_drawableSize = rounded;
    m_pool.clear();
}

std::shared_ptr<Drawable> MetalLayer::nextDrawable() {
    if (!m_device || m_drawableSize.isEmpty()) return nullptr;
    const int width = static_cast<int>(m_drawableSize.width);
    const int height = static_cast<int>(m_drawableSize.height);
    // A drawable dropped without being presented gives its slot back too.
    std::erase_if(m_outstanding, [](const std::weak_ptr<Drawable>& d) {
        auto locked = d.lock();
        return !locked || locked->isPresented();
    });
    if (static_cast<int>(m_outstanding.size()) >= m_maximumDrawableCount) return nullptr;
    auto freeTexture = [this]() -> std::shared_ptr<Texture> {
        for (auto& t : m_pool)
            if (t.use_count() == 1) return t; // only the pool holds it: no drawable or pending pass uses it
        return nullptr;
    };
    std::shared_ptr<Texture> texture = freeTexture();
    // Reading back can free a texture only if it is still in the pool; after a resize it is not.
    if (!texture && m_unread && std::find(m_pool.begin(), m_pool.end(), m_unread) != m_pool.end()) {
        // The shown frame's texture is needed again: its pixels are kept as the image first.
        readBackPresented();
        texture = freeTexture();
    }
    if (!texture) {
        texture = m_device->newTexture(TextureDescriptor::texture2D(
            m_pixelFormat, width, height,
            TextureUsageRenderTarget | TextureUsageShaderRead | TextureUsageShaderWrite));
        if (!texture) return nullptr;
        m_pool.push_back(texture);
    }
    auto drawable = std::make_shared<Drawable>(weak_from_this(), texture);
    m_outstanding.push_back(drawable);
    return drawable;
}

void MetalLayer::drawablePresented(const Drawable& drawable) {
    if (!drawable.texture()) return;
    m_unread = drawable.texture();
    // The scale may change before the read-back, so the frame keeps its own.
    m_unreadScale = m_contentsScale;
    m_lastPresented.reset();
    ++m_presentedCount;
    // Runs last, so a handler that asks for the image gets this frame.
    if (m_onPresented) m_onPresented();
}

graphics::ImagePtr MetalLayer::lastPresentedImage() const {
    readBackPresented();
    return m_lastPresented;
}

void MetalLayer::readBackPresented() const {
    if (!m_unread) return;
    foundation::trace::Span span("gpu.present.readback");
    // Taking the texture out first allows one attempt per present: if makeImage yields nothing,
    // the image stays null.
    auto texture = std::move(m_unread);
    m_unread.reset();
    if (auto image = texture->makeImage()) m_lastPresented = image->withScale(m_unreadScale);
}

} // namespace platform::gpu
