/*
 * Hands out new command buffers tied to the queue's device, or nullptr without one.
 */
#include "platform/gpu/CommandQueue.h"

#include "platform/gpu/CommandBuffer.h"

namespace platform::gpu {

std::shared_ptr<CommandBuffer> CommandQueue::commandBuffer() {
    if (!m_device) return nullptr;
    return std::shared_ptr<CommandBuffer>(new CommandBuffer(m_device));
}

} // namespace platform::gpu
