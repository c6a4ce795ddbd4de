#include "platform/gl/filters/LookupFilter.h"

namespace platform::gl {

namespace {

const char* lookupShaderName() {
    auto& context = FilterContext::shared();
    bool floatTables = false;
    context.run([&] { floatTables = context.isAvailable() && context.hasSixteenBitTargets(); });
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
        auto& context = FilterContext::shared();
        m_floatTable = context.textureFrame(context.sixteenBitCopy(*input.framebuffer));
        m_tableSource = input.framebuffer;
    }
    if (!m_floatTable) return ShaderFilter::stageInputSampler(index, input);
    return {"secondImage", m_floatTable->texture(), m_floatTable, true};
}

} // namespace platform::gl
