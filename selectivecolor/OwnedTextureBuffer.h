#pragma once
// The texture a TextureBufferInfo names, with its framebuffer when it has one, owned: both
// are deleted when the owner goes, is reset or is replaced (the texture in its share group,
// the framebuffer in the context that made it, whatever context is current then). The
// canvas and the loupe hold their GL textures this way; the record itself still travels by
// value to the passes that draw with it.

#include "selectivecolor/TextureBufferInfo.h"

#include "platform/gpu/GlName.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <utility>

namespace tintora {

class OwnedTextureBuffer {
public:
    OwnedTextureBuffer() = default;
    OwnedTextureBuffer(OwnedTextureBuffer&& other) noexcept
        : m_info(std::exchange(other.m_info, {})), m_texture(std::move(other.m_texture)),
          m_frameBuffer(std::move(other.m_frameBuffer)), m_pooled(std::exchange(other.m_pooled, false)) {}
    OwnedTextureBuffer& operator=(OwnedTextureBuffer&& other) noexcept {
        if (this != &other) {
            reset();
            m_info = std::exchange(other.m_info, {});
            m_texture = std::move(other.m_texture);
            m_frameBuffer = std::move(other.m_frameBuffer);
            m_pooled = std::exchange(other.m_pooled, false);
        }
        return *this;
    }
    ~OwnedTextureBuffer() { reset(); }

    // ShaderManager::generateTextureBufferInfoWithSize, owned (the framebuffer stays bound),
    // cleared. In the canvases' share group (CanvasTexturePool) the texture is taken from the
    // pool where one of the size is kept, and goes back there when let go.
    static OwnedTextureBuffer renderTarget(const platform::graphics::Size& size);
    // ShaderManager::textureFromUIImage, owned; empty for an image without pixels. In the
    // canvases' share group the photo goes into a kept texture of the size where there is
    // one, and the texture goes back to the pool when let go, like a render target's.
    static OwnedTextureBuffer fromImage(const platform::graphics::ImagePtr& image,
                                        const platform::graphics::Size& size);

    const TextureBufferInfo& info() const { return m_info; }
    std::uint32_t textureId() const { return m_info.textureId; }
    std::uint32_t frameBufferId() const { return m_info.frameBufferId; }
    std::int32_t width() const { return m_info.width; }
    std::int32_t height() const { return m_info.height; }
    bool hasFrameBuffer() const { return m_info.hasFrameBuffer(); }
    // Deletes both objects now (a pooled render target's texture goes back to the pool).
    void reset();

private:
    // Takes over the names of a record just made in the current context.
    static OwnedTextureBuffer adopt(const TextureBufferInfo& info);

    TextureBufferInfo m_info;
    // Destroyed in reverse order: the framebuffer before the texture attached to it.
    platform::gpu::GlName m_texture;
    platform::gpu::GlName m_frameBuffer;
    bool m_pooled = false; // a texture that goes back to CanvasTexturePool
};

} // namespace tintora
