#pragma once
// One shader function of a Library, found by name: a vertex, fragment or compute ("kernel")
// function. Vertex and fragment functions are compiled when the library is made; a kernel
// is compiled once per threadgroup size it is dispatched with.

#include "platform/gpu/GlName.h"
#include "platform/gpu/GpuTypes.h"

#include <memory>
#include <string>

namespace platform::gpu {

class Device;

enum class FunctionType { Vertex, Fragment, Kernel };

class Function {
public:
    const std::string& name() const { return m_name; }
    FunctionType functionType() const { return m_type; }
    const std::shared_ptr<Device>& device() const { return m_device; }

    // Internal: the compiled shader (vertex and fragment functions).
    unsigned glShader() const { return m_shader.get(); }
    // Internal: the complete source of a kernel for one threadgroup size.
    std::string kernelSource(const Size3& threadsPerThreadgroup) const;
    // Internal: compiles `source` as a shader of the given GL stage; empty on failure with
    // the compiler's log in `log`.
    static GlName compile(unsigned stage, const std::string& source, std::string* log);

    Function(std::shared_ptr<Device> device, std::string name, FunctionType type, std::string source,
             GlName shader)
        : m_device(std::move(device)), m_name(std::move(name)), m_type(type), m_source(std::move(source)),
          m_shader(std::move(shader)) {}
    ~Function();
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

private:
    std::shared_ptr<Device> m_device;
    std::string m_name;
    FunctionType m_type;
    std::string m_source; // kernels: the text after the local-size line
    GlName m_shader;
};

} // namespace platform::gpu
