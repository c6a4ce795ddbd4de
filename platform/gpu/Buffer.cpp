/*
 * Pairs a CPU byte array with a GL buffer and copies the whole contents between them on request.
 * The CPU array is the master copy: an upload gives the GL buffer fresh storage filled from it,
 * and a download overwrites it with what the GPU left. Both copies need the device's context to be
 * current already.
 */
#include "platform/gpu/Buffer.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"

#include <GLES3/gl31.h>

#include <cstring>

namespace platform::gpu {

std::shared_ptr<Buffer> Buffer::create(const std::shared_ptr<Device>& device, const void* bytes,
                                       std::size_t length) {
    if (!device || length == 0 || !device->makeCurrent()) return nullptr;
    std::shared_ptr<Buffer> b(new Buffer());
    b->m_device = device;
    // Zero-filled first, so a null `bytes` gives a buffer of zeros. The GL name made below has no
    // storage until the first upload.
    b->m_bytes.assign(length, 0);
    if (bytes) std::memcpy(b->m_bytes.data(), bytes, length);
    GLuint name = 0;
    glGenBuffers(1, &name);
    b->m_buffer = GlName(name, GlResources::deleteBuffer);
    return b;
}

Buffer::~Buffer() {
    // Members are destroyed after this body, so the context is current when `m_buffer` is
    // released.
    if (m_device) m_device->makeCurrent();
}

unsigned Buffer::upload(unsigned target) {
    glBindBuffer(target, m_buffer.get());
    glBufferData(target, static_cast<GLsizeiptr>(m_bytes.size()), m_bytes.data(), GL_DYNAMIC_DRAW);
    return m_buffer.get();
}

void Buffer::download() {
    glBindBuffer(GL_COPY_READ_BUFFER, m_buffer.get());
    void* mapped =
        glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(m_bytes.size()), GL_MAP_READ_BIT);
    // If the mapping fails, the CPU bytes stay as they were.
    if (mapped) {
        std::memcpy(m_bytes.data(), mapped, m_bytes.size());
        glUnmapBuffer(GL_COPY_READ_BUFFER);
    }
}

} // namespace platform::gpu
