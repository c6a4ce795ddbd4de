/*
 * Assembles kernel source for a given threadgroup size and compiles shader text for one GL stage,
 * handing back an owned shader name or an empty one.
 */
#include "platform/gpu/Function.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"

#include <GLES3/gl31.h>

#include <vector>

namespace platform::gpu {

// m_shader is destroyed after this body, and deleting its GL name needs a suitable context
// current. m_device is declared first, so it outlives the shader.
Function::~Function() {
    if (m_device) m_device->makeCurrentForPrograms();
}

std::string Function::kernelSource(const Size3& s) const {
    return "#version 310 es\nlayout(local_size_x = " + std::to_string(s.width) +
           ", local_size_y = " + std::to_string(s.height) + ", local_size_z = " + std::to_string(s.depth) +
           ") in;\n" + m_source;
}

GlName Function::compile(unsigned stage, const std::string& source, std::string* log) {
    Device::countProgramBuild();
    GLuint shader = glCreateShader(stage);
    if (!shader) {
        if (log) *log = "glCreateShader failed";
        return {};
    }
    GlName owned(shader, GlResources::deleteShader);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            // The reported length includes the terminating zero and is 0 without a log; one zero
            // byte then gives an empty string.
            std::vector<char> buffer(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
            glGetShaderInfoLog(shader, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
            *log = buffer.data();
        }
        return {};
    }
    return owned;
}

} // namespace platform::gpu
