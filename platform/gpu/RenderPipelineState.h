#pragma once
// A linked vertex + fragment program with its blend state and the bindings it reads
// (found by introspection; see Library.h for the index convention).

#include "platform/gpu/GlName.h"
#include "platform/gpu/RenderPipelineDescriptor.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gpu {

class Device;

class RenderPipelineState {
public:
    const std::string& label() const { return m_descriptor.label; }
    const RenderPipelineDescriptor& descriptor() const { return m_descriptor; }
    PixelFormat colorPixelFormat() const { return m_descriptor.colorAttachments[0].pixelFormat; }

    // Internal: what a draw binds.
    struct Attribute {
        int location;
        int components;
    };
    struct Block {
        unsigned glBinding;
        std::size_t dataSize;
    };
    unsigned program() const { return m_program.get(); }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    const std::map<int, Block>& vertexBlocks() const { return m_vertexBlocks; }
    const std::map<int, Block>& fragmentBlocks() const { return m_fragmentBlocks; }
    const std::vector<int>& textureUnits() const { return m_textureUnits; }

    // Draws once with this pipeline, in work the device runs ahead (Device::runAhead), into a
    // small target of the pipeline's pixel format, with a small texture of the given format at
    // each fragment texture index it samples (BGRA8Unorm where none is given; stored as the
    // device stores that format), `sourceWidth` x `sourceHeight`, and the default sampler: the
    // driver generates a program's code for the formats, blending and kinds of texture it
    // draws with (a side that is a power of two is a kind of its own), so that happens here
    // rather than at the first draw of a screen. False (nothing drawn) elsewhere.
    bool drawOnceAhead(const std::map<int, PixelFormat>& textureFormats = {}, int sourceWidth = 3,
                       int sourceHeight = 3) const;

    static std::shared_ptr<RenderPipelineState> create(const std::shared_ptr<Device>& device,
                                                       const RenderPipelineDescriptor& descriptor,
                                                       std::string* error);
    // Internal: links compiled shaders into a program; empty with the log on failure.
    static GlName link(const std::vector<unsigned>& shaders, std::string* log);
    ~RenderPipelineState();
    RenderPipelineState(const RenderPipelineState&) = delete;
    RenderPipelineState& operator=(const RenderPipelineState&) = delete;

private:
    RenderPipelineState() = default;
    std::shared_ptr<Device> m_device;
    RenderPipelineDescriptor m_descriptor;
    GlName m_program;
    std::vector<Attribute> m_attributes;
    std::map<int, Block> m_vertexBlocks;
    std::map<int, Block> m_fragmentBlocks;
    std::vector<int> m_textureUnits;
};

} // namespace platform::gpu
