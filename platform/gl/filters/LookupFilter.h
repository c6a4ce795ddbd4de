#pragma once
// Lookup-table filter: input 0 is the photo, input 1 the 512 x 512 table (8 x 8 tiles of
// 64 x 64, see resources/shaders/filters/lookup.fsh). A table always applies at full
// strength.
//
// The table's entries are read with float weights, never the 8-bit weights a texture unit
// may use for an 8-bit texture (they lose a level on a tenth of the colours). Where the driver
// has 3D textures of 16 bits a channel, the filter keeps the table as such a cube (exact, made
// again only when another table frame arrives) and reads it with one trilinear read
// (lookupCube.fsh); where it has 16-bit textures only, it keeps a 16-bit copy of the table and
// reads each of the two tiles with one bilinear read (lookupFloat.fsh); otherwise the shader
// reads the four texels of each tile itself (lookup.fsh).

#include "platform/gl/filters/TwoInputShaderFilter.h"

#include <memory>

namespace platform::gl {

class LookupFilter : public TwoInputShaderFilter {
public:
    LookupFilter();
    ~LookupFilter() override;

    // Starts the filter engine and builds the program of the lookup stage on the engine's
    // thread, ahead of the first photo shown through a look (the photo editor's first
    // frame), which then builds none; returns at once.
    static void warmUp();

protected:
    bool isPerPixel() const override { return true; }
    FilterStage::Sampler stageInputSampler(int index, const FilterFrame& input) override;

private:
    // GL thread only.
    std::weak_ptr<FilterFramebuffer> m_tableSource;
    std::shared_ptr<FilterFramebuffer> m_floatTable;
    std::shared_ptr<const void> m_cube; // the table as a 3D texture (see LookupFilter.cpp)
};

} // namespace platform::gl
