#pragma once
// A 2D texture. Texel (0, 0) is the top-left pixel, rows go down: an image uploaded with
// `replaceRegion` reads back with `getBytes` in the same order, a texture coordinate
// (0, 0) samples the top-left texel and pass targets have their first row at the top.
//
// BGRA8Unorm textures take and give bytes in B, G, R, A order (premultiplied, as
// graphics::Image stores them); shaders see (r, g, b, a). `replaceRegion` and `getBytes`
// are immediate: `getBytes` sees every pass of every command buffer committed before it.

#include "platform/gpu/GlName.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform::gpu {

class Device;
struct TextureDescriptor;

class Texture {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_format; }
    unsigned usage() const { return m_usage; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // Copies `bytes` (rows `bytesPerRow` apart, top row first) into `region`. A region
    // outside the texture, a level other than 0 or a row pitch shorter than the region is
    // refused with an error in the log.
    void replaceRegion(const Region& region, int mipmapLevel, const void* bytes, std::size_t bytesPerRow);
    // Copies `region` into `bytes`; refused like `replaceRegion`.
    void getBytes(void* bytes, std::size_t bytesPerRow, const Region& region, int mipmapLevel) const;

    // The texture as an image (scale 1, orientation up): BGRA8Unorm and RGBA8Unorm only.
    graphics::ImagePtr makeImage() const;

    // Internal: GL names. `imageName` is an image-load/store capable texture of the same
    // contents (a shadow copy for BGRA storage; see ComputeCommandEncoder).
    unsigned glName() const { return m_texture.get(); }
    unsigned framebuffer() const;
    bool needsImageShadow() const { return m_bgraStorage; }
    unsigned imageName() const;
    unsigned imageFormat() const;
    void copyToImageShadow() const;
    void copyFromImageShadow() const;
    const std::shared_ptr<Device>& device() const { return m_device; }

    // What a new texture holds: zeros, or texels its maker replaces, every one, before any
    // pass reads them (storage reused from the device's pool is then not cleared).
    enum class Contents { Cleared, Replaced };
    static std::shared_ptr<Texture> create(const std::shared_ptr<Device>& device,
                                           const TextureDescriptor& descriptor,
                                           Contents contents = Contents::Cleared);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    Texture() = default;
    bool checkRegion(const Region& region, int mipmapLevel, std::size_t bytesPerRow, const char* what) const;
    std::shared_ptr<Device> m_device;
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Invalid;
    unsigned m_usage = 0;
    bool m_bgraStorage = false; // GL_BGRA_EXT storage (not image-load/store capable)
    bool m_swapOnCpu = false;   // BGRA8Unorm kept as RGBA8; bytes swapped at upload and read-back
    std::string m_label;
    GlName m_texture;
    mutable GlName m_framebuffer;
    mutable GlName m_shadow;
    mutable GlName m_shadowFramebuffer;
};

} // namespace platform::gpu
