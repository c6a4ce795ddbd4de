#pragma once
// The drawing surface of a GPU-backed view. Its drawable size follows bounds x
// contentsScale (until set explicitly, and again after the next bounds or scale change).
// `nextDrawable()` gives a render target of that size, or nullptr (no device, an empty
// size, or `maximumDrawableCount` drawables handed out and not yet presented): the caller
// skips that frame. After a drawable is presented its pixels are the layer's
// `lastPresentedImage()` (at the layer's contents scale), which the view tree composites.
//
// The pixels are read back from the GPU when first asked for, not at the present: without a
// display (headless) most frames are never composited, and reading each one back (a wait for
// the GPU and a fresh full-size image) cost more than drawing it. Until then the presented
// texture is kept out of the drawables' rotation; when a drawable needs it again it is read
// back first, so the layer never holds more textures than before.

#include "platform/gpu/GpuTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::gpu {

class Device;
class Drawable;
class Texture;

class MetalLayer : public std::enable_shared_from_this<MetalLayer> {
public:
    static std::shared_ptr<MetalLayer> create();

    const std::shared_ptr<Device>& device() const { return m_device; }
    void setDevice(std::shared_ptr<Device> device);
    PixelFormat pixelFormat() const { return m_pixelFormat; }
    void setPixelFormat(PixelFormat format);
    bool framebufferOnly() const { return m_framebufferOnly; }
    void setFramebufferOnly(bool value) { m_framebufferOnly = value; }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool value) { m_opaque = value; }

    const graphics::Rect& bounds() const { return m_bounds; }
    void setBounds(const graphics::Rect& bounds);
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);
    // Pixels: width and height rounded to whole numbers.
    graphics::Size drawableSize() const { return m_drawableSize; }
    void setDrawableSize(graphics::Size size);
    int maximumDrawableCount() const { return m_maximumDrawableCount; }
    void setMaximumDrawableCount(int count) {
        m_maximumDrawableCount = count < 2 ? 2 : (count > 3 ? 3 : count);
    }

    std::shared_ptr<Drawable> nextDrawable();

    // The last presented frame (read back on the first ask after its present), or nothing.
    graphics::ImagePtr lastPresentedImage() const;
    int presentedCount() const { return m_presentedCount; }
    // Called on every present (a view marks itself for display).
    void setPresentedHandler(std::function<void()> handler) { m_onPresented = std::move(handler); }

    // Internal: a drawable of this layer was presented.
    void drawablePresented(const Drawable& drawable);

private:
    MetalLayer() = default;
    void updateDrawableSize();
    std::shared_ptr<Device> m_device;
    PixelFormat m_pixelFormat = PixelFormat::BGRA8Unorm;
    bool m_framebufferOnly = true;
    bool m_opaque = false;
    graphics::Rect m_bounds;
    double m_contentsScale = 1.0;
    graphics::Size m_drawableSize;
    int m_maximumDrawableCount = 3;
    std::vector<std::shared_ptr<Texture>> m_pool;
    std::vector<std::weak_ptr<Drawable>> m_outstanding;
    // Reads the presented texture back into `m_lastPresented`, once.
    void readBackPresented() const;
    mutable graphics::ImagePtr m_lastPresented;
    // The texture of the last present while it has not been read back.
    mutable std::shared_ptr<Texture> m_unread;
    double m_unreadScale = 1.0;
    int m_presentedCount = 0;
    std::function<void()> m_onPresented;
};

} // namespace platform::gpu
