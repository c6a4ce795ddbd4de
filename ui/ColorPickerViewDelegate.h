#pragma once
// Told of the live colour, the final colour and cancellation (all optional).

#include "platform/graphics/Color.h"

#include <optional>

namespace tintora {

class ColorPickerView;

class ColorPickerViewDelegate {
public:
    virtual ~ColorPickerViewDelegate() = default;
    // Every touch that moves the crosshair; none when the colour could not be read.
    virtual void currentColorSelectionOfColorPicker(const std::optional<platform::graphics::Color>& color) {
        (void)color;
    }
    virtual void didFinishColorSelectionOfColorPicker(const platform::graphics::Color& color) { (void)color; }
    virtual void didCancelColorSelectionOfColorPicker() {}
};

} // namespace tintora
