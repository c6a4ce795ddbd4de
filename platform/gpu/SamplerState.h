#pragma once
// A sampler bound at a fragment texture index. A texture index without one samples with
// linear filtering and clamp to edge.

#include "platform/gpu/GlName.h"
#include "platform/gpu/SamplerDescriptor.h"

#include <memory>

namespace platform::gpu {

class Device;

class SamplerState {
public:
    const SamplerDescriptor& descriptor() const { return m_descriptor; }
    unsigned glName() const { return m_sampler.get(); }

    static std::shared_ptr<SamplerState> create(const std::shared_ptr<Device>& device,
                                                const SamplerDescriptor& descriptor);
    ~SamplerState();
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;

private:
    SamplerState() = default;
    std::shared_ptr<Device> m_device;
    SamplerDescriptor m_descriptor;
    GlName m_sampler;
};

} // namespace platform::gpu
