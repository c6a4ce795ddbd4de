// The digest that tells whether a save's picture is already on disk: a picture that differs
// anywhere (one byte of one pixel, its shape, its scale or orientation) must give another
// digest, or a changed picture would not be saved.

#include "platform/graphics/ImageDigest.h"
#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using platform::graphics::Image;
using platform::graphics::ImageDigest;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
using platform::graphics::Orientation;

namespace {

std::vector<std::uint8_t> digestTestPixels(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 rng(11);
    for (auto& b : px)
        b = static_cast<std::uint8_t>(rng());
    return px;
}

} // namespace

TEST(ImageDigestTest, EqualPicturesMatchAndAnyDifferenceShows) {
    const int w = 301, h = 257; // rows not a multiple of the hash's stripe, several bands
    const auto pixels = digestTestPixels(w, h);
    const auto base = ImageDigest::of(Image::create(w, h, pixels));
    EXPECT_EQ(ImageDigest::of(Image::create(w, h, pixels)), base) << "another image of the same pixels";
    EXPECT_EQ(ImageDigest::of(nullptr), ImageDigest{});

    struct Row {
        const char* name;
        std::function<ImagePtr()> make;
    };
    auto flipped = [&](std::size_t at) {
        auto px = pixels;
        px[at] ^= 1;
        return Image::create(w, h, std::move(px));
    };
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    const std::vector<Row> rows = {
        {"first byte", [&] { return flipped(0); }},
        {"last byte of a row's tail", [&] { return flipped(rowBytes - 1); }},
        {"a middle row", [&] { return flipped(rowBytes * 128 + 17); }},
        {"last byte", [&] { return flipped(pixels.size() - 1); }},
        {"rows swapped",
         [&] {
             auto px = pixels;
             std::swap_ranges(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(rowBytes),
                              px.begin() + static_cast<std::ptrdiff_t>(rowBytes));
             return Image::create(w, h, std::move(px));
         }},
        {"another scale", [&] { return Image::create(w, h, pixels, 2.0); }},
        {"another orientation", [&] { return Image::create(w, h, pixels, 1.0, Orientation::Right); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(ImageDigest::of(row.make()), base);
    }
    // The same bytes in another shape.
    const auto square = digestTestPixels(8, 8);
    EXPECT_NE(ImageDigest::of(Image::create(8, 8, square)), ImageDigest::of(Image::create(16, 4, square)));
}

TEST(ImageDigestTest, TheDigestDoesNotDependOnTheThreadCount) {
    auto image = Image::create(640, 480, digestTestPixels(640, 480));
    ImageUtils::setMaxThreads(1);
    const auto alone = ImageDigest::of(image);
    ImageUtils::setMaxThreads(0);
    EXPECT_EQ(ImageDigest::of(image), alone);
}
