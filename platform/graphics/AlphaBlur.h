#pragma once
// Blur of 8-bit planes: three passes of a box blur approximate a Gaussian of standard
// deviation `sigma` pixels; edges repeat the outermost pixel. Used for the alpha planes of
// custom drawing's shadows and the view renderer's layer shadows, and for the four
// interleaved channels of a frosted backdrop.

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

// How a plane lies in memory and how the box sums are divided.
struct BoxBlurOptions {
    // Bytes from one pixel to the next along a row: 1 for an alpha plane, 4 to blur each
    // channel of interleaved four-byte pixels (the only steps supported; others do nothing).
    int pixelStep = 1;
    // Box averages rounded to nearest rather than truncated (truncation darkens a little
    // each pass; shadows were tuned with it, a backdrop keeps its tone with rounding).
    bool rounded = false;
};

// The same blur with those options; `width` and the spans count pixels.
void blurPlane(unsigned char* data, int width, int height, int stride, double sigma,
               const BoxBlurOptions& options);
void blurPlaneSpans(unsigned char* data, int width, int height, int stride, double sigma,
                    std::vector<AlphaSpan>& spans, const BoxBlurOptions& options);

} // namespace platform::graphics
