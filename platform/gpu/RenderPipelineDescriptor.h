#pragma once
// What a render pipeline is made of: a vertex and a fragment function of a Library, the
// colour attachment's pixel format and its blending. Blending off writes the fragment
// colour as it is; on, it combines source and destination as Metal's blend states do.

#include "platform/gpu/GpuTypes.h"

#include <array>
#include <memory>
#include <string>

namespace platform::gpu {

class Function;

struct RenderPipelineColorAttachmentDescriptor {
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
};

struct RenderPipelineDescriptor {
    std::string label;
    std::shared_ptr<Function> vertexFunction;
    std::shared_ptr<Function> fragmentFunction;
    std::array<RenderPipelineColorAttachmentDescriptor, 1> colorAttachments;
};

} // namespace platform::gpu
