#pragma once
// Told which swatch of the palette strip the user tapped. Cell 0 is the entry to the
// colour picker and carries no colour.

#include "platform/graphics/Color.h"

namespace tintora {

class TNColorCollectionViewDelegate {
public:
    virtual ~TNColorCollectionViewDelegate() = default;
    virtual void colorSelectedFromColorCollection(const platform::graphics::Color& color) { (void)color; }
    virtual void colorPickerSelectedFromColorCollection() {}
};

} // namespace tintora
