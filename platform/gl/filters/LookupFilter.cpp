#include "platform/gl/filters/LookupFilter.h"

namespace platform::gl {

namespace {

const char* lookupShaderName() {
    auto& context = FilterContext::shared();
    bool floatTables = false;
    context.run([&] { floatTables = context.isAvailable() && context.hasLinearFloatTextures(); });
    return floatTables ? "lookupFloat" : "lookup";
}

} // namespace

LookupFilter::LookupFilter() : TwoInputShaderFilter(lookupShaderName()) {}

LookupFilter::~LookupFilter() {
    if (m_floatTable) FilterContext::shared().dispose(std::move(m_floatTable));
}

FilterStage::Sampler LookupFilter::stageInputSampler(int index, const FilterFrame& input) {
    if (index != 1 || fragmentName() != "lookupFloat") return ShaderFilter::stageInputSampler(index, input);
    if (m_tableSource.lock() != input.framebuffer || !m_floatTable) {
        const auto rgba = FilterContext::readRGBA(*input.framebuffer);
        std::vector<float> levels(rgba.size());
        for (std::size_t i = 0; i < rgba.size(); ++i)
            levels[i] = static_cast<float>(rgba[i]) / 255.0f;
        m_floatTable = FilterContext::shared().textureFrame(GLTexture::fromPixels(
            input.framebuffer->width(), input.framebuffer->height(), levels.data(), GL_FLOAT));
        m_tableSource = input.framebuffer;
    }
    if (!m_floatTable) return ShaderFilter::stageInputSampler(index, input);
    return {"secondImage", m_floatTable->texture(), m_floatTable, true};
}

} // namespace platform::gl
