#pragma once
// How the pop editor's swatch list reports a chosen preset.

#include "effects/core/PhotoPopEffect.h"

namespace tintora {

class EffectSelectionDelegate {
public:
    virtual ~EffectSelectionDelegate() = default;
    virtual void didSelectEffect(PhotoPopEffectType type) = 0;
};

} // namespace tintora
