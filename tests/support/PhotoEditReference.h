#pragma once
// The photo editor's whole chain on the CPU, worked out from the value the editor renders
// (PhotoEditParams) with the filter references of FilterReference.h: lookup, then
// brightness, saturation, hue, white balance, exposure, highlight and shadow, RGB, sharpen,
// contrast, tone curve, vignette, lens blur, the lens blur's darkening.

#include "photoeditor/PhotoEditParams.h"
#include "tests/support/FilterReference.h"

namespace filterref {

// `photo` is the photo at the size rendered, `renderScale` times its full pixel size
// (pixel-unit settings are in full-photo pixels and scale as the engine scales them).
Pixels photoEditChain(const Pixels& photo, const Pixels& lut, const tintora::PhotoEditParams& params,
                      double renderScale = 1.0);

// The vignette and the selective blur of the parameters, for a photo of w x h pixels.
Vignette vignetteOf(const tintora::PhotoEditVignette& v, double w, double h);
SelectiveBlur selectiveBlurOf(const tintora::PhotoEditLensBlur& lens, double w, double h);

} // namespace filterref
