#pragma once
// A shader filter of two inputs: `sourceImage` (input 0, which gives the output its size)
// and `secondImage` (input 1). It draws once both inputs have brought a frame since it
// last drew, whichever came first.

#include "platform/gl/filters/ShaderFilter.h"

namespace platform::gl {

class TwoInputShaderFilter : public ShaderFilter {
public:
    explicit TwoInputShaderFilter(std::string fragmentName) : ShaderFilter(std::move(fragmentName), 2) {}
};

} // namespace platform::gl
