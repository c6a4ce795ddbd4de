#include "platform/gl/filters/ShaderFilter.h"

#include "platform/foundation/Log.h"

namespace platform::gl {

namespace {

const std::string kShaderFilterSamplers[2] = {"sourceImage", "secondImage"};

} // namespace

ShaderFilter::ShaderFilter(std::string fragmentName, int inputCount)
    : m_fragmentName(std::move(fragmentName)), m_inputCount(inputCount == 2 ? 2 : 1) {}

ShaderFilter::~ShaderFilter() {
    auto& context = FilterContext::shared();
    for (auto& input : m_inputs)
        if (input) context.dispose(std::move(input));
}

bool ShaderFilter::ensureProgram() {
    if (m_program) return m_program->isValid();
    auto& context = FilterContext::shared();
    if (!context.isAvailable()) return false;
    // A per-pixel filter draws within the programs of its pass (see FilterContext).
    if (isPerPixel()) return context.stageShaderIsValid(m_fragmentName);
    m_program = &context.program(m_fragmentName);
    return m_program->isValid();
}

bool ShaderFilter::isProgramValid() {
    bool valid = false;
    FilterContext::shared().run([&] { valid = ensureProgram(); });
    return valid;
}

void ShaderFilter::store(const std::string& name, FilterUniform::Kind kind, std::vector<float> values) {
    FilterContext::shared().run([&] {
        FilterUniform& slot = m_uniforms[name];
        slot.kind = kind;
        slot.values = std::move(values);
    });
}

void ShaderFilter::writeUniform(const std::string& name, const std::vector<float>& values) {
    FilterUniform& slot = m_uniforms[name];
    slot.kind = values.size() == 1   ? FilterUniform::Kind::Float
                : values.size() == 2 ? FilterUniform::Kind::Vec2
                : values.size() == 3 ? FilterUniform::Kind::Vec3
                                     : FilterUniform::Kind::FloatArray;
    slot.values = values;
}

void ShaderFilter::setFloatUniform(const std::string& name, float value) {
    store(name, FilterUniform::Kind::Float, {value});
}

void ShaderFilter::setVec2Uniform(const std::string& name, float x, float y) {
    store(name, FilterUniform::Kind::Vec2, {x, y});
}

void ShaderFilter::setVec3Uniform(const std::string& name, float x, float y, float z) {
    store(name, FilterUniform::Kind::Vec3, {x, y, z});
}

void ShaderFilter::setFloatArrayUniform(const std::string& name, const std::vector<float>& values) {
    store(name, FilterUniform::Kind::FloatArray, values);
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
    FilterFrame output;
    if (handsInputOn(inputs)) {
        output = inputs[0];
    } else if (isPerPixel()) {
        output = addStage(inputs);
    } else {
        auto& context = FilterContext::shared();
        for (int i = 0; i < m_inputCount; ++i)
            inputs[i] = context.resolve(std::move(inputs[i]));
        if (inputs[0] && (m_inputCount < 2 || inputs[1])) output = render(inputs);
    }
    for (auto& input : inputs)
        input = FilterFrame{};
    deliver(std::move(output));
}

FilterFrame ShaderFilter::addStage(FilterFrame* inputs) {
    if (!ensureProgram()) return {};
    auto& context = FilterContext::shared();
    if (readsNeighbours()) inputs[0] = context.resolve(std::move(inputs[0]));
    for (int i = 1; i < m_inputCount; ++i)
        if (!(readsEnlargedInput(i) && inputs[i].stages.empty()))
            inputs[i] = context.resolve(std::move(inputs[i]));
    for (int i = 0; i < m_inputCount; ++i)
        if (!inputs[i]) return {};
    willDraw(inputs[0]);
    auto stage = std::make_shared<FilterStage>();
    stage->fragmentName = m_fragmentName;
    for (int i = 1; i < m_inputCount; ++i)
        stage->samplers.push_back(stageInputSampler(i, inputs[i]));
    addStageSamplers(*stage);
    stage->uniforms.assign(m_uniforms.begin(), m_uniforms.end());
    FilterFrame output = std::move(inputs[0]);
    output.stages.push_back(std::move(stage));
    return output;
}

FilterStage::Sampler ShaderFilter::stageInputSampler(int index, const FilterFrame& input) {
    return {kShaderFilterSamplers[index], input.framebuffer->texture(), input.framebuffer};
}

FilterFrame ShaderFilter::render(const FilterFrame* inputs) {
    if (!ensureProgram()) return {};
    const FilterFrame& first = inputs[0];
    auto output =
        FilterContext::shared().framebuffer(first.framebuffer->width(), first.framebuffer->height());
    if (!output) return {};
    output->bind();
    m_program->use();
    for (int i = 0; i < m_inputCount; ++i) {
        FilterContext::bindTexture(i, inputs[i].framebuffer->texture(), false);
        glUniform1i(m_program->uniformLocation(kShaderFilterSamplers[i]), i);
    }
    willDraw(first);
    for (const auto& [name, value] : m_uniforms)
        value.upload(m_program->uniformLocation(name));
    FilterContext::drawQuad(*m_program);
    glActiveTexture(GL_TEXTURE0);
    return {output, first.renderScale, {}, nullptr};
}

} // namespace platform::gl
