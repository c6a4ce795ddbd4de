#pragma once
// A render pass: colour attachment 0, what happens to its content when the pass starts
// (load keeps it, clear sets every texel to `clearColor`, don't care leaves anything) and
// whether the result is kept (store; don't care may keep it too).

#include "platform/gpu/GpuTypes.h"

#include <array>
#include <memory>

namespace platform::gpu {

class Texture;

struct RenderPassColorAttachmentDescriptor {
    std::shared_ptr<Texture> texture;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::Store;
    ClearColor clearColor; // opaque black unless set
};

struct RenderPassDescriptor {
    std::array<RenderPassColorAttachmentDescriptor, 1> colorAttachments;
};

} // namespace platform::gpu
