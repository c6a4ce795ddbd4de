/*
 * Checks the image helpers on small pictures whose results can be worked out by hand: turning
 * upright, resizing, fitting, cropping, converting colour and alpha, and sharing pixel buffers.
 * The orientation and crop tests give every stored pixel its own colour and translate the result
 * back to indices, so a misplaced pixel appears as a wrong number in a list. The resize tests
 * mostly use grey levels, where one channel tells the whole answer. The thread limit is shared by
 * the whole process, so a test that changes it has to put it back.
 */
#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/DrawingContext.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::graphics;

namespace {

// Six distinct opaque colours, indexed 0…5, stored as a 3×2 grid row by row.
std::uint32_t colourOf(int index) {
    const std::uint32_t c[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    return c[index];
}

// The stored pixels are the same for every orientation; only the tag differs, so any change in the
// upright picture comes from how the tag is applied.
ImagePtr utilsPattern3x2(Orientation o) {
    std::vector<std::uint8_t> px(3 * 2 * 4);
    for (int i = 0; i < 6; ++i) {
        std::uint32_t v = colourOf(i); // ARGB in a little-endian word = BGRA bytes
        std::memcpy(&px[i * 4], &v, 4);
    }
    return Image::create(3, 2, px, 1.0, o);
}

std::vector<int> indicesOf(const Image& img) {
    std::vector<int> out;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, img.pixelAt(x, y), 4);
            // A colour outside the six stays -1, so a blended pixel fails the comparison instead
            // of passing for a neighbour.
            int idx = -1;
            for (int i = 0; i < 6; ++i)
                if (colourOf(i) == v) idx = i;
            out.push_back(idx);
        }
    return out;
}

// Needs w * h values, row by row. Blue, green and red are equal and alpha is full, so the tests
// read channel 0 alone.
ImagePtr grey(int w, int h, const std::vector<int>& values) {
    std::vector<std::uint8_t> px;
    for (int v : values)
        px.insert(px.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
    return Image::create(w, h, px);
}

} // namespace

