/*
 * Compiles a compute kernel once per threadgroup size and keeps the linked programs in a map keyed
 * by that size. Creation builds one size straight away to prove that the kernel compiles, and
 * `variant` builds others when a dispatch first asks for them. After linking, `build` asks GL
 * which images, textures and blocks the program uses, and the compute encoder later binds from
 * those lists.
 */
#include "platform/gpu/ComputePipelineState.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/RenderPipelineState.h"

#include <GLES3/gl31.h>

namespace platform::gpu {

std::shared_ptr<ComputePipelineState> ComputePipelineState::create(const std::shared_ptr<Device>& device,
                                                                   const std::shared_ptr<Function>& function,
                                                                   std::string* error) {
    // Uses the program form of the context check, so pipelines can also be created on the
    // background thread while the device is being prepared.
    if (!device || !device->makeCurrentForPrograms()) {
        if (error) *error = "no device";
        return nullptr;
    }
    if (!function || function->functionType() != FunctionType::Kernel) {
        if (error) *error = "the function is missing or not a kernel";
        return nullptr;
    }
    std::shared_ptr<ComputePipelineState> state(new ComputePipelineState());
    state->m_device = device;
    state->m_function = function;
    GLint maxThreads = 0;
    glGetIntegerv(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS, &maxThreads);
    state->m_maxThreads = maxThreads;
    // Building a first variant now reports compile errors to the caller instead of at the first
    // dispatch. Its 8 * 8 * 1 = 64 threads are below the 128 that OpenGL ES 3.1 guarantees.
    if (!state->build({8, 8, 1}, error)) return nullptr;
    return state;
}

ComputePipelineState::~ComputePipelineState() {
    // The variants are destroyed after this body and before `m_device`, so their programs are
    // released with the context current.
    if (m_device) m_device->makeCurrentForPrograms();
}

const ComputePipelineState::Variant* ComputePipelineState::variant(const Size3& size) {
    auto key = std::make_tuple(size.width, size.height, size.depth);
    auto it = m_variants.find(key);
    if (it == m_variants.end()) {
        std::string error;
        if (!build(size, &error)) {
            platform::foundation::log::error("GPU: kernel " + m_function->name() + ": " + error);
            // The failure is cached as a null entry, so a bad size is compiled and logged once and
            // later calls return nullptr directly.
            m_variants[key] = nullptr;
            return nullptr;
        }
        // A successful build has inserted the entry, so the lookup is repeated.
        it = m_variants.find(key);
    }
    return it->second.get();
}

bool ComputePipelineState::build(const Size3& size, std::string* error) {
    auto key = std::make_tuple(size.width, size.height, size.depth);
    // With a limit of 128, 16x8x1 is exactly allowed and 16x16x1 = 256 is refused. The cast makes
    // the product be computed as long.
    if (size.width <= 0 || size.height <= 0 || size.depth <= 0 ||
        static_cast<long>(size.width) * size.height * size.depth > m_maxThreads) {
        if (error) *error = "threadgroup size out of range";
        return false;
    }
    std::string log;
    GlName shader = Function::compile(GL_COMPUTE_SHADER, m_function->kernelSource(size), &log);
    // The shader object is needed only until linking and is released when this method ends.
    // Compile and link errors share one log.
    GlName program = shader ? RenderPipelineState::link({shader.get()}, &log) : GlName();
    if (!program) {
        if (error) *error = log;
        return false;
    }
    auto v = std::make_unique<Variant>();
    const GLuint p = program.get();
    v->gridUniform = glGetUniformLocation(p, "tintora_threadsPerGrid");
    GLint count = 0;
    glGetProgramInterfaceiv(p, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_TYPE, GL_LOCATION};
        GLint t[2] = {0, -1};
        glGetProgramResourceiv(p, GL_UNIFORM, static_cast<GLuint>(i), 2, props, 2, nullptr, t);
        // Uniforms inside blocks have no location; they are reached through the block lists below.
        if (t[1] < 0) continue;
        GLint unit = 0;
        if (t[0] == GL_IMAGE_2D) {
            // An image or sampler uniform holds its unit as its value. Read right after linking,
            // this is the binding given in the shader source.
            glGetUniformiv(p, t[1], &unit);
            v->imageUnits.push_back(unit);
        } else if (t[0] == GL_SAMPLER_2D) {
            glGetUniformiv(p, t[1], &unit);
            v->textureUnits.push_back(unit);
        }
    }
    const GLenum bindingProp = GL_BUFFER_BINDING;
    glGetProgramInterfaceiv(p, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLint binding = 0;
        glGetProgramResourceiv(p, GL_UNIFORM_BLOCK, static_cast<GLuint>(i), 1, &bindingProp, 1, nullptr,
                               &binding);
        // The encoder uses this number both as the GL binding point and as the index given to
        // setBuffer or setBytes.
        v->uniformBlocks.push_back(binding);
    }
    glGetProgramInterfaceiv(p, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLint binding = 0;
        glGetProgramResourceiv(p, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &bindingProp, 1,
                               nullptr, &binding);
        v->storageBlocks.push_back(binding);
    }
    v->program = std::move(program);
    // Stored only once complete, and held by pointer, so a Variant handed out stays put while
    // other sizes are added.
    m_variants[key] = std::move(v);
    return true;
}

} // namespace platform::gpu
