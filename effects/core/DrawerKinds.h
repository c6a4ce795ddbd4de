#pragma once
// Every effect drawer's pipeline, named once: the drawer builds its pipeline from it, and the
// launch's warm-up builds the same pipeline ahead (EffectWarmUp).

#include "effects/core/DrawerPipeline.h"

namespace tintora::drawerKinds {

using Kind = DrawerPipeline::Kind;
using Blending = DrawerPipeline::Blending;

inline const Kind backgroundBlur{"backgroundBlurFragment", false};
inline const Kind basic{"basicDrawerFragment", false};
inline const Kind doubleExpo{"doubleExpoDrawerFragment", false};
inline const Kind overlay{"overlayDrawerFragment", false};
inline const Kind transform{"transformDrawFragment", true};
inline const Kind mask{"maskDrawerFragment", true, Blending::sourceOver};
inline const Kind masked{"maskedMetalDrawerFragment", false};
inline const Kind imageMasking{"imageMaskingDrawerFragment", false};
inline const Kind colorExtract{"colorExtractMetalDrawerFragment", true};
inline const Kind colorExtractMax{"colorExtractMetalDrawerFragment", true, Blending::max};
inline const Kind maxBlending{"maxBlendingMetalDrawerFragment", false};
inline const Kind photoPop{"PhotoPopDrawerFragment", false};

} // namespace tintora::drawerKinds