TEST(ImageUtils, AllEightExifOrientationsDrawUpright) {
    struct Case {
        int exif;
        int width, height;
        std::vector<int> upright; // colour indices, row by row
    };
    // EXIF 6 as an example: the stored rows 0 1 2 / 3 4 5 turn a quarter clockwise into 3 0 / 4 1
    // / 5 2. Values 5 to 8 swap width and height.
    const Case cases[] = {
        {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
        {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
        {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("EXIF " + std::to_string(c.exif));
        auto img = utilsPattern3x2(orientationFromExif(c.exif));
        EXPECT_EQ(exifValue(img->orientation()), c.exif);
        EXPECT_EQ(img->size(), (Size{double(c.width), double(c.height)}));
        auto up = ImageUtils::drawUpright(img);
        ASSERT_EQ(up->pixelWidth(), c.width);
        ASSERT_EQ(up->pixelHeight(), c.height);
        EXPECT_EQ(up->orientation(), Orientation::Up);
        EXPECT_EQ(indicesOf(*up), c.upright);
        // The drawing context applies the same orientation when drawing the image.
        auto ctx = DrawingContext::createImageContext(img->size());
        // Smoothing could mix neighbouring colours, and indicesOf would no longer recognise them.
        ctx->setInterpolationQuality(InterpolationQuality::None);
        ctx->drawImage(img, Rect(Point{}, img->size()));
        EXPECT_EQ(indicesOf(*ctx->makeImage()), c.upright);
    }
}

TEST(ImageUtils, AreaFilterAveragesCoveredPixels) {
    // Integral factor: each 2×2 block averages.
    auto a = ImageUtils::resize(grey(4, 2, {0, 100, 200, 200, 100, 200, 0, 40}), 2, 1);
    ASSERT_TRUE(a);
    // The left block holds 0, 100, 100 and 200, the right one 200, 200, 0 and 40: 400 / 4 and 440
    // / 4.
    EXPECT_EQ(a->pixelAt(0, 0)[0], 100);
    EXPECT_EQ(a->pixelAt(1, 0)[0], 110);
    // Fractional factor 3 → 2: the middle pixel is split between both targets.
    auto b = ImageUtils::resize(grey(3, 1, {0, 255, 0}), 2, 1);
    // Each target spans 1.5 source pixels: (0 * 1 + 255 * 0.5) / 1.5 = 85.
    EXPECT_EQ(b->pixelAt(0, 0)[0], 85);
    EXPECT_EQ(b->pixelAt(1, 0)[0], 85);
    // Large factor: the mean of the whole image survives.
    std::vector<int> stripes;
    // Each of the three targets covers 22 columns, 11 of them bright, so the mean is 127.5 and may
    // round either way.
    for (int i = 0; i < 66 * 66; ++i)
        stripes.push_back((i % 66) % 2 ? 255 : 0);
    auto c = ImageUtils::resize(grey(66, 66, stripes), 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(c->pixelAt(x, y)[0], 127.5, 0.5);
    // 64 → 3: a third of a column at each seam; 10⅓ bright columns out of 21⅓.
    std::vector<int> narrow;
    for (int i = 0; i < 64; ++i)
        narrow.push_back(i % 2 ? 255 : 0);
    // The first target takes columns 0 to 20 whole and a third of column 21, which is bright: 255
    // * 10⅓ / 21⅓ is about 123.5, rounded to 124.
    EXPECT_EQ(ImageUtils::resize(grey(64, 1, narrow), 3, 1)->pixelAt(0, 0)[0], 124);
    // Enlarging interpolates between neighbours and keeps the ends.
    auto d = ImageUtils::resize(grey(2, 1, {0, 200}), 4, 1);
    // Target centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
    // at the ends; the inner two give 200 * 0.25 and 200 * 0.75.
    EXPECT_EQ(d->pixelAt(0, 0)[0], 0);
    EXPECT_EQ(d->pixelAt(1, 0)[0], 50);
    EXPECT_EQ(d->pixelAt(2, 0)[0], 150);
    EXPECT_EQ(d->pixelAt(3, 0)[0], 200);
}

TEST(ImageUtils, ResizeSplitOverThreadsMatchesOneThread) {
    std::vector<std::uint8_t> px(301 * 203 * 4);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    // Alpha is made full because premultiplied colour may not exceed its alpha, which random bytes
    // would break.
    for (std::size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    auto src = Image::create(301, 203, px);
    ImageUtils::setMaxThreads(1);
    auto one = ImageUtils::resize(src, 97, 61);
    // This must follow the single-thread run, or the second resize and any later test would keep
    // the limit of 1.
    ImageUtils::setMaxThreads(0);
    auto many = ImageUtils::resize(src, 97, 61);
    EXPECT_EQ(one->pixels(), many->pixels());
}

TEST(ImageUtils, ScaleToFitUsesTheDisplayedLongestSide) {
    auto sideways = Image::blank(40, 20)->withOrientation(Orientation::Right); // shows 20 × 40
    auto s = ImageUtils::scaleToFit(sideways, 10);
    ASSERT_TRUE(s);
    // The displayed height of 40 shrinks by 4 to reach 10, and the width goes from 20 to 5.
    // Measuring the stored sides would give 10 x 5 instead.
    EXPECT_EQ(s->pixelWidth(), 5);
    EXPECT_EQ(s->pixelHeight(), 10);
    EXPECT_EQ(s->orientation(), Orientation::Up);
    auto small = Image::blank(8, 6);
    // Pointers are compared here: an image that already fits comes back as the same object.
    EXPECT_EQ(ImageUtils::scaleToFit(small, 100), small); // never enlarged by default
    EXPECT_EQ(ImageUtils::scaleToFit(small, 16, true)->pixelWidth(), 16);
    EXPECT_EQ(ImageUtils::scaleToFit(small, 0), nullptr);
}

TEST(ImageUtils, CropClampsToTheUprightImage) {
    auto img = utilsPattern3x2(Orientation::Down); // upright: 5 4 3 / 2 1 0
    // The rectangle reaches x = 6 but the image ends at 3, leaving two pixels of the top row.
    auto c = ImageUtils::crop(img, Rect(1, 0, 5, 1));
    ASSERT_TRUE(c);
    EXPECT_EQ(indicesOf(*c), (std::vector<int>{4, 3}));
    // A rectangle wholly outside, or one without width, gives null, not an empty image.
    EXPECT_EQ(ImageUtils::crop(img, Rect(5, 5, 2, 2)), nullptr);
    EXPECT_EQ(ImageUtils::crop(img, Rect(1, 1, 0, 1)), nullptr);
}

TEST(ImageUtils, GreyCopyAndStraightAlpha) {
    // Rec. 601: pure red, green and blue give 76, 150 and 29 (rounded).
    auto g = ImageUtils::greyCopy(utilsPattern3x2(Orientation::Up));
    EXPECT_NEAR(g->pixelAt(0, 0)[0], 76, 1);
    EXPECT_NEAR(g->pixelAt(1, 0)[1], 150, 1);
    EXPECT_NEAR(g->pixelAt(2, 0)[2], 29, 1);
    EXPECT_EQ(g->pixelAt(0, 0)[3], 255);

    // The second pixel has colour but zero alpha. Premultiplying wipes that colour, so the way
    // back can only give zeros.
    auto img = ImageUtils::fromRGBA(2, 1, {255, 128, 0, 128, 10, 20, 30, 0});
    ASSERT_TRUE(img);
    const std::uint8_t* p = img->pixelAt(0, 0);
    EXPECT_EQ(p[2], 128); // red premultiplied by 128/255
    EXPECT_EQ(p[1], 64);
    EXPECT_EQ(p[3], 128);
    auto rgba = ImageUtils::unpremultipliedRGBA(*img);
    EXPECT_EQ(rgba[0], 255);
    // Green was stored as 64, and 64 * 255 / 128 = 127.5, so the round trip may be off by one.
    EXPECT_NEAR(rgba[1], 128, 1);
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin() + 4, rgba.end())),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(ImageUtils::isOpaque(*img));
    // A 2 x 2 picture needs 16 bytes; a buffer of the wrong length is refused.
    EXPECT_EQ(ImageUtils::fromRGBA(2, 2, {1, 2, 3}), nullptr);
}

TEST(Image, AdoptedBuffersShareAndGiveAVectorOnDemand) {
    auto buf = Image::allocatePixels(2, 1);
    const std::uint8_t bytes[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    std::memcpy(buf.get(), bytes, 8);
    // The address is noted before the move, since buf no longer owns the pixels afterwards.
    const std::uint8_t* raw = buf.get();
    auto img = Image::adopt(2, 1, std::move(buf), 2.0, Orientation::Left);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->data(), raw); // no copy
    EXPECT_EQ(img->byteCount(), 8u);
    auto turned = img->withOrientation(Orientation::Up);
    EXPECT_EQ(turned->data(), raw);
    EXPECT_EQ(turned->scale(), 2.0);
    EXPECT_EQ(img->pixels(), (std::vector<std::uint8_t>(bytes, bytes + 8)));
    EXPECT_EQ(Image::adopt(0, 1, Image::allocatePixels(1, 1)), nullptr);
    EXPECT_EQ(Image::allocatePixels(-1, 3), nullptr);
}
