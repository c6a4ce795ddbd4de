#pragma once
// How many GPU textures are alive in the process and how many bytes their pixels take
// (level 0). Editors and tests read them to see that a frame allocates nothing and that
// closing a screen gives its textures back.

#include <cstdint>

namespace platform::gpu {

struct TextureStatistics {
    std::int64_t liveTextures = 0;
    std::int64_t liveBytes = 0;
};

TextureStatistics liveTextureStatistics();

} // namespace platform::gpu
