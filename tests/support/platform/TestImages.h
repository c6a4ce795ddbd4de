#pragma once
// Images that tests build in code. Colours are named red, green, blue, alpha, whatever order
// the pixels are stored in, so no test spells the byte order of an image.

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform_test {

// One pixel's components as an image stores them (premultiplied by alpha).
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    static constexpr Rgba grey(std::uint8_t level) { return {level, level, level, 255}; }
};

// A w x h image of one colour, scale 1, upright.
inline platform::graphics::ImagePtr solidImage(int w, int h, Rgba colour) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = colour.b;
        px[i + 1] = colour.g;
        px[i + 2] = colour.r;
        px[i + 3] = colour.a;
    }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// `image` with its stored pixels in x, y, w, h (clipped to the image) of `colour`; scale and
// orientation kept.
inline platform::graphics::ImagePtr withRect(const platform::graphics::ImagePtr& image, int x, int y, int w,
                                             int h, Rgba colour) {
    const int iw = image->pixelWidth(), ih = image->pixelHeight();
    std::vector<std::uint8_t> px = image->pixels();
    for (int row = std::max(0, y); row < std::min(ih, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(iw, x + w); ++col) {
            auto* p = &px[(static_cast<std::size_t>(row) * iw + col) * 4];
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = colour.a;
        }
    return platform::graphics::Image::create(iw, ih, std::move(px), image->scale(), image->orientation());
}

} // namespace platform_test
