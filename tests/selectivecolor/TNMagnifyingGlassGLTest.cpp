#include "CanvasFixture.h"

#include "platform/graphics/Color.h"

namespace sctest {
namespace {

using tintora::TNMagnifyingGlassGL;

class TNMagnifyingGlassGLTest : public CanvasFixture {
protected:
    static std::array<int, 4> bgraOf(const ImagePtr& image, int x, int y) {
        const std::uint8_t* p = image->pixelAt(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // The loupe's square (side s) around a touch, against the canvas's committed texels:
    // texel (u, v) of the square shows canvas texel (u + dx, v + dy), or the fill colour
    // where that lies outside the canvas.
    void expectSquare(Point touch, int s, const std::vector<std::uint8_t>& canvasTexels,
                      const std::array<std::uint8_t, 4>& fill) {
        auto& loupe = canvas->magnifyingGlass;
        loupe->drawCurrentTexture(canvas->currentTexture0.info(), touch, 1);
        const auto square = readRGBA(loupe->magnifyTexture.frameBufferId(), s, s);
        const int dx = static_cast<int>(touch.x) - s / 2;
        const int dy = static_cast<int>(touch.y) - s / 2;
        for (int v = 0; v < s; ++v)
            for (int u = 0; u < s; ++u) {
                const int cx = u + dx, cy = v + dy;
                const std::uint8_t* got = &square[(static_cast<std::size_t>(v) * s + u) * 4];
                const bool inside = cx >= 0 && cy >= 0 && cx < W && cy < H;
                const std::uint8_t* want =
                    inside ? &canvasTexels[(static_cast<std::size_t>(cy) * W + cx) * 4] : fill.data();
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(got[k], want[k])
                        << "texel " << u << "," << v << " touch " << touch.x << "," << touch.y;
            }
    }
};

TEST_F(TNMagnifyingGlassGLTest, SquareSideFollowsTheBrushAndRenewsOnlyOnChange) {
    makeCanvas(photo(16, 16));
    canvas->initializeMagnifyingGlassWithRect(Rect(0, 0, 100, 100));
    auto loupe = canvas->magnifyingGlass;
    loupe->setBrushSize(40);
    EXPECT_EQ(loupe->getMagnifyTextureSize().width, 60);
    EXPECT_TRUE(loupe->needUpdateMagnifyTexture);
    loupe->needUpdateMagnifyTexture = false;
    loupe->setBrushSize(40);
    EXPECT_FALSE(loupe->needUpdateMagnifyTexture);
    loupe->setBrushSize(40.2);
    EXPECT_EQ(loupe->getMagnifyTextureSize().width, 61);
    EXPECT_EQ(loupe->getMagnifyTextureSize().height, 61);
    EXPECT_TRUE(loupe->needUpdateMagnifyTexture);
    // The canvas passes every brush-size change on.
    canvas->kBrushScaleChanged(20);
    EXPECT_EQ(loupe->getMagnifyTextureSize().width, 30);
}

TEST_F(TNMagnifyingGlassGLTest, CropGeometryAtTheCanvasEdges) {
    const auto g = TNMagnifyingGlassGL::cropGeometry({10, 10}, 60, 96, 80);
    EXPECT_EQ(g.destination[0], Point(20, 20));
    EXPECT_EQ(g.destination[3], Point(60, 60));
    EXPECT_EQ(g.source[0], Point(0, 0));
    EXPECT_EQ(g.source[3], Point(40, 40));
    const auto far = TNMagnifyingGlassGL::cropGeometry({90, 75}, 60, 96, 80);
    EXPECT_EQ(far.destination[3], Point(36, 35)); // 60 - (120 - 96), 60 - (105 - 80)
    EXPECT_EQ(far.source[3], Point(96, 80));
    EXPECT_EQ(far.source[0], Point(60, 45));
}

TEST_F(TNMagnifyingGlassGLTest, LoupeCopiesTexelForPointAndFillsOutsideTheCanvas) {
    auto image = photo(96, 80);
    makeCanvas(image, image);
    canvas->initializeMagnifyingGlassWithRect(Rect(0, 0, 100, 100));
    auto loupe = canvas->magnifyingGlass;
    loupe->setBackgroundFillColor(platform::graphics::Color(0, 0, 1, 1));
    loupe->setBrushSize(40);
    const auto texels = readRGBA(canvas->currentTexture0.frameBufferId(), W, H);
    const std::array<std::uint8_t, 4> blue = {0, 0, 255, 255};
    expectSquare({10, 10}, 60, texels, blue); // the left and bottom 20-texel strips are fill
    expectSquare({48, 40}, 60, texels, blue); // the middle: copied unchanged
    expectSquare({90, 75}, 60, texels, blue); // the top-right corner
    // The second pass stretched the square over the whole loupe and presented it upright:
    // the fill strips are at the left and the bottom.
    auto shown = loupe->glLayer()->lastPresentedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 100);
    EXPECT_EQ(shown->pixelHeight(), 100);
}

TEST_F(TNMagnifyingGlassGLTest, EveryStrokeMoveUpdatesTheLoupe) {
    auto image = photo(40, 30);
    makeCanvas(image);
    canvas->initializeMagnifyingGlassWithRect(Rect(0, 0, 50, 50));
    auto loupe = canvas->magnifyingGlass;
    loupe->setBackgroundFillColor(platform::graphics::Color(0, 0, 1, 1));
    stroke({{20, 15}, {22, 15}, {24, 15}}, 6, 1, 1);
    EXPECT_EQ(loupe->glLayer()->presentedCount(), 2);
    // Still usable after a resize.
    loupe->setFrame(Rect(0, 0, 64, 64));
    loupe->updateUniformsForNewFrame();
    stroke({{1, 1}, {1, 1}}, 6, 1, 1);
    auto shown = loupe->glLayer()->lastPresentedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 64);
    // A touch at the canvas's top-left corner with a 9-point square: the loupe's top-left
    // corner lies outside the canvas and shows the fill colour (blue); its centre does not.
    EXPECT_EQ(bgraOf(shown, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_NE(bgraOf(shown, 32, 32), (std::array<int, 4>{255, 0, 0, 255}));
}

} // namespace
} // namespace sctest
