#pragma once
// The one owner of the GPU objects the effect editors share: the device, the one command
// queue, the shader library, the standard quad buffers and the two vertex functions. It also
// converts photos to textures and back, clears textures and makes rotation matrices.
//
// Every field stays empty when set-up could not make it (no GPU); every operation then does
// nothing or returns nothing. Used on the main thread (the GPU device's thread).

#include "platform/graphics/Image.h"

#include <array>
#include <memory>
#include <vector>

namespace platform::gpu {
class Buffer;
class CommandBuffer;
class CommandQueue;
class Device;
class Function;
class Library;
class Texture;
} // namespace platform::gpu

namespace tintora {

// A 4x4 float matrix, column-major (16 floats, 64 bytes), as the vertex functions take it.
using Matrix4 = std::array<float, 16>;

Matrix4 matrixIdentity();
// a x b (b acts first on a vertex).
Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b);
Matrix4 matrixTranslation(float x, float y, float z);
Matrix4 matrixScale(float x, float y, float z);
// Rx(ax) x Ry(ay) x Rz(az), right-handed rotations (radians).
Matrix4 makeRotationMatrix(const std::array<float, 3>& angles);

class RenderingResources {
public:
    static RenderingResources& shared();
    // The shader library compiled ahead (EffectWarmUp, on the device's background thread): the
    // shared resources, when made after this, take it rather than compiling their own on the
    // main thread. Any thread: the warm-up hands it over from inside the device's making, so
    // that resources made as soon as the device is (which wait for that making) find it.
    // Ignored once they are made.
    static void adoptLibraryMadeAhead(std::shared_ptr<platform::gpu::Library> library);

    std::shared_ptr<platform::gpu::Device> device;
    std::shared_ptr<platform::gpu::CommandQueue> commandQueue;
    std::shared_ptr<platform::gpu::Library> defaultLibrary;
    std::shared_ptr<platform::gpu::Buffer> standardVertexBuffer;
    std::shared_ptr<platform::gpu::Buffer> standardTextureBuffer;
    std::shared_ptr<platform::gpu::Function> standardVertexFunction;
    std::shared_ptr<platform::gpu::Function> standardTransformVertexFunction;

    // A BGRA8Unorm texture (usage read + write + render target) of the image's stored pixels,
    // top-left texel = top-left pixel, at the image's pixel size. Nothing for no image or no GPU.
    std::shared_ptr<platform::gpu::Texture> makeTexture(const platform::graphics::ImagePtr& image) const;
    // The texture's pixels as an image at scale 1, orientation up. With `flush` it first waits
    // for every command buffer committed before (an empty buffer "Flush CommandBuffer").
    platform::graphics::ImagePtr makeImage(const std::shared_ptr<platform::gpu::Texture>& texture,
                                           bool flush) const;
    // Clears the texture to (r, g, b, a) = the first four floats; fewer than four clear nothing.
    // Without a command buffer the clear runs in one of its own, committed at once.
    void clear(const std::shared_ptr<platform::gpu::Texture>& texture, const std::vector<float>& color,
               const std::shared_ptr<platform::gpu::CommandBuffer>& commandBuffer = nullptr) const;
    // A new render-target texture (BGRA8Unorm, usage 7); nothing for sizes below 1.
    std::shared_ptr<platform::gpu::Texture> makeTargetTexture(int width, int height) const;
    // Lets the GPU driver free the storage of textures their owners have already let go. The
    // driver keeps what the last render pass drew into and sampled, what the last compute
    // dispatch read and wrote, and what the passes of each of its recorded frames used,
    // referenced until something replaces it: a closed editor's full-size pictures would stay
    // allocated. Small render passes, a 1 x 1 pass and a 1 x 1 dispatch replace them; returns
    // when the GPU has finished.
    void releaseDriverHeldTextures() const;

    RenderingResources(const RenderingResources&) = delete;
    RenderingResources& operator=(const RenderingResources&) = delete;

private:
    RenderingResources();
    void setup();
};

} // namespace tintora
