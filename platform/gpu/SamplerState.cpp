/*
 * Turns a SamplerDescriptor into a GL sampler object that keeps its device alive; filter and wrap
 * translate the enums on the way.
 */
#include "platform/gpu/SamplerState.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"

#include <GLES3/gl31.h>

namespace platform::gpu {

namespace {
GLint filter(SamplerFilter f) {
    return f == SamplerFilter::Linear ? GL_LINEAR : GL_NEAREST;
}
GLint wrap(SamplerAddressMode m) {
    switch (m) {
    case SamplerAddressMode::Repeat:
        return GL_REPEAT;
    case SamplerAddressMode::MirrorRepeat:
        return GL_MIRRORED_REPEAT;
    case SamplerAddressMode::ClampToEdge:
        break;
    }
    // ClampToEdge breaks out to here, and so does a value outside the enum, so the function
    // returns on every path.
    return GL_CLAMP_TO_EDGE;
}
} // namespace

std::shared_ptr<SamplerState> SamplerState::create(const std::shared_ptr<Device>& device,
                                                   const SamplerDescriptor& d) {
    if (!device || !device->makeCurrent()) return nullptr;
    std::shared_ptr<SamplerState> s(new SamplerState());
    s->m_device = device;
    s->m_descriptor = d;
    GLuint name = 0;
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, filter(d.minFilter));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, filter(d.magFilter));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(d.sAddressMode));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap(d.tAddressMode));
    s->m_sampler = GlName(name, GlResources::deleteSampler);
    return s;
}

// The body runs before the members are destroyed, so the context is made current before m_sampler
// is released; m_device, declared first, is released last.
SamplerState::~SamplerState() {
    if (m_device) m_device->makeCurrent();
}

} // namespace platform::gpu
