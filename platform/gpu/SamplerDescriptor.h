#pragma once
// How a texture index samples: filtering and what happens outside 0..1.

namespace platform::gpu {

enum class SamplerFilter { Nearest, Linear };
enum class SamplerAddressMode { ClampToEdge, Repeat, MirrorRepeat };

struct SamplerDescriptor {
    SamplerFilter minFilter = SamplerFilter::Nearest;
    SamplerFilter magFilter = SamplerFilter::Nearest;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
};

} // namespace platform::gpu
