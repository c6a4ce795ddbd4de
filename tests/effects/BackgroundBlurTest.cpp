/*
 * Checks the blur canvas without the editor screen: its pixels against a CPU reference built with
 * OpenCV, its kernel compilations after the warm-up, and its render count inside the container
 * view. A test makes a project model from a photo and a mask, builds the canvas on it, changes the
 * model's strength and calls draw, then reads the result back. The canvas takes the strength from
 * the shared model when it draws, so a new value shows only after a draw or a refresh.
 */
#include "EffectsFixture.h"

#include "effects/core/BackgroundBlurCanvasContainerView.h"
#include "effects/core/BackgroundBlurMetalCanvasView.h"
#include "effects/core/EffectWarmUp.h"
#include "platform/foundation/Dispatch.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace effectstest {

namespace ui = platform::ui;

class BackgroundBlurCanvasTest : public EffectsFixture {
protected:
    static constexpr int W = 160, H = 120;
    // Fine stripes and a gradient everywhere, a known subject: the centre rectangle.
    static bool inSubject(int x, int y) { return x >= 50 && x < 110 && y >= 35 && y < 85; }
    static Bytes photoBytes() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Blocks 3 pixels wide and 5 high alternate like a chessboard, giving the blur
                // hard edges in both directions. The second byte rises with x and the third with
                // y, so a flipped or shifted result would also differ from the reference.
                const bool stripe = ((x / 3) + (y / 5)) % 2 == 0;
                v.insert(v.end(), {std::uint8_t(stripe ? 230 : 20), std::uint8_t(x * 255 / W),
                                   std::uint8_t(y * 255 / H), 255});
            }
        return v;
    }
    static Bytes maskBytes() {
        Bytes v;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t m = inSubject(x, y) ? 0 : 255; // subject dark
                v.insert(v.end(), {m, m, m, 255});
            }
        return v;
    }
    // Gaussian (replicated border), then sharp photo inside the subject, blur outside.
    static Bytes reference(const Bytes& photo, const Bytes& mask, double sigma) {
        cv::Mat src(H, W, CV_8UC4, const_cast<std::uint8_t*>(photo.data())), blurred;
        // The kernel reaches three sigmas to either side and is odd, as OpenCV requires: sigma 25
        // gives 2 x 75 + 1 = 151 and sigma 100 gives 601. The const_cast above is needed because
        // cv::Mat takes a mutable pointer; the source is only read.
        const int k = 2 * int(std::ceil(3 * sigma)) + 1;
        cv::GaussianBlur(src, blurred, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
        Bytes out(photo.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The index finds the third byte of the pixel that byte i belongs to: i = 9 is in
            // pixel 2, so it reads mask byte 10. Mask 0 gives s = 1, the sharp photo; mask 255
            // gives s = 0, the blur.
            const double s = 1.0 - mask[i / 4 * 4 + 2] / 255.0;
            out[i] = std::uint8_t(std::lround(photo[i] * s + blurred.data[i] * (1 - s)));
        }
        return out;
    }
};

TEST_F(BackgroundBlurCanvasTest, MatchesTheCpuReferenceAndKeepsTheSubjectExactly) {
    const auto photo = photoBytes(), mask = maskBytes();
    auto model = BackgroundBlurProjectModel::create(image(W, H, photo), image(W, H, mask));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->blurValue, 0.25f);
    auto canvas = ui::make<BackgroundBlurMetalCanvasView>(model);
    ASSERT_TRUE(canvas->finalViewTexture && canvas->blurTexture);
    // This maximum is the factor the reference uses below to turn strength into sigma: 0.25
    // becomes 25.
    EXPECT_EQ(canvas->gaussianMaxValue, 100);
    for (float strength : {0.02f, 0.25f, 1.0f}) {
        model->blurValue = strength;
        canvas->draw(); // before the first layout: rendered, not shown
        auto out = canvas->renderedImage();
        ASSERT_TRUE(out);
        const auto got = out->pixels();
        const auto want = reference(photo, mask, strength * 100.0);
        int worst = 0, subjectOff = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
            const int p = int(i / 4);
            // Byte i belongs to pixel i / 4, whose column and row are the remainder and the
            // quotient by W. Bytes in the subject are counted when they differ at all, while the
            // picture as a whole may be off by 2.
            if (inSubject(p % W, p / W)) subjectOff += got[i] != photo[i];
        }
        EXPECT_LE(worst, 2) << "strength " << strength;
        EXPECT_EQ(subjectOff, 0) << "strength " << strength;
    }
    // No layout has run, so the draws above filled the texture without presenting a frame.
    EXPECT_FALSE(canvas->drawingLayer->lastPresentedImage());

    // Strength 0 shows the photo unchanged.
    model->blurValue = 0;
    canvas->draw();
    EXPECT_TRUE(canvas->renderedImage()->pixels() == photo);
}

