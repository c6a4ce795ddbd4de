#pragma once
// Internal to the GPU layer: the device's shared GL objects and capabilities (vertex array,
// streaming buffers for per-draw data, scratch framebuffers, the default sampler) and the
// deleters every RAII name uses. Only platform/gpu includes this header.

#include "platform/gpu/GlName.h"
#include "platform/gpu/TexturePool.h"

#include <cstddef>
#include <vector>

namespace platform::gpu {

class EglContext;
enum class PixelFormat;

// Gives the texture bound to GL_TEXTURE_2D in the current context its storage for `format`
// (as BGRA when `bgraStorage`), one level, contents undefined. Every texture of the layer gets
// its storage here, so storage made ahead on another thread matches what `Texture::create`
// would make. False when GL refused it.
bool allocateTextureStorage(PixelFormat format, bool bgraStorage, int width, int height);

class GlResources {
public:
    explicit GlResources(const EglContext& context);

    unsigned vertexArray() const { return m_vertexArray.get(); }
    // A buffer object bound to `target` holding `bytes` (zero-padded to `minLength`), valid
    // until `recycleStreamBuffers`.
    unsigned streamBuffer(unsigned target, const void* bytes, std::size_t length, std::size_t minLength = 0);
    void recycleStreamBuffers() { m_nextStream = 0; }

    unsigned scratchReadFramebuffer() const { return m_readFramebuffer.get(); }
    unsigned scratchDrawFramebuffer() const { return m_drawFramebuffer.get(); }
    // Linear filtering, clamp to edge: what a texture index without a sampler state uses.
    unsigned defaultSampler() const { return m_defaultSampler.get(); }

    // Capabilities of the context.
    bool bgraTextures = false; // BGRA storage (fast upload and read-back of BGRA bytes)
    bool bgraReadback = false; // glReadPixels with GL_BGRA_EXT
    bool copyImage = false;    // glCopyImageSubData
    bool floatRenderTargets = false;

    // Storage of picture-sized textures let go, for the next one of that size.
    TexturePool& texturePool() { return m_texturePool; }

    static void deleteTexture(unsigned name);
    static void deleteBuffer(unsigned name);
    static void deleteFramebuffer(unsigned name);
    static void deleteProgram(unsigned name);
    static void deleteShader(unsigned name);
    static void deleteSampler(unsigned name);
    static void deleteVertexArray(unsigned name);

private:
    GlName m_vertexArray;
    GlName m_readFramebuffer;
    GlName m_drawFramebuffer;
    GlName m_defaultSampler;
    std::vector<GlName> m_streamBuffers;
    std::size_t m_nextStream = 0;
    std::vector<unsigned char> m_padding;
    TexturePool m_texturePool;
};

} // namespace platform::gpu
