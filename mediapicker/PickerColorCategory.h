#pragma once
// A colour from a hexadecimal text ("FC6767"): the text is read as one hexadecimal number
// from its start, so a text that does not begin with hexadecimal digits ("#FC6767") is 0,
// black.

#include "platform/graphics/Color.h"

#include <string>

namespace mediapicker {

class PickerColorCategory {
public:
    PickerColorCategory() = delete;
    static platform::graphics::Color colorWithHexaValue(const std::string& hex, double alpha);
};

} // namespace mediapicker
