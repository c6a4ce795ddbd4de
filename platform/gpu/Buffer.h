#pragma once
// A shared-storage buffer: the CPU writes `contents()` and every pass encoded afterwards and
// committed reads those bytes; a compute pass that writes it as a storage buffer leaves its
// result in `contents()` once its command buffer has run.

#include "platform/gpu/GlName.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gpu {

class Device;

class Buffer {
public:
    void* contents() { return m_bytes.data(); }
    const void* contents() const { return m_bytes.data(); }
    std::size_t length() const { return m_bytes.size(); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // Internal: the GL buffer bound to `target` holding the current contents.
    unsigned upload(unsigned target);
    // Internal: copies the GL buffer's bytes back into `contents()`.
    void download();

    static std::shared_ptr<Buffer> create(const std::shared_ptr<Device>& device, const void* bytes,
                                          std::size_t length);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

private:
    Buffer() = default;
    std::shared_ptr<Device> m_device;
    std::vector<std::uint8_t> m_bytes;
    std::string m_label;
    GlName m_buffer;
};

} // namespace platform::gpu
