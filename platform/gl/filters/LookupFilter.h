#pragma once
// Lookup-table filter: input 0 is the photo, input 1 the 512 x 512 table (8 x 8 tiles of
// 64 x 64, see resources/shaders/filters/lookup.fsh). A table always applies at full
// strength.
//
// Where the driver draws into textures of 16 bits a channel, the filter keeps such a copy
// of the table (exact, drawn again only when another table frame arrives) and reads each of
// the two tiles with one bilinear read, filtered in float (lookupFloat.fsh); otherwise the shader reads the
// four texels of each tile itself (lookup.fsh), since 8-bit bilinear filtering may keep only 8 bits of its
// weights.

#include "platform/gl/filters/TwoInputShaderFilter.h"

#include <memory>

namespace platform::gl {

class LookupFilter : public TwoInputShaderFilter {
public:
    LookupFilter();
    ~LookupFilter() override;

protected:
    bool isPerPixel() const override { return true; }
    FilterStage::Sampler stageInputSampler(int index, const FilterFrame& input) override;

private:
    // GL thread only.
    std::weak_ptr<FilterFramebuffer> m_tableSource;
    std::shared_ptr<FilterFramebuffer> m_floatTable;
};

} // namespace platform::gl
