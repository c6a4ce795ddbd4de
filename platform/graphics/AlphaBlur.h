#pragma once
// Blur of an 8-bit alpha plane (shadows): three passes of a box blur approximate a Gaussian
// of standard deviation `sigma` pixels. Used by custom drawing's shadows and by the view
// renderer's layer shadows.

#include <vector>

namespace platform::graphics {

void blurAlphaPlane(unsigned char* data, int width, int height, int stride, double sigma);

// The columns [begin, end) of one row that may hold non-zero alpha (none when begin >= end).
struct AlphaSpan {
    int begin = 0;
    int end = 0;
};

// How far the blur spreads alpha on each side, in pixels (0 when `sigma` gives no blur).
int alphaBlurReach(double sigma);

// The same blur (the same result, pixel for pixel) of a plane that is zero outside `spans`
// (one per row): only the spans and their reach are read and written, and on return `spans`
// covers every non-zero pixel of the result.
void blurAlphaPlaneSpans(unsigned char* data, int width, int height, int stride, double sigma,
                         std::vector<AlphaSpan>& spans);

} // namespace platform::graphics
