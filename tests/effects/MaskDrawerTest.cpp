#include "EffectsFixture.h"

#include "effects/core/ImageInverter.h"
#include "effects/core/MaskDrawer.h"

#include <cmath>

namespace effectstest {

class MaskDrawerTest : public EffectsFixture {
protected:
    void dab(MaskDrawer& drawer, double x, double y, double s) {
        auto cb = res().commandQueue->commandBuffer();
        drawer.draw(cb, x, y, s, s);
        EXPECT_FALSE(cb->isCommitted());
        cb->commit();
    }
    static Bytes at(const Bytes& b, int w, int x, int y) { return Bytes(px(b, w, x, y), px(b, w, x, y) + 4); }
};

TEST_F(MaskDrawerTest, NewMaskIsOpaqueBlackAndEmpty) {
    auto drawer = MaskDrawer::create(true, 33.9, 20);
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->isMaskEmpty());
    EXPECT_EQ(drawer->drawingMode, MaskDrawer::OperationType::draw);
    EXPECT_EQ(drawer->maskTexture()->width(), 33);
    EXPECT_TRUE(read(drawer->maskTexture()) == solid(33, 20, 0, 0, 0, 255));
    EXPECT_FALSE(MaskDrawer::create(true, NAN, 10));
    EXPECT_FALSE(MaskDrawer::create(true, 0, 10));
    EXPECT_EQ(MaskDrawer::operationType(1), MaskDrawer::OperationType::remove);
    EXPECT_FALSE(MaskDrawer::operationType(2));
}

