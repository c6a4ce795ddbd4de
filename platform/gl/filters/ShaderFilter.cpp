/*
 * Runs one fragment shader over frames arriving at one or two inputs and delivers the result.
 * newFrame collects the inputs, then takes one of three ways: hand the first input on, add a stage
 * to it for a later combined draw (addStage), or draw now into a new framebuffer (render). Uniform
 * values live in m_values, in step with m_names, and setUniform changes them on the GL thread so
 * that they never change during a draw. ensureProgram must succeed before either drawing path uses
 * the shader.
 */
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
    // A two-input filter may still hold a frame that was waiting for its partner.
    for (auto& input : m_inputs)
        if (input) context.dispose(std::move(input));
}

bool ShaderFilter::ensureProgram() {
    if (m_loaded) return m_valid;
    auto& context = FilterContext::shared();
    // Returns before m_loaded is set, so an unavailable context is asked again next time, whereas
    // a shader that failed is not.
    if (!context.isAvailable()) return false;
    m_loaded = true;
    // A per-pixel filter draws within the programs of its pass (see FilterContext).
    if (isPerPixel()) {
        m_valid = context.stageShaderIsValid(m_fragmentName, m_names);
        return m_valid;
    }
    m_program = &context.program(m_fragmentName);
    m_valid = m_program->isValid() && m_program->lookUpUniforms(m_names, m_locations, m_fragmentName);
    // Pads to one location per uniform even if the lookup failed, so that the samplers' locations
    // start at m_names.size(), where render looks for them. With two uniforms and two inputs they
    // are at 2 and 3.
    m_locations.resize(m_names.size(), -1);
    for (int i = 0; i < m_inputCount; ++i)
        m_locations.push_back(m_program->uniformLocation(kShaderFilterSamplers[i]));
    return m_valid;
}

bool ShaderFilter::isProgramValid() {
    bool valid = false;
    FilterContext::shared().run([&] { valid = ensureProgram(); });
    return valid;
}

void ShaderFilter::store(std::size_t index, std::vector<float> values) {
    FilterContext::shared().run([&] { m_values[index].values = std::move(values); });
}

void ShaderFilter::setUniform(FloatUniform uniform, float value) {
    store(uniform.index, {value});
}

void ShaderFilter::setUniform(Vec2Uniform uniform, float x, float y) {
    store(uniform.index, {x, y});
}

void ShaderFilter::setUniform(Vec3Uniform uniform, float x, float y, float z) {
    store(uniform.index, {x, y, z});
}

void ShaderFilter::setUniform(FloatArrayUniform uniform, std::vector<float> values) {
    store(uniform.index, std::move(values));
}

// Writes without going through run, so it must be called on the GL thread, for instance from
// willDraw.
void ShaderFilter::writeUniform(FloatUniform uniform, float value) {
    m_values[uniform.index].values = {value};
}

void ShaderFilter::writeUniform(Vec2Uniform uniform, float x, float y) {
    m_values[uniform.index].values = {x, y};
}

void ShaderFilter::newFrame(FilterFrame frame, int textureIndex) {
    if (textureIndex < 0 || textureIndex >= m_inputCount || !frame) return;
    // A second frame at the same input replaces one still waiting for its partner.
    m_inputs[textureIndex] = std::move(frame);
    m_received[textureIndex] = true;
    for (int i = 0; i < m_inputCount; ++i)
        if (!m_received[i]) return;
    // Inputs and flags are cleared before any drawing, so the next output needs a new frame at
    // every input.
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
        // These filters sample a finished texture, so stages still pending on an input are drawn
        // first. If that fails the output stays empty and deliver drops it.
        for (int i = 0; i < m_inputCount; ++i)
            inputs[i] = context.resolve(std::move(inputs[i]));
        if (inputs[0] && (m_inputCount < 2 || inputs[1])) output = render(inputs);
    }
    // Lets go of the inputs before delivering, so their framebuffers are not held by this function
    // while the targets are served.
    for (auto& input : inputs)
        input = FilterFrame{};
    deliver(std::move(output));
}

FilterFrame ShaderFilter::addStage(FilterFrame* inputs) {
    if (!ensureProgram()) return {};
    auto& context = FilterContext::shared();
    // A pending stage yields just the current pixel's colour; a filter that reads neighbours needs
    // the earlier stages drawn to a texture.
    if (readsNeighbours()) inputs[0] = context.resolve(std::move(inputs[0]));
    // Later inputs are read as textures, so they must be drawn too, unless all that is left is an
    // enlargement the shader applies itself.
    for (int i = 1; i < m_inputCount; ++i)
        if (!(readsEnlargedInput(i) && inputs[i].stages.empty()))
            inputs[i] = context.resolve(std::move(inputs[i]));
    for (int i = 0; i < m_inputCount; ++i)
        if (!inputs[i]) return {};
    // Must precede the uniform loop below, because the hook may still write values for this frame.
    willDraw(inputs[0]);
    auto stage = std::make_shared<FilterStage>();
    stage->fragmentName = m_fragmentName;
    for (int i = 1; i < m_inputCount; ++i)
        stage->samplers.push_back(stageInputSampler(i, inputs[i]));
    addStageSamplers(*stage);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        stage->uniforms.emplace_back(m_names[i], m_values[i]);
    // The output keeps the first input's framebuffer, scale and earlier stages; appending the new
    // stage last preserves the order of the filters.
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
    // The output takes its size from the first input, whatever the size of the second.
    auto output =
        FilterContext::shared().framebuffer(first.framebuffer->width(), first.framebuffer->height());
    if (!output) return {};
    output->bind();
    m_program->use();
    for (int i = 0; i < m_inputCount; ++i) {
        FilterContext::bindTexture(i, inputs[i].framebuffer->texture(), false);
        glUniform1i(m_locations[m_names.size() + static_cast<std::size_t>(i)], i);
    }
    // Called before the upload, so values written by the hook reach this draw.
    willDraw(first);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_values[i].upload(m_locations[i]);
    FilterContext::drawQuad(*m_program);
    // Leaves unit 0 active after a second input may have selected unit 1.
    glActiveTexture(GL_TEXTURE0);
    return {output, first.renderScale, {}, nullptr};
}

} // namespace platform::gl