// The launch's warm-up builds the blur's kernels on another thread; a blur opened afterwards,
// at full size and at reduced strengths alike, compiles none of its own.
TEST_F(BackgroundBlurCanvasTest, AfterTheLaunchWarmUpTheBlurCompilesNoKernel) {
    bool done = false;
    EffectWarmUp::start([&] { done = true; });
    // Lets the work started on the other thread finish and its callback run; without it, done
    // would still be false.
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(done);
    const auto before = platform::gpu::GaussianBlur::kernelCompilations();
    // Compilations done ahead are counted apart from those made while a blur is in use. The first
    // number must have grown, or the unchanged second one would mean little.
    EXPECT_GT(before.ahead, 0u);
    auto model = BackgroundBlurProjectModel::create(image(W, H, photoBytes()), image(W, H, maskBytes()));
    auto canvas = ui::make<BackgroundBlurMetalCanvasView>(model);
    for (float strength : {0.25f, 0.02f, 0.05f, 1.0f}) {
        model->blurValue = strength;
        canvas->draw();
        ASSERT_TRUE(canvas->renderedImage());
    }
    EXPECT_EQ(platform::gpu::GaussianBlur::kernelCompilations().inUse, before.inUse);
}

TEST_F(BackgroundBlurCanvasTest, AFlatPhotosEdgesDoNotDarkenAtFullStrength) {
    // An all-white mask blurs the whole picture, and at full strength the kernel is wider than the
    // photo. A blur that took black or transparent pixels from beyond the border would pull the
    // edges away from the flat colour.
    auto model = BackgroundBlurProjectModel::create(image(W, H, solid(W, H, 40, 160, 220, 255)),
                                                    image(W, H, solid(W, H, 255, 255, 255, 255)));
    auto canvas = ui::make<BackgroundBlurMetalCanvasView>(model);
    model->blurValue = 1;
    canvas->draw();
    const auto got = canvas->renderedImage()->pixels();
    int worst = 0;
    const std::uint8_t want[4] = {40, 160, 220, 255};
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(want[i % 4])));
    EXPECT_LE(worst, 1);
}

TEST_F(BackgroundBlurCanvasTest, ContainerRefreshRendersOncePerCallAndShowsTheFrame) {
    auto model = BackgroundBlurProjectModel::create(image(W, H, photoBytes()), image(W, H, maskBytes()));
    auto container = ui::make<BackgroundBlurCanvasContainerView>(ui::Rect{{0, 0}, {320, 480}});
    container->projectModel = model;
    container->setNeedsLayout();
    // The container's layout creates the canvas at the photo's size in points, 160 x 120. The
    // canvas's own layout then renders the first frame, hence the count of 1.
    container->layoutIfNeeded();
    auto canvas = container->drawingCanvas;
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->frame(), (ui::Rect{{0, 0}, {double(W), double(H)}}));
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded();
    EXPECT_EQ(canvas->renderCount, 1);
    ASSERT_TRUE(canvas->drawingLayer->lastPresentedImage());
    // Two refreshes in a row, with no run loop turn between them, are not merged: the count goes
    // from 1 to 3. The two seconds after that add none.
    container->refresh();
    container->refresh();
    EXPECT_EQ(canvas->renderCount, 3);
    platform::foundation::RunLoop::main().advance(2);
    EXPECT_EQ(canvas->renderCount, 3);
    EXPECT_EQ(container->originalImage(), model->originalImageModel->image);
}

} // namespace effectstest
