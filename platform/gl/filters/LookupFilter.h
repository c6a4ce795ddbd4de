#pragma once
// Lookup-table filter: input 0 is the photo, input 1 the 512 x 512 table (8 x 8 tiles of
// 64 x 64, see resources/shaders/filters/lookup.fsh). A table always applies at full
// strength.

#include "platform/gl/filters/TwoInputShaderFilter.h"

namespace platform::gl {

class LookupFilter : public TwoInputShaderFilter {
public:
    LookupFilter() : TwoInputShaderFilter("lookup") {}

protected:
    bool isPerPixel() const override { return true; }
};

} // namespace platform::gl
