#include "platform/gl/filters/ShaderFilter.h"

#include "platform/foundation/Log.h"

namespace platform::gl {

ShaderFilter::ShaderFilter(std::string fragmentName, int inputCount)
    : m_fragmentName(std::move(fragmentName)), m_inputCount(inputCount == 2 ? 2 : 1) {}

ShaderFilter::~ShaderFilter() {
    auto& context = FilterContext::shared();
    if (m_program.isValid()) context.dispose(std::move(m_program));
    for (auto& input : m_inputs)
        if (input) context.dispose(std::move(input));
}

bool ShaderFilter::ensureProgram() {
    if (m_programTried) return m_program.isValid();
    m_programTried = true;
    if (!FilterContext::shared().isAvailable()) return false;
    m_program = FilterContext::shared().program(m_fragmentName);
    if (!m_program.isValid()) return false;
    m_program.use();
    for (auto& [name, value] : m_uniforms)
        upload(name, value);
    return true;
}

bool ShaderFilter::isProgramValid() {
    bool valid = false;
    FilterContext::shared().run([&] { valid = ensureProgram(); });
    return valid;
}

void ShaderFilter::upload(const std::string& name, UniformValue& value) {
    if (!value.located) {
        value.location = m_program.uniformLocation(name);
        value.located = true;
    }
    if (value.location < 0 || value.values.empty()) return;
    const GLint at = value.location;
    const float* v = value.values.data();
    switch (value.kind) {
    case UniformKind::Float:
        glUniform1f(at, v[0]);
        break;
    case UniformKind::Vec2:
        glUniform2f(at, v[0], v[1]);
        break;
    case UniformKind::Vec3:
        glUniform3f(at, v[0], v[1], v[2]);
        break;
    case UniformKind::FloatArray:
        glUniform1fv(at, static_cast<GLsizei>(value.values.size()), v);
        break;
    }
}

void ShaderFilter::store(const std::string& name, UniformKind kind, std::vector<float> values) {
    FilterContext::shared().run([&] {
        UniformValue& slot = m_uniforms[name];
        slot.kind = kind;
        slot.values = std::move(values);
        if (m_program.isValid() && m_program.use()) upload(name, slot);
    });
}

void ShaderFilter::writeUniform(const std::string& name, const std::vector<float>& values) {
    UniformValue& slot = m_uniforms[name];
    slot.kind = values.size() == 1   ? UniformKind::Float
                : values.size() == 2 ? UniformKind::Vec2
                : values.size() == 3 ? UniformKind::Vec3
                                     : UniformKind::FloatArray;
    slot.values = values;
    if (m_program.isValid()) upload(name, slot);
}

void ShaderFilter::setFloatUniform(const std::string& name, float value) {
    store(name, UniformKind::Float, {value});
}

void ShaderFilter::setVec2Uniform(const std::string& name, float x, float y) {
    store(name, UniformKind::Vec2, {x, y});
}

void ShaderFilter::setVec3Uniform(const std::string& name, float x, float y, float z) {
    store(name, UniformKind::Vec3, {x, y, z});
}

void ShaderFilter::setFloatArrayUniform(const std::string& name, const std::vector<float>& values) {
    store(name, UniformKind::FloatArray, values);
}

void ShaderFilter::newFrame(FilterFrame frame, int textureIndex) {
    if (textureIndex < 0 || textureIndex >= m_inputCount || !frame) return;
    m_inputs[textureIndex] = std::move(frame);
    m_received[textureIndex] = true;
    for (int i = 0; i < m_inputCount; ++i)
        if (!m_received[i]) return;
    FilterFrame inputs[2];
    for (int i = 0; i < m_inputCount; ++i) {
        inputs[i] = std::move(m_inputs[i]);
        m_inputs[i] = FilterFrame{};
        m_received[i] = false;
    }
    FilterFrame output = passesThrough(inputs[0]) ? inputs[0] : render(inputs);
    for (auto& input : inputs)
        input = FilterFrame{};
    deliver(std::move(output));
}

FilterFrame ShaderFilter::render(const FilterFrame* inputs) {
    if (!ensureProgram()) return {};
    const FilterFrame& first = inputs[0];
    auto output =
        FilterContext::shared().framebuffer(first.framebuffer->width(), first.framebuffer->height());
    if (!output) return {};
    output->bind();
    m_program.use();
    static const char* const kSamplerNames[2] = {"sourceImage", "secondImage"};
    for (int i = 0; i < m_inputCount; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, inputs[i].framebuffer->texture());
        glUniform1i(m_program.uniformLocation(kSamplerNames[i]), i);
    }
    bindExtraTextures(m_inputCount);
    willDraw(first);
    FilterContext::drawQuad(m_program);
    glActiveTexture(GL_TEXTURE0);
    return {output, first.renderScale};
}

} // namespace platform::gl
