/*
 * Checks colours that carry a tile image, from their creation through rectangle fills to text. The
 * tile is a red column beside a blue one, so once drawn into an off-screen context the right
 * colour follows from x alone: red on even columns, blue on odd ones.
 */
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextLine.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::graphics;

namespace {

// A tile two pixels wide: a red column and a blue column.
ImagePtr stripeTile() {
    std::vector<std::uint8_t> px = {0, 0, 255, 255, 255, 0, 0, 255, // row 0: red, blue (BGRA)
                                    0, 0, 255, 255, 255, 0, 0, 255};
    return Image::create(2, 2, px);
}

bool isRed(const ImagePtr& img, int x, int y) {
    const std::uint8_t* p = img->pixelAt(x, y);
    return p[3] > 250 && p[2] > 250 && p[0] < 3;
}
bool isBlue(const ImagePtr& img, int x, int y) {
    const std::uint8_t* p = img->pixelAt(x, y);
    return p[3] > 250 && p[0] > 250 && p[2] < 3;
}

} // namespace

TEST(PatternColor, CarriesTheTileAndItsAverage) {
    Color c = Color::pattern(stripeTile());
    ASSERT_TRUE(c.isPattern());
    EXPECT_NEAR(c.red, 0.5, 1e-9);
    EXPECT_NEAR(c.blue, 0.5, 1e-9);
    // Changing the alpha keeps the same tile, and a pattern never equals the plain colour of its
    // average. Without a tile the result is black.
    EXPECT_EQ(c.withAlpha(0.5).patternImage(), c.patternImage());
    EXPECT_NE(c, Color(0.5, 0, 0.5));
    EXPECT_EQ(Color::pattern(nullptr), Color::black());
}

TEST(PatternColor, FillsTileFromTheContextOriginWhateverTheTransform) {
    auto ctx = DrawingContext::createImageContext({8, 4});
    ctx->setFillColor(Color::pattern(stripeTile()));
    ctx->fillRect(Rect(0, 0, 4, 4));
    // Moving the user space must not move the texture: the columns stay where they were.
    ctx->translate(5, 0);
    ctx->fillRect(Rect(0, 0, 3, 4));
    auto img = ctx->makeImage();
    for (int x = 0; x < 8; ++x) {
        // Column 4 lies between the two fills, 0 to 3 and 5 to 7, and stays unpainted.
        if (x == 4) continue;
        EXPECT_TRUE(x % 2 == 0 ? isRed(img, x, 1) : isBlue(img, x, 1)) << "column " << x;
    }
}

TEST(PatternColor, TextSamplesTheTileAndFadesWithAlpha) {
    auto ctx = DrawingContext::createImageContext({120, 80});
    TextLayout layout("HH", Font::boldSystemFont(60));
    layout.draw(*ctx, Point{4, 4}, Color::pattern(stripeTile()));
    auto img = ctx->makeImage();
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            // Glyph edges are only partly covered, so their colour is not the tile's full colour.
            if (img->pixelAt(x, y)[3] < 255) continue;
            if (isRed(img, x, y) && x % 2 == 0)
                ++red;
            else if (isBlue(img, x, y) && x % 2 == 1)
                ++blue;
            else
                ++other;
        }
    // Without these minimums, a text that drew nothing would pass the check on other.
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_EQ(other, 0);

    auto faded = DrawingContext::createImageContext({120, 80});
    layout.draw(*faded, Point{4, 4}, Color::pattern(stripeTile()).withAlpha(0.5));
    auto fimg = faded->makeImage();
    int maxAlpha = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            maxAlpha = std::max<int>(maxAlpha, fimg->pixelAt(x, y)[3]);
    // Only fully covered pixels reach the peak, 255 * 0.5 = 127.5; edges stay below it.
    EXPECT_NEAR(maxAlpha, 128, 2);
}
