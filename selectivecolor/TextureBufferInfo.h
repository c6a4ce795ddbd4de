#pragma once
// The record by which every GL texture of the selective-colour editor travels, by value.

#include <cstdint>

namespace tintora {

struct TextureBufferInfo {
    // Marks a texture without a framebuffer of its own (an uploaded image).
    static constexpr std::uint32_t kNoFrameBuffer = 0xFFFFFFFFu;

    std::uint32_t textureId = 0;
    std::uint32_t frameBufferId = kNoFrameBuffer;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool hasFrameBuffer() const { return frameBufferId != kNoFrameBuffer && frameBufferId != 0; }
};

} // namespace tintora
