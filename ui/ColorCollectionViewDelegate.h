#pragma once
// Told which swatch the user tapped (optional).

#include "ui/ColorProperty.h"

#include <memory>

namespace tintora {

class ColorCollectionViewDelegate {
public:
    virtual ~ColorCollectionViewDelegate() = default;
    virtual void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
        (void)property;
    }
};

} // namespace tintora
