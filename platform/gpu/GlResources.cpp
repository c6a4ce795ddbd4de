/*
 * Creates the GL objects that draws share, records what the context supports, and hands out
 * buffers for per-draw data. The constructor issues GL calls straight away, so the context it
 * describes must already be current. Stream buffers are taken in order from a list that grows on
 * demand; recycling only rewinds the index, after which the same names are filled again.
 */
#include "platform/gpu/GlResources.h"

#include "platform/gpu/EglContext.h"

#include <GLES3/gl32.h>
// The extension header needs the core header above it.
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace platform::gpu {

GlResources::GlResources(const EglContext& context) {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    m_vertexArray = GlName(name, deleteVertexArray);
    glGenFramebuffers(1, &name);
    m_readFramebuffer = GlName(name, deleteFramebuffer);
    glGenFramebuffers(1, &name);
    m_drawFramebuffer = GlName(name, deleteFramebuffer);
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_defaultSampler = GlName(name, deleteSampler);

    bgraTextures = context.hasExtension("GL_EXT_texture_format_BGRA8888");
    bgraReadback = context.hasExtension("GL_EXT_read_format_bgra");
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Image copies entered core OpenGL ES in 3.2, so 3.1 gives false and 3.2 gives true.
    copyImage = (major > 3 || (major == 3 && minor >= 2));
    floatRenderTargets = context.hasExtension("GL_EXT_color_buffer_float");
}

unsigned GlResources::streamBuffer(unsigned target, const void* bytes, std::size_t length,
                                   std::size_t minLength) {
    if (m_nextStream == m_streamBuffers.size()) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        m_streamBuffers.emplace_back(name, deleteBuffer);
    }
    const GLuint name = m_streamBuffers[m_nextStream++].get();
    glBindBuffer(target, name);
    // At least 16 bytes are allocated: length 20 with minLength 64 gives 64, and length 0 with no
    // minimum gives 16, so the buffer is never empty.
    const std::size_t size = std::max<std::size_t>({length, minLength, 16});
    if (size == length) {
        glBufferData(target, static_cast<GLsizeiptr>(size), bytes, GL_STREAM_DRAW);
    } else {
        // Uploading `size` bytes straight from the caller would read past its `length`, so the
        // data is first copied into a zeroed member vector whose capacity is reused between calls.
        m_padding.assign(size, 0);
        if (bytes && length) std::memcpy(m_padding.data(), bytes, length);
        glBufferData(target, static_cast<GLsizeiptr>(size), m_padding.data(), GL_STREAM_DRAW);
    }
    return name;
}

void GlResources::deleteTexture(unsigned name) {
    glDeleteTextures(1, &name);
}
void GlResources::deleteBuffer(unsigned name) {
    glDeleteBuffers(1, &name);
}
void GlResources::deleteFramebuffer(unsigned name) {
    glDeleteFramebuffers(1, &name);
}
void GlResources::deleteProgram(unsigned name) {
    glDeleteProgram(name);
}
void GlResources::deleteShader(unsigned name) {
    glDeleteShader(name);
}
void GlResources::deleteSampler(unsigned name) {
    glDeleteSamplers(1, &name);
}
void GlResources::deleteVertexArray(unsigned name) {
    glDeleteVertexArrays(1, &name);
}

} // namespace platform::gpu
