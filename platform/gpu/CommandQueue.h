#pragma once
// The one in-order queue: command buffers run in the order they are committed, so a pass
// sees the results of every pass committed before it.

#include <memory>
#include <string>

namespace platform::gpu {

class CommandBuffer;
class Device;

class CommandQueue {
public:
    std::shared_ptr<CommandBuffer> commandBuffer();
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::shared_ptr<Device>& device() const { return m_device; }

    explicit CommandQueue(std::shared_ptr<Device> device) : m_device(std::move(device)) {}

private:
    std::shared_ptr<Device> m_device;
    std::string m_label;
};

} // namespace platform::gpu
