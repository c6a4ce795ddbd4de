#pragma once
// Shadows drawn on a coarser pixel grid: the shape's alpha is drawn `factor` times smaller,
// blurred there and scaled back up bilinearly. The coarse blur is chosen so that it, the box
// of a coarse pixel and the bilinear scaling together spread alpha as far as the exact blur,
// so for a blur of a few pixels or more the shadow looks the same (within a few levels of
// alpha) at a fraction of the cost: the shape is rasterised on factor² fewer pixels and blurred
// with a radius factor times smaller.

#include "platform/graphics/AlphaBlur.h"

#include <cstddef>
#include <vector>

namespace platform::graphics {

// The grid factor for a blur of deviation `sigma` device pixels: 1 (draw exactly) below
// 3 pixels, otherwise the largest that keeps 1.5 coarse pixels of deviation, at most 4.
int coarseShadowFactor(double sigma);

// The deviation, in coarse pixels, to blur with on a grid `factor` times coarser.
double coarseShadowSigma(double sigma, int factor);

// Scales `low` (lw × lh, zero outside `lowSpans`, one per row) up `factor` times into `out`
// (w × h, w <= lw · factor, h <= lh · factor): coarse pixel (i, j) covers pixels
// [i · factor, (i + 1) · factor) × [j · factor, ...) and each pixel takes the bilinear mix of
// the coarse pixels around its centre, edges repeated. Only the pixels near `lowSpans` are
// written; `outSpans` (one per row of `out`) covers every pixel written.
void upsampleAlphaPlaneSpans(const unsigned char* low, int lw, int lh, int lowStride,
                             const std::vector<AlphaSpan>& lowSpans, int factor, unsigned char* out, int w,
                             int h, int stride, std::vector<AlphaSpan>& outSpans);

// A zero-filled scratch plane of at least `bytes` for this thread, kept between shadows:
// whoever writes into it zeroes what it wrote (clearScratchAlphaPlane) before the next call.
unsigned char* scratchAlphaPlane(std::size_t bytes);
void clearScratchAlphaPlane(unsigned char* plane, int stride, const std::vector<AlphaSpan>& spans);

} // namespace platform::graphics
