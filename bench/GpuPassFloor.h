#pragma once
// What the GPU driver takes, at least, for full-size passes over a photo: kernels that read
// each texel once through the same fetch the blur uses and write it unchanged, dispatched
// in the shape the blur dispatches its passes (each invocation a run of texels along a row,
// then down a column), in one command buffer waited for. On a software rasteriser this is
// a floor set by the machine and its driver: a pass of any kernel costs at least this much.

#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/ComputeCommandEncoder.h"
#include "platform/gpu/ComputePipelineState.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <memory>
#include <string>
#include <vector>

namespace bench_floor {

class GpuPassFloor {
public:
    // Runs of 8 texels along rows and 16 down columns, in groups of 64 x 8 invocations: the
    // blur's own.
    static constexpr int kRunAlongRows = 8, kRunDownColumns = 16, kGroup = 64, kGroupRows = 8;

    GpuPassFloor(std::shared_ptr<platform::gpu::Device> device, int width, int height)
        : m_device(std::move(device)), m_width(width), m_height(height) {
        using namespace platform::gpu;
        if (!m_device) return;
        m_queue = m_device->newCommandQueue();
        auto library = m_device->newLibraryWithSource(kernelText(), &m_error, "pass_floor.glsl");
        if (!library) return;
        for (const char* name : {"pass_floor_rows", "pass_floor_columns"}) {
            auto function = library->newFunction(name);
            m_pipelines.push_back(function ? m_device->newComputePipelineState(function, &m_error) : nullptr);
        }
        for (int i = 0; i < 2; ++i)
            m_textures.push_back(m_device->newTexture(TextureDescriptor::texture2D(
                PixelFormat::RGBA8Unorm, width, height, TextureUsageShaderRead | TextureUsageShaderWrite)));
    }

    bool ready() const {
        return m_queue && m_pipelines.size() == 2 && m_pipelines[0] && m_pipelines[1] &&
               m_textures.size() == 2 && m_textures[0] && m_textures[1];
    }
    const std::string& error() const { return m_error; }
    const std::shared_ptr<platform::gpu::Texture>& source() const { return m_textures[0]; }

    // `passes` passes, alternating rows and columns and ping-ponging between two textures,
    // committed and waited for; after an even number the result is in `source()`.
    void run(int passes) {
        using namespace platform::gpu;
        auto cb = m_queue->commandBuffer();
        for (int i = 0; i < passes; ++i) {
            const bool rows = i % 2 == 0;
            auto encoder = cb->computeCommandEncoder();
            encoder->setComputePipelineState(m_pipelines[rows ? 0 : 1]);
            encoder->setTexture(m_textures[std::size_t(i % 2)], 0);
            encoder->setTexture(m_textures[std::size_t((i + 1) % 2)], 1);
            const Size3 threads = rows
                                      ? Size3{(m_width + kRunAlongRows - 1) / kRunAlongRows, m_height, 1}
                                      : Size3{m_width, (m_height + kRunDownColumns - 1) / kRunDownColumns, 1};
            encoder->dispatchThreads(threads, Size3{kGroup, kGroupRows, 1});
            encoder->endEncoding();
        }
        cb->commit();
        cb->waitUntilCompleted();
    }

private:
    static std::string kernelText() {
        auto kernel = [](const char* name, bool rows) {
            const std::string run = std::to_string(rows ? kRunAlongRows : kRunDownColumns);
            std::string s = std::string("// @kernel ") + name + "\n";
            s += "layout(binding = 0) uniform sampler2D source;\n";
            s += "layout(rgba8, binding = 1) writeonly uniform image2D target;\n";
            s += "void main() {\n    ivec2 size = textureSize(source, 0);\n";
            s += rows ? "    int y = int(gl_GlobalInvocationID.y), start = int(gl_GlobalInvocationID.x) * " +
                            run + ";\n    if (start >= size.x || y >= size.y) return;\n"
                      : "    int x = int(gl_GlobalInvocationID.x), start = int(gl_GlobalInvocationID.y) * " +
                            run + ";\n    if (x >= size.x || start >= size.y) return;\n";
            s += "    for (int i = 0; i < " + run + "; ++i) {\n";
            s += rows ? "        ivec2 p = ivec2(min(start + i, size.x - 1), y);\n"
                      : "        ivec2 p = ivec2(x, min(start + i, size.y - 1));\n";
            s += "        imageStore(target, p, texelFetch(source, p, 0));\n    }\n}\n";
            return s;
        };
        return kernel("pass_floor_rows", true) + kernel("pass_floor_columns", false);
    }

    std::shared_ptr<platform::gpu::Device> m_device;
    int m_width, m_height;
    std::shared_ptr<platform::gpu::CommandQueue> m_queue;
    std::vector<std::shared_ptr<platform::gpu::ComputePipelineState>> m_pipelines;
    std::vector<std::shared_ptr<platform::gpu::Texture>> m_textures;
    std::string m_error;
};

} // namespace bench_floor
