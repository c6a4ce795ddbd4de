#pragma once
// The layer a GL context presents into. Its drawable properties say whether the content
// is kept between presents (retained backing) and the colour format. A context allocates a
// renderbuffer's storage from it (`GLContext::renderbufferStorageFromLayer`) at the
// layer's bounds x contents scale, and every `GLContext::presentRenderbuffer` turns the
// renderbuffer's content into `lastPresentedImage()`: premultiplied BGRA, top row first,
// at the layer's contents scale, which a GLView composites into the view tree.
//
// Main thread only, like the views that show it.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>

namespace platform::gl {

enum class GLColorFormat { RGBA8 };

struct GLDrawableProperties {
    // Content kept between presents; without it the renderbuffer is cleared after each
    // present, so every frame must be drawn in full.
    bool retainedBacking = false;
    GLColorFormat colorFormat = GLColorFormat::RGBA8;
};

class GLLayer {
public:
    static std::shared_ptr<GLLayer> create();

    const GLDrawableProperties& drawableProperties() const { return m_properties; }
    void setDrawableProperties(const GLDrawableProperties& properties) { m_properties = properties; }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

    const graphics::Rect& bounds() const { return m_bounds; }
    void setBounds(const graphics::Rect& bounds) { m_bounds = bounds; }
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale); // non-positive or non-finite values are ignored
    // The storage size the next allocation gets: bounds x contents scale, truncated.
    int pixelWidth() const;
    int pixelHeight() const;

    // The renderbuffer currently holding this layer's storage (0 when none) and its size.
    unsigned renderbuffer() const { return m_renderbuffer; }
    int storageWidth() const { return m_storageWidth; }
    int storageHeight() const { return m_storageHeight; }

    graphics::ImagePtr lastPresentedImage() const { return m_lastPresented; }
    int presentedCount() const { return m_presentedCount; }
    // Called on every present with the new image and the part of the layer's bounds (top-left
    // origin) in which it can differ from the one before; null when that is all of it (a view
    // marks that part for display).
    void setPresentedHandler(
        std::function<void(const graphics::ImagePtr&, const graphics::Rect& changed)> handler) {
        m_onPresented = std::move(handler);
    }

    // For GLContext. `changed`, when given, is the box of storage pixels (GL's bottom-left
    // origin: x, y, width, height) outside which `image` is the last presented image.
    void storageAllocated(unsigned renderbuffer, int width, int height);
    void didPresent(graphics::ImagePtr image, const int* changed = nullptr);

private:
    GLLayer() = default;
    GLDrawableProperties m_properties;
    bool m_opaque = false;
    graphics::Rect m_bounds;
    double m_contentsScale = 1.0;
    unsigned m_renderbuffer = 0;
    int m_storageWidth = 0;
    int m_storageHeight = 0;
    graphics::ImagePtr m_lastPresented;
    int m_presentedCount = 0;
    std::function<void(const graphics::ImagePtr&, const graphics::Rect&)> m_onPresented;
};

} // namespace platform::gl
