/*
 * Holds the text colours and fonts of a title at rest and when selected, with defaults that serve
 * when no configuration is given.
 */
#pragma once
// The look of the album slide bar's titles.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>
#include <optional>

namespace mediapicker {

// Items share this object by pointer, so a changed value shows at their next colour or font
// update.
class DLTitleBarItemConfiguration {
public:
    platform::graphics::Color itemNormalColor = platform::graphics::Color::white(125 / 255.0);
    platform::graphics::Color itemSelectedColor = platform::graphics::Color::white(56 / 255.0);
    platform::graphics::Font itemNormalFont = platform::graphics::Font::systemFont(12);
    platform::graphics::Font itemSelectionFont = platform::graphics::Font::systemFont(12);
    std::optional<double> itemSelectedFontScale;
};

using DLTitleBarItemConfigurationPtr = std::shared_ptr<DLTitleBarItemConfiguration>;

} // namespace mediapicker
