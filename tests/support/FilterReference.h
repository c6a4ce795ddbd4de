#pragma once
// CPU references of the filter engine's shaders and of the photo editor's chain, for the
// tests and the benchmarks. Each filter takes and gives straight-colour RGBA floats (top
// row first) and ends like a GL pass into an RGBA8 frame: clamped to 0..1 and rounded to
// 8 bits. The formulas are the ones written in resources/shaders/filters/*.fsh.
// A per-pixel filter given `quantize` false only clamps, as a stage inside one pass of
// several per-pixel filters does (the engine runs consecutive ones in one pass).

#include "platform/gl/filters/ToneCurve.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace filterref {

using platform::graphics::ImagePtr;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<float> rgba; // 4 floats a pixel, straight colour, 0..1

    Pixels() = default;
    Pixels(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
    float* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The pixel at (x, y) with the edge repeated beyond the edge.
    const float* clamped(int x, int y) const;
};

// Upright, straight colour (as the engine uploads it).
Pixels fromImage(const ImagePtr& image);
// Premultiplied 8-bit image of the (quantised) pixels.
ImagePtr toImage(const Pixels& pixels);
// What an RGBA8 frame keeps: each value clamped to 0..1 and rounded to a level.
void quantize(Pixels& pixels);

// A small picture with gradients, hard edges, saturated and near-black colours, opaque.
ImagePtr testPattern(int width = 64, int height = 48);
// A photo-like picture: smooth gradients, soft shapes and some fine texture.
ImagePtr photoLike(int width, int height);
// A checkerboard of `cell`-pixel squares of two greys.
ImagePtr checkerboard(int width, int height, int cell, std::uint8_t dark, std::uint8_t light);

// ---- the standard filters (one pass each)
Pixels brightness(const Pixels& in, float value, bool quantize = true);
Pixels saturation(const Pixels& in, float value, bool quantize = true);
Pixels contrast(const Pixels& in, float value, bool quantize = true);
Pixels hue(const Pixels& in, float degrees, bool quantize = true);
Pixels sharpen(const Pixels& in, float sharpness, bool quantize = true);
Pixels whiteBalance(const Pixels& in, float kelvin, float tint, bool quantize = true);
Pixels rgb(const Pixels& in, float red, float green, float blue, bool quantize = true);
Pixels highlightShadow(const Pixels& in, float shadows, float highlights, bool quantize = true);
Pixels exposure(const Pixels& in, float value, bool quantize = true);
Pixels toneCurve(const Pixels& in, const platform::gl::ToneCurve::ChannelTables& tables,
                 bool quantize = true);
// A curve's control points (x increasing, in 0..1 x 0..1); empty stands for the straight line.
using CurvePoints = std::vector<platform::gl::ToneCurve::Point>;
// The tone-curve tables worked out here from the points: each curve a natural cubic spline
// through its points (flat beyond the end points, held in 0..1), entry i = round(255 *
// curve(i / 255)); a channel's own curve applies first, the composite curve to its result.
platform::gl::ToneCurve::ChannelTables curveTables(const CurvePoints& composite, const CurvePoints& red,
                                                   const CurvePoints& green, const CurvePoints& blue);
// Whether the tables change no level.
bool isIdentity(const platform::gl::ToneCurve::ChannelTables& tables);
// `lut` is a 512 x 512 table of 8 x 8 tiles, read with bilinear filtering.
Pixels lookup(const Pixels& in, const Pixels& lut, bool quantize = true);
// The exact separable Gaussian (taps -ceil(3 sigma)..ceil(3 sigma), weights
// exp(-i^2 / (2 sigma^2)) normalised, edges repeated), sigma in pixels; 0 returns the input.
Pixels gaussianBlur(const Pixels& in, double sigma);

// The identity table: level (r, g, b) at tile b, (x, y) = (r, g) inside it.
ImagePtr identityLookupImage();

// ---- the photo editor's own filters
struct Vignette {
    double centerX = 0.5, centerY = 0.5; // texture fractions, y downward
    double start = 0.5;                  // pixels
    double end = 0.25;                   // fraction of the width, before the factor 1.8
    double inner = 0, outer = 0;
    double imageWidth = 1, imageHeight = 1; // pixels
};
Pixels vignette(const Pixels& in, const Vignette& v, bool quantize = true);
struct SelectiveBlur {
    double blurRadius = 5;             // pixels (sigma)
    double pointX = 0.5, pointY = 0.5; // texture fractions
    double radius = 0.1875;            // outer radius, fraction of the width
    double blurSize = 0.09375;         // sharp radius, fraction of the width
    double imageWidth = 1, imageHeight = 1;
};
// The selective mix of a sharp frame and its blurred copy.
Pixels selectiveMix(const Pixels& sharp, const Pixels& blurred, const SelectiveBlur& s, bool quantize = true);

// ---- comparing
struct Difference {
    int maximum = 0;                         // largest channel difference in levels
    double mean = 0;                         // mean channel difference (colour channels)
    double withinFraction(int levels) const; // share of pixels whose channels are all within
    std::vector<int> perPixel;               // largest channel difference of each pixel
};
// a and b of the same size; compares straight colour of opaque images.
Difference compare(const ImagePtr& a, const ImagePtr& b);

} // namespace filterref
