#pragma once
// A compute kernel ready to dispatch. GL fixes the threadgroup size at compile time, so
// the kernel is compiled (once) for each threadgroup size it is dispatched with.

#include "platform/gpu/GlName.h"
#include "platform/gpu/GpuTypes.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform::gpu {

class Device;
class Function;

class ComputePipelineState {
public:
    int maxTotalThreadsPerThreadgroup() const { return m_maxThreads; }
    const std::shared_ptr<Function>& function() const { return m_function; }

    // Internal: the program for one threadgroup size (nullptr when it does not compile).
    struct Variant {
        GlName program;
        int gridUniform = -1;
        std::vector<int> imageUnits;
        std::vector<int> textureUnits;
        std::vector<int> uniformBlocks;
        std::vector<int> storageBlocks;
    };
    const Variant* variant(const Size3& threadsPerThreadgroup);

    static std::shared_ptr<ComputePipelineState> create(const std::shared_ptr<Device>& device,
                                                        const std::shared_ptr<Function>& function,
                                                        std::string* error);
    ~ComputePipelineState();
    ComputePipelineState(const ComputePipelineState&) = delete;
    ComputePipelineState& operator=(const ComputePipelineState&) = delete;

private:
    ComputePipelineState() = default;
    bool build(const Size3& size, std::string* error);
    std::shared_ptr<Device> m_device;
    std::shared_ptr<Function> m_function;
    int m_maxThreads = 0;
    std::map<std::tuple<int, int, int>, std::unique_ptr<Variant>> m_variants;
};

} // namespace platform::gpu
