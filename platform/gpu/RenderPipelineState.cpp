/*
 * Builds a render pipeline by linking a vertex and a fragment shader, then asks the linked program
 * which attributes, uniform blocks and texture units it uses. Those tables tell the encoder what
 * to bind for each draw. Any check that fails returns nullptr with a reason in `error`, and the
 * half-built objects clean up after themselves. GL calls need the device's program context, so
 * both create and the destructor make it current first.
 */
#include "platform/gpu/RenderPipelineState.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/GlResources.h"

#include <GLES3/gl31.h>

namespace platform::gpu {

namespace {

// Vertex blocks keep GL bindings 0 to 15 and fragment blocks move to 16 to 31, so both stages can
// use the same index.
constexpr int kFragmentBlockBase = 16;

int componentsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    default:
        // Zero marks a type that cannot be fed as a float array, such as a matrix or an integer;
        // create turns it into an error.
        return 0;
    }
}

} // namespace

GlName RenderPipelineState::link(const std::vector<unsigned>& shaders, std::string* log) {
    Device::countProgramBuild();
    GLuint program = glCreateProgram();
    // Ownership starts before linking, so the failure return below deletes the program too.
    GlName owned(program, GlResources::deleteProgram);
    for (unsigned s : shaders)
        glAttachShader(program, s);
    glLinkProgram(program);
    // A linked program no longer needs its shaders, and detaching them lets them be deleted or
    // linked again independently.
    for (unsigned s : shaders)
        glDetachShader(program, s);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            // GL's length counts the closing zero. The buffer has at least one character, so a
            // missing log becomes an empty string.
            std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
            glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
            *log = text.c_str();
        }
        return {};
    }
    return owned;
}

std::shared_ptr<RenderPipelineState> RenderPipelineState::create(const std::shared_ptr<Device>& device,
                                                                 const RenderPipelineDescriptor& d,
                                                                 std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<RenderPipelineState> {
        if (error) *error = why;
        return nullptr;
    };
    // Comes first because the linking and queries below need a current context.
    if (!device || !device->makeCurrentForPrograms()) return fail("no device");
    if (!d.vertexFunction || d.vertexFunction->functionType() != FunctionType::Vertex)
        return fail("the vertex function is missing or not a vertex function");
    if (!d.fragmentFunction || d.fragmentFunction->functionType() != FunctionType::Fragment)
        return fail("the fragment function is missing or not a fragment function");
    if (bytesPerPixel(d.colorAttachments[0].pixelFormat) == 0)
        return fail("colour attachment 0 has no valid pixel format");

    std::string log;
    GlName program = link({d.vertexFunction->glShader(), d.fragmentFunction->glShader()}, &log);
    if (!program)
        return fail("functions " + d.vertexFunction->name() + " and " + d.fragmentFunction->name() +
                    " do not link: " + log);

    std::shared_ptr<RenderPipelineState> state(new RenderPipelineState());
    state->m_device = device;
    state->m_descriptor = d;
    const GLuint p = program.get();

    GLint count = 0;
    glGetProgramInterfaceiv(p, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_LOCATION, GL_TYPE};
        GLint values[2] = {-1, 0};
        glGetProgramResourceiv(p, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 2, props, 2, nullptr, values);
        // Inputs such as gl_VertexID report location -1 and take no data from a buffer.
        if (values[0] < 0) continue; // built-ins
        const int components = componentsOf(static_cast<GLenum>(values[1]));
        if (components == 0)
            return fail("vertex attribute at location " + std::to_string(values[0]) +
                        " must be float, vec2, vec3 or vec4");
        state->m_attributes.push_back({values[0], components});
    }

    glGetProgramInterfaceiv(p, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE, GL_REFERENCED_BY_VERTEX_SHADER,
                                GL_REFERENCED_BY_FRAGMENT_SHADER};
        GLint v[4] = {0, 0, 0, 0};
        glGetProgramResourceiv(p, GL_UNIFORM_BLOCK, static_cast<GLuint>(i), 4, props, 4, nullptr, v);
        // A higher number would run into the fragment range or past the end of it.
        if (v[0] < 0 || v[0] >= kFragmentBlockBase)
            return fail("uniform block binding " + std::to_string(v[0]) + " out of range 0..15");
        // GL gives a block one binding for the whole program, so it could not follow the separate
        // vertex and fragment indices.
        if (v[2] && v[3])
            return fail("a uniform block is used by both stages; give each stage its own block");
        const bool vertex = v[2] != 0;
        // Fragment block 2 goes to GL binding 18, while vertex block 2 stays at 2. The maps are
        // still keyed by 2, the index passed to the encoder's setters.
        const unsigned glBinding = static_cast<unsigned>(vertex ? v[0] : kFragmentBlockBase + v[0]);
        glUniformBlockBinding(p, static_cast<GLuint>(i), glBinding);
        (vertex ? state->m_vertexBlocks : state->m_fragmentBlocks)[v[0]] = {glBinding,
                                                                            static_cast<std::size_t>(v[1])};
    }

    glGetProgramInterfaceiv(p, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_TYPE, GL_LOCATION};
        GLint v[2] = {0, -1};
        glGetProgramResourceiv(p, GL_UNIFORM, static_cast<GLuint>(i), 2, props, 2, nullptr, v);
        // Other uniforms are passed over, so plain ones outside a block get no value from the
        // encoder.
        if (v[0] == GL_SAMPLER_2D && v[1] >= 0) {
            GLint unit = 0;
            // A sampler uniform's value is its texture unit, which is also the index used for
            // setFragmentTexture and setFragmentSamplerState.
            glGetUniformiv(p, v[1], &unit);
            state->m_textureUnits.push_back(unit);
        }
    }
    // Handed over last; on the earlier failure returns the local `program` still owns the name and
    // deletes it.
    state->m_program = std::move(program);
    return state;
}

RenderPipelineState::~RenderPipelineState() {
    // Members are destroyed after this body, so the context is already current when m_program
    // deletes its GL program.
    if (m_device) m_device->makeCurrentForPrograms();
}

} // namespace platform::gpu
