#pragma once
// Encodes texture copies. Source and destination must have the same pixel format and the
// regions must lie inside both; a copy that does not fit is refused with an error.

#include "platform/gpu/GpuTypes.h"

#include <memory>

namespace platform::gpu {

class CommandBuffer;
class Texture;

class BlitCommandEncoder {
public:
    void copyFromTexture(const std::shared_ptr<Texture>& source, const Region& sourceRegion,
                         const std::shared_ptr<Texture>& destination, int destinationX, int destinationY);
    // The whole source into a destination of the same size.
    void copyFromTexture(const std::shared_ptr<Texture>& source, const std::shared_ptr<Texture>& destination);
    void endEncoding() { m_ended = true; }

    explicit BlitCommandEncoder(std::shared_ptr<CommandBuffer> commandBuffer)
        : m_commandBuffer(std::move(commandBuffer)) {}

private:
    std::shared_ptr<CommandBuffer> m_commandBuffer;
    bool m_ended = false;
};

} // namespace platform::gpu
