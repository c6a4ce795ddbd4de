#pragma once
// A frame of a MetalLayer: an offscreen render target. Presenting it (directly, or through
// `CommandBuffer::presentDrawable` when that buffer is committed) hands its pixels to the
// layer, which keeps them as the image the view tree composites.

#include <memory>

namespace platform::gpu {

class MetalLayer;
class Texture;

class Drawable {
public:
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    std::shared_ptr<MetalLayer> layer() const { return m_layer.lock(); }
    bool isPresented() const { return m_presented; }
    // Presents once; later calls do nothing.
    void present();

    Drawable(std::weak_ptr<MetalLayer> layer, std::shared_ptr<Texture> texture)
        : m_layer(std::move(layer)), m_texture(std::move(texture)) {}

private:
    std::weak_ptr<MetalLayer> m_layer;
    std::shared_ptr<Texture> m_texture;
    bool m_presented = false;
};

} // namespace platform::gpu