TEST_F(MaskDrawerTest, DabFootprintIsTheBrushSizeSquareAroundTheCentre) {
    const int n = 1024;
    auto drawer = MaskDrawer::create(false, n, n);
    ASSERT_TRUE(drawer);
    dab(*drawer, 0.5, 0.5, 0.05);
    EXPECT_FALSE(drawer->isMaskEmpty());
    auto out = read(drawer->maskTexture());
    // The quad becomes 2 sx = 0.1 device units = 0.05 x 1024 = 51.2 pixels around the centre:
    // 486.4 .. 537.6, so pixels 486..537; the hard brush is a disc inside that square.
    for (int y = 470; y < 555; ++y) {
        for (int x = 470; x < 555; ++x) {
            const bool inSquare = x >= 486 && x <= 537 && y >= 486 && y <= 537;
            if (!inSquare) {
                ASSERT_EQ(at(out, n, x, y), (Bytes{0, 0, 0, 255})) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(at(out, n, 512, 512), (Bytes{255, 255, 255, 255}));
    for (int i = 486; i <= 537; ++i) {
        EXPECT_GT(px(out, n, i, 512)[0], 200) << i; // the middle row and column span the square
        EXPECT_GT(px(out, n, 512, i)[0], 200) << i;
    }
    EXPECT_EQ(at(out, n, 487, 487), (Bytes{0, 0, 0, 255})); // corners lie outside the disc
}

TEST_F(MaskDrawerTest, CornerDabIsClippedAndRemoveReturnsToBlack) {
    const int n = 128;
    auto drawer = MaskDrawer::create(false, n, n);
    dab(*drawer, 0, 0, 0.1); // a 12.8 px square centred on the top-left corner: one quarter shows
    auto out = read(drawer->maskTexture());
    EXPECT_EQ(at(out, n, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_GT(px(out, n, 5, 0)[0], 200);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (x >= 7 || y >= 7) {
                ASSERT_EQ(at(out, n, x, y), (Bytes{0, 0, 0, 255})) << x << "," << y;
            }
        }
    }
    drawer->drawingMode = MaskDrawer::OperationType::remove;
    dab(*drawer, 0, 0, 0.1);
    dab(*drawer, 0.5, 0.5, 0.1); // over untouched black: stays black
    auto removed = read(drawer->maskTexture());
    EXPECT_EQ(at(removed, n, 0, 0), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(at(removed, n, 64, 64), (Bytes{0, 0, 0, 255}));
    // Where the brush is partly covering, the white goes back towards black by the coverage c:
    // c (1 - c) of it is left, at most a quarter.
    for (std::size_t i = 0; i < removed.size(); i += 4)
        ASSERT_LE(removed[i], std::min<int>(out[i], 64)) << i / 4;
}

TEST_F(MaskDrawerTest, SmoothBrushFadesTowardsItsEdge) {
    const int n = 128;
    auto drawer = MaskDrawer::create(true, n, n);
    dab(*drawer, 0.5, 0.5, 0.25);
    auto out = read(drawer->maskTexture());
    const int centre = px(out, n, 64, 64)[0], mid = px(out, n, 74, 64)[0], edge = px(out, n, 78, 64)[0];
    EXPECT_EQ(centre, 255);
    EXPECT_LT(mid, centre);
    EXPECT_GT(mid, edge);
}

TEST_F(MaskDrawerTest, SetMaskReplacesTheContent) {
    auto drawer = MaskDrawer::create(true, 16, 16);
    drawer->setMask(image(16, 16, solid(16, 16, 255, 255, 255, 255)));
    EXPECT_FALSE(drawer->isMaskEmpty());
    EXPECT_TRUE(read(drawer->maskTexture()) == solid(16, 16, 255, 255, 255, 255));
    // Another size is scaled to the mask's size first.
    drawer->setMask(image(4, 4, solid(4, 4, 7, 7, 7, 255)));
    EXPECT_TRUE(read(drawer->maskTexture()) == solid(16, 16, 7, 7, 7, 255));
}

TEST_F(MaskDrawerTest, InverterGivesExactInversesForPartialAndWholeGroups) {
    for (int n : {16, 17}) {
        auto bytes = opaque(n, n, static_cast<unsigned>(n));
        auto out = ImageInverter().invert(image(n, n, bytes));
        ASSERT_TRUE(out) << n;
        EXPECT_EQ(out->pixelWidth(), n);
        EXPECT_EQ(out->scale(), 1.0);
        const auto& p = out->pixels();
        for (std::size_t i = 0; i < p.size(); ++i)
            ASSERT_EQ(p[i], (i % 4 == 3) ? 255 : 255 - bytes[i]) << n << " byte " << i;
    }
    EXPECT_FALSE(ImageInverter().invert(nullptr));
}

TEST_F(MaskDrawerTest, InverterKeepsTranslucentPixelsValid) {
    // Premultiplied (r, g, b) = (60, 40, 20) at alpha 128: unpremultiplied ~ (120, 80, 40),
    // inverted ~ (135, 175, 215), premultiplied again ~ (68, 88, 108).
    auto out = ImageInverter().invert(image(1, 1, {20, 40, 60, 128}));
    ASSERT_TRUE(out);
    const auto* p = out->pixelAt(0, 0);
    EXPECT_EQ(p[3], 128);
    EXPECT_NEAR(p[2], 68, 1);
    EXPECT_NEAR(p[1], 88, 1);
    EXPECT_NEAR(p[0], 108, 1);
}

// The pass on the calling thread and the compute kernel give the same bytes, translucent,
// clear and malformed pixels (a colour above its alpha) included, at a size that is not a
// whole number of the kernel's groups.
TEST_F(MaskDrawerTest, InverterMatchesTheKernelOnEveryKindOfPixel) {
    const int w = 37, h = 5;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto a = static_cast<std::uint8_t>((i / 4) * 37 % 256);
        for (std::size_t c = 0; c < 3; ++c)
            bytes[i + c] = static_cast<std::uint8_t>((i * 7 + c * 91) % 256);
        bytes[i + 3] = a;
    }
    auto photo = image(w, h, bytes)->withScale(2.0);
    auto cpu = ImageInverter().invert(photo);
    auto gpu = ImageInverter().invertOnGpu(photo);
    ASSERT_TRUE(cpu && gpu);
    EXPECT_EQ(cpu->scale(), 1.0);
    EXPECT_EQ(cpu->pixelWidth(), w);
    EXPECT_TRUE(cpu->pixels() == gpu->pixels());
}

} // namespace effectstest
