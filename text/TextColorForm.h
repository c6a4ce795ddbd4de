#pragma once
// The colour text form of stored layouts. A grey colour (equal red, green and blue) is written
// as two components "%f, %f" (level, alpha), any other as four "%f, %f, %f, %f" (red, green,
// blue, alpha); white is "1.000000, 1.000000". Reading splits on ", ": two parts make a grey
// with alpha, four an RGB colour with alpha, each read in single precision. Any other text
// cannot be read (nullopt).

#include "platform/graphics/Color.h"

#include <optional>
#include <string>

namespace tintora {

struct TextColorForm {
    static std::string toString(const platform::graphics::Color& color);
    static std::optional<platform::graphics::Color> fromString(const std::string& text);
};

} // namespace tintora
