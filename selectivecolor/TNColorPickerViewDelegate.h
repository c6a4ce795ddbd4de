#pragma once
// Told of every colour change in the HSB picker, of Done and of Cancel.

#include "platform/graphics/Color.h"

namespace tintora {

class TNColorPickerViewDelegate {
public:
    virtual ~TNColorPickerViewDelegate() = default;
    virtual void currentColorSelectionOfColorPicker(const platform::graphics::Color& color) { (void)color; }
    virtual void didFinishColorSelectionOfColorPicker(const platform::graphics::Color& color) { (void)color; }
    virtual void didCancelColorSelectionOfColorPicker() {}
};

} // namespace tintora
