#pragma once
// Blur of an 8-bit alpha plane (shadows): three passes of a box blur approximate a Gaussian
// of standard deviation `sigma` pixels. Used by custom drawing's shadows and by the view
// renderer's layer shadows.

namespace platform::graphics {

void blurAlphaPlane(unsigned char* data, int width, int height, int stride, double sigma);

} // namespace platform::graphics
