#pragma once
// What `Device::newTexture` makes: a 2D texture of one mipmap level.

#include "platform/gpu/GpuTypes.h"

namespace platform::gpu {

struct TextureDescriptor {
    PixelFormat pixelFormat = PixelFormat::BGRA8Unorm;
    int width = 0;
    int height = 0;
    unsigned usage = TextureUsageShaderRead;

    static TextureDescriptor texture2D(PixelFormat format, int width, int height,
                                       unsigned usage = TextureUsageShaderRead) {
        return {format, width, height, usage};
    }
};

} // namespace platform::gpu
