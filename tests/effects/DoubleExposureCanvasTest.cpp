// The double-exposure model, canvas and gestures: overlay geometry, gesture maths, the render
// loop on the virtual clock, keep-visible, and the four passes against a CPU reference.

#include "tests/effects/DoubleExposureFixture.h"

#include "effects/core/DoubleExpoGestureView.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/graphics/ImageUtils.h"

#include <array>
#include <functional>

namespace dexptest {

using platform::graphics::AffineTransform;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::GestureState;

// A plain TEST does not run the fixture's setup, so it checks for a GPU itself before building
// models. The photo is 200 x 150, and the expected frames come from scaling the overlay by the
// larger of the two side ratios and centring it. For 100 x 100 the ratios are 2 and 1.5, so it
// becomes 200 x 200 and starts at y = (150 - 200) / 2 = -25.
TEST(DoubleExpoModelGeometry, OverlayFillsThePhotoAndTransformsAboutItsCentre) {
    if (!RenderingResources::shared().device) GTEST_SKIP() << "no GPU";
    struct Case {
        int w, h;
        Rect frame;
    } cases[] = {
        {100, 100, Rect(0, -25, 200, 200)},  // square on 4:3: height overflows
        {400, 100, Rect(-200, 0, 600, 150)}, // wide: width overflows
        {100, 300, Rect(0, -225, 200, 600)}, // tall
        {200, 150, Rect(0, 0, 200, 150)},    // same aspect
    };
    for (const auto& c : cases) {
        DoubleExpoModel m(DoubleExposureFixture::photo(), DoubleExposureFixture::mask(),
                          DoubleExposureFixture::overlay(c.w, c.h));
        const auto f = m.overlayFrame();
        EXPECT_NEAR(f.origin.x, c.frame.origin.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(f.origin.y, c.frame.origin.y, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(f.size.width, c.frame.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.frame.size.height, 1e-9);
        EXPECT_FLOAT_EQ(m.overlayImageModel->opacity, 0.8f);
    }
    DoubleExpoModel m(DoubleExposureFixture::photo(), DoubleExposureFixture::mask(),
                      DoubleExposureFixture::overlay());
    auto& t = *m.overlayImageModel->transformation;
    t.scale = {2, 0.5};
    t.rotation = M_PI / 2; // counter-clockwise on screen
    t.translation = {0.5, 0.5};
    const auto a = m.overlayTransform();
    // (1, 0) -> scaled (2, 0) -> turned counter-clockwise in y-down space (0, -2) -> shifted by
    // (W/2 x 0.5, -H/2 x 0.5) = (50, -37.5).
    const auto p = a.apply(Point(1, 0));
    // The turn leaves x at 0, so the shift alone gives 50; y is -2 - 37.5 = -39.5. The order
    // matters: shifting before the turn would rotate the shift as well.
    EXPECT_NEAR(p.x, 50, 1e-9);
    EXPECT_NEAR(p.y, -39.5, 1e-9);
}

TEST_F(DoubleExposureFixture, GesturesMoveScaleAndTurnTheOverlay) {
    showContainer();
    auto& g = *container->gestureView;
    const double fit = container->scrollView->zoomScale();
    // The same finger travel moves the overlay half as far at twice the zoom.
    for (double k : {1.0, 2.0}) {
        // Reset in each round so that the value checked is this pan's alone.
        placement().translation = {0, 0};
        container->scrollView->setZoomScale(fit * k);
        ASSERT_NEAR(container->scrollView->zoomScale(), fit * k, 1e-9);
        g.pan(GestureState::Changed, {50, 30});
        // A translation of 1 stands for half the photo's side, 100 across and 75 down, and its y
        // axis points up, hence the minus sign. At a zoom of 1, a pan of 50 points would give 0.5.
        EXPECT_NEAR(placement().translation.width, 50.0 / 100 / (fit * k), 1e-9);
        EXPECT_NEAR(placement().translation.height, -30.0 / 75 / (fit * k), 1e-9);
    }
    container->scrollView->setZoomScale(fit);
    // Each row holds the starting scale, the pinch factor and the expected scale. The two axes are
    // limited separately to 0.1 to 5: in the second row 4 x 2 = 8 stops at 5 while 1 x 2 stays 2,
    // and in the third 0.3 x 0.25 = 0.075 is raised to 0.1.
    struct PinchCase {
        double sx, sy, s, ex, ey;
    } pinches[] = {
        {1, 1, 2, 2, 2},         {4, 1, 2, 5, 2},       {0.3, 2, 0.25, 0.1, 0.5},
        {5, 0.1, 0.5, 2.5, 0.1}, {0.2, 4, 1.5, 0.3, 5},
    };
    for (const auto& c : pinches) {
        placement().scale = {c.sx, c.sy};
        g.pinch(GestureState::Changed, c.s);
        EXPECT_NEAR(placement().scale.width, c.ex, 1e-9) << c.sx << "," << c.sy << " x" << c.s;
        EXPECT_NEAR(placement().scale.height, c.ey, 1e-9) << c.sx << "," << c.sy << " x" << c.s;
    }
    placement().rotation = 0;
    // The gesture's angle is subtracted, because the model counts counter-clockwise as positive.
    // The Began call after it must leave the -0.3 as it is.
    g.rotate(GestureState::Changed, 0.3);
    g.rotate(GestureState::Began, 0.3); // only changes move the overlay
    EXPECT_NEAR(placement().rotation, -0.3, 1e-12);
}

TEST_F(DoubleExposureFixture, FramesRunWhileActingAndStopHalfASecondAfter) {
    showContainer();
    auto& canvas = *container->doubleExpoMetalCanvasView;
    // Showing the container starts the loop, so a second is let pass to have it stop by itself
    // before the frames are counted.
    advance(1.0);
    EXPECT_FALSE(container->displayLink);
    int frames = canvas.framesDrawn();
    advance(1.0);
    EXPECT_EQ(canvas.framesDrawn(), frames); // idle: nothing drawn

    const auto before = platform::gpu::liveTextureStatistics();
    for (int i = 0; i < 10; ++i) {
        container->gestureView->pan(GestureState::Changed, {2, 0});
        advance(1.0 / 60);
    }
    // Ten pans a frame apart should draw about ten frames; the bound of 8 leaves room for where
    // the ticks fall.
    EXPECT_GE(canvas.framesDrawn() - frames, 8);
    // A frame makes no texture.
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, before.liveTextures);
    // The last pan was followed by 1/60 s, so this reaches about 0.47 s and the loop must still
    // run. The next 0.1 s takes it to about 0.57 s, past the half second, and the link must be
    // gone.
    advance(0.45);
    EXPECT_TRUE(container->displayLink);
    advance(0.1);
    EXPECT_FALSE(container->displayLink);
    frames = canvas.framesDrawn();
    advance(1.0);
    EXPECT_EQ(canvas.framesDrawn(), frames);

    // A tap turns edit mode off: no frames, the frame hidden, touches reach the scroll view.
    container->handleTapWithGesture();
    EXPECT_FALSE(container->shouldGestureEnable);
    EXPECT_TRUE(container->selectionRectView->isHidden());
    EXPECT_FALSE(container->gestureView->userInteractionEnabled);
    EXPECT_FALSE(container->displayLink);
    // An action (the opacity slider) turns it back on.
    container->actionOccurred();
    // One or two frames are enough for the loop to start and show the selection frame again.
    advance(1.0 / 30);
    EXPECT_TRUE(container->shouldGestureEnable);
    EXPECT_FALSE(container->selectionRectView->isHidden());
    EXPECT_TRUE(container->gestureView->userInteractionEnabled);
}

TEST_F(DoubleExposureFixture, GestureFramesOnASmallScreenRenderAtItsSizeAndTheFullPictureCatchesUp) {
    // Fitted into 50 x 40 points the 200 x 150 photo shows at a quarter: 100 x 75 pixels at 2x.
    showContainer({0, 60, 50, 40});
    auto& canvas = *container->doubleExpoMetalCanvasView;
    const auto shown = canvas.onScreenPixelSize({kW, kH});
    ASSERT_LT(shown.width, kW);
    const auto scale = window->screenScale();
    // The size is rounded up to whole pixels: 200 x 0.25 x 2 = 100. Taking off 1e-6 first keeps a
    // product such as 100.0000001 from becoming 101.
    EXPECT_NEAR(shown.width, std::ceil(kW * container->zoom() * scale - 1e-6), 1e-9);
    model->overlayImageModel->opacity = 0.6f;
    // This first pan lets the preview create its textures before the live count is taken below, so
    // the five measured frames must add none.
    container->gestureView->pan(GestureState::Changed, {3, 2});
    advance(1.0 / 60);
    const auto before = platform::gpu::liveTextureStatistics().liveTextures;
    const int previews = canvas.previewFramesDrawn();
    for (int i = 0; i < 5; ++i) {
        container->gestureView->pan(GestureState::Changed, {2, 1});
        advance(1.0 / 60);
    }
    EXPECT_EQ(canvas.previewFramesDrawn(), previews + 5);
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, before);
    // During the gesture only the small preview is drawn; the full-size canvas texture stays
    // behind the placement until the loop stops.
    EXPECT_FALSE(canvas.isCanvasUpToDate());
    auto frame = canvas.drawingLayer->lastPresentedImage();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), static_cast<int>(shown.width));
    EXPECT_EQ(frame->pixelHeight(), static_cast<int>(shown.height));

    // The loop stops: canvasTexture holds the full render of the current placement.
    advance(1.0);
    EXPECT_FALSE(container->displayLink);
    ASSERT_TRUE(canvas.isCanvasUpToDate());
    // Read before renderCanvas, which draws into the same texture; the two images must then match
    // byte for byte.
    auto caughtUp = RenderingResources::shared().makeImage(canvas.canvasTexture, true);
    ASSERT_TRUE(canvas.renderCanvas());
    auto direct = RenderingResources::shared().makeImage(canvas.canvasTexture, true);
    ASSERT_TRUE(caughtUp && direct);
    EXPECT_TRUE(caughtUp->pixels() == direct->pixels());
    // The last frame (the loop's, at the stop) showed that picture at the screen's size.
    frame = canvas.drawingLayer->lastPresentedImage();
    // The last frame was rendered at the small size, not scaled down from the full picture, so the
    // two agree only on average: less than 4 levels a byte.
    auto reduced = platform::graphics::ImageUtils::resize(direct, frame->pixelWidth(), frame->pixelHeight());
    double diff = 0;
    for (std::size_t i = 0; i < reduced->pixels().size(); ++i)
        diff += std::abs(reduced->pixels()[i] - frame->pixels()[i]);
    EXPECT_LT(diff / reduced->pixels().size(), 4.0);
}

TEST_F(DoubleExposureFixture, UnchangedFramesRunNoPassAndEachChangeShowsItsFreshPicture) {
    showContainer();
    auto& canvas = *container->doubleExpoMetalCanvasView;
    // The action changes nothing in the model. It only starts the loop, which asks for about 18
    // frames in 0.3 s, while the pass count must stay where it is.
    container->actionOccurred();
    int frames = canvas.framesDrawn(), passes = canvas.passCount();
    advance(0.3);
    EXPECT_GT(canvas.framesDrawn(), frames + 10); // the loop asks for frames...
    EXPECT_EQ(canvas.passCount(), passes);        // ...and the one already shown is not drawn again

    // The changes add up from one round to the next and are not undone. That is fine for the
    // comparison, because the fresh canvas below is built on the same model.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"opacity", [&] { model->overlayImageModel->opacity = 0.5f; }},
        {"shift",
         [&] {
             placement().translation = {0.3, -0.2};
         }},
        {"turn", [&] { placement().rotation = 0.4; }},
        {"scale",
         [&] {
             placement().scale = {1.5, 0.8};
         }},
    };
    for (const auto& c : changes) {
        passes = canvas.passCount();
        c.apply();
        container->actionOccurred();
        advance(1.0 / 60);
        EXPECT_GT(canvas.passCount(), passes) << c.what;
        // A new canvas has no earlier frame to reuse, so its render is the true picture of the
        // present placement. An unnoticed change would leave the old frame on screen and fail the
        // exact comparison.
        auto fresh = platform::ui::make<tintora::DoubleExpoMetalCanvasView>(model);
        ASSERT_TRUE(fresh->renderCanvas());
        auto want = RenderingResources::shared().makeImage(fresh->canvasTexture, true);
        auto shown = canvas.drawingLayer->lastPresentedImage();
        ASSERT_TRUE(want && shown);
        EXPECT_TRUE(shown->pixels() == want->pixels()) << c.what;
        // Once the change is drawn, the loop keeps running for 0.1 s and must go back to reusing
        // the frame.
        passes = canvas.passCount();
        advance(0.1);
        EXPECT_EQ(canvas.passCount(), passes) << c.what;
    }
    advance(0.5);
    EXPECT_FALSE(container->displayLink);
    EXPECT_TRUE(canvas.isCanvasUpToDate());
}

TEST_F(DoubleExposureFixture, SelectionBorderStaysTwoScreenPointsWide) {
    showContainer();
    const double fit = container->scrollView->zoomScale();
    struct Case {
        double zoom, scaleWidth;
    } cases[] = {{fit, 1}, {fit * 2, 1}, {fit, 2.5}, {fit * 3, 0.5}};
    for (const auto& c : cases) {
        container->scrollView->setZoomScale(c.zoom);
        placement().scale = {c.scaleWidth, 1};
        container->actionOccurred();
        advance(1.0 / 30);
        EXPECT_NEAR(container->selectionRectView->borderWidth(), 2 / (c.zoom * c.scaleWidth), 1e-9);
    }
}

TEST_F(DoubleExposureFixture, AnOverlayDraggedOutIsPulledBackUntilFortyPointsShow) {
    showContainer();
    const double zoom = container->scrollView->zoomScale();
    auto& canvas = *container->doubleExpoMetalCanvasView;
    // Overlaps the selection frame with the visible part of the canvas, both in canvas
    // coordinates, and multiplies by the zoom to get screen points. The result is negative when
    // the two do not touch.
    auto visibleWidth = [&] {
        const auto f = container->selectionRectView->frame();
        const auto v = container->convertRectTo(container->bounds(), &canvas);
        return (std::min(f.maxX(), v.maxX()) - std::max(f.minX(), v.minX())) * zoom;
    };
    // Six half-widths are 600 photo pixels, three times the photo's width.
    placement().translation = {6, 0}; // far off to the right
    // The pull-back is spread over frames, so the action is repeated for 40 of them to keep the
    // loop going until the overlay has come to rest.
    for (int i = 0; i < 40; ++i) {
        container->actionOccurred();
        advance(1.0 / 60);
    }
    EXPECT_NEAR(visibleWidth(), 40, 1.0);
    // A placement that shows enough is left alone.
    placement().translation = {0.5, 0};
    container->actionOccurred();
    advance(1.0 / 60);
    // Two frames are run before the check, so that a wrong pull would have had time to show in the
    // translation.
    advance(1.0 / 60);
    EXPECT_NEAR(placement().translation.width, 0.5, 1e-9);
}

// The CPU reference of one frame: the overlay placed through the matrix (uncovered = opaque
// black), faded, screened over the subject cut-out.
std::array<double, 4> referencePixel(const DoubleExpoModel& m, const tintora::Matrix4& M, int px, int py,
                                     bool* nearEdge) {
    const auto& ov = *m.overlayImageModel->image;
    const auto& photo = *m.originalImageModel->image;
    const int W = photo.pixelWidth(), H = photo.pixelHeight();
    // The pixel's centre in coordinates from -1 to 1 with y pointing up: in the 200-pixel width,
    // column 0 gives 0.5 / 200 x 2 - 1 = -0.995.
    const double nx = (px + 0.5) / W * 2 - 1, ny = 1 - (py + 0.5) / H * 2;
    // The matrix is stored column by column, so the shift is in elements 12 and 13. Inverting the
    // 2 x 2 part takes the pixel back into the overlay's own square, which runs from -1 to 1 on
    // both axes. The determinant must not be 0, so neither scale may be.
    const double a = M[0], b = M[1], c = M[4], d = M[5], tx = M[12], ty = M[13];
    const double det = a * d - b * c;
    const double qx = (d * (nx - tx) - c * (ny - ty)) / det, qy = (-b * (nx - tx) + a * (ny - ty)) / det;
    // Three photo pixels in the same units, 0.03 across and 0.04 down. The test below widens them
    // four times, since a shrunken overlay stretches distances in its own square. Pixels that
    // close to its border are flagged, because coverage there depends on the rasteriser.
    const double marginX = 3.0 * 2 / W, marginY = 3.0 * 2 / H;
    *nearEdge = std::abs(std::abs(qx) - 1) < marginX * 4 || std::abs(std::abs(qy) - 1) < marginY * 4;
    std::array<double, 4> o{0, 0, 0, 255};
    if (std::abs(qx) <= 1 && std::abs(qy) <= 1) {
        // Texel centres lie at half positions, hence the 0.5 taken off, and v is flipped because
        // rows run downwards. At the left edge qx = -1 gives u = -0.5, so x0 is -1 and the clamp
        // in the sampler repeats the border texel.
        const double u = (qx + 1) / 2 * ov.pixelWidth() - 0.5, v = (1 - qy) / 2 * ov.pixelHeight() - 0.5;
        const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
        const double fx = u - x0, fy = v - y0;
        auto at = [&](int x, int y, int ch) {
            x = std::clamp(x, 0, ov.pixelWidth() - 1);
            y = std::clamp(y, 0, ov.pixelHeight() - 1);
            return static_cast<double>(ov.pixelAt(x, y)[ch]);
        };
        for (int ch = 0; ch < 4; ++ch)
            o[ch] = (at(x0, y0, ch) * (1 - fx) + at(x0 + 1, y0, ch) * fx) * (1 - fy) +
                    (at(x0, y0 + 1, ch) * (1 - fx) + at(x0 + 1, y0 + 1, ch) * fx) * fy;
    }
    const double opacity = m.overlayImageModel->opacity;
    const auto* s = photo.pixelAt(px, py);
    // Outside the subject the cut-out is 0 in all four channels, alpha included.
    const double keep = DoubleExposureFixture::inSubject(px, py) ? 1.0 : 0.0;
    std::array<double, 4> out{};
    for (int ch = 0; ch < 4; ++ch) {
        // The screen formula, applied to alpha too. Outside the subject it leaves the overlay
        // times its opacity; over an opaque subject pixel the alpha is 1 + 0.6 - 0.6 = 1.
        const double bv = s[ch] / 255.0 * keep, ovv = o[ch] / 255.0 * opacity;
        out[ch] = (bv + ovv - bv * ovv) * 255;
    }
    return out;
}

TEST_F(DoubleExposureFixture, CanvasTextureMatchesTheCpuReferenceOfTheFourPasses) {
    showContainer();
    placement().rotation = 0.4;
    placement().scale = {0.7, 0.9};
    placement().translation = {0.15, -0.1};
    model->overlayImageModel->opacity = 0.6f;
    // The cut-out the passes sample is the one the model's picture (the reference's) holds;
    // showing it read nothing back.
    EXPECT_FALSE(model->maskedImageModel->image);
    EXPECT_EQ(RenderingResources::shared().makeImage(model->maskedImageModel->texturMTL, true)->pixels(),
              model->maskedImageModel->picture()->pixels());
    auto& canvas = *container->doubleExpoMetalCanvasView;
    ASSERT_TRUE(canvas.renderCanvas());
    auto image = RenderingResources::shared().makeImage(canvas.canvasTexture, true);
    ASSERT_TRUE(image);
    const auto ovSize = model->overlayImageModel->image->size();
    const auto M = placement().transformMatrix(static_cast<float>(kW) / kH,
                                               static_cast<float>(ovSize.width / ovSize.height));
    int compared = 0, worst = 0, uncovered = 0;
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 3) {
            bool nearEdge = false;
            const auto ref = referencePixel(*model, M, x, y, &nearEdge);
            // Two-pixel bands around the subject rectangle are left out as well, as sampling may
            // mix the cut-out's two sides there.
            if (nearEdge || (std::abs(x - kSX0) < 2 || std::abs(x - kSX1) < 2 || std::abs(y - kSY0) < 2 ||
                             std::abs(y - kSY1) < 2))
                continue;
            const auto* got = image->pixelAt(x, y);
            for (int ch = 0; ch < 4; ++ch)
                worst = std::max(worst, static_cast<int>(std::abs(got[ch] - std::lround(ref[ch]))));
            // Where the overlay does not reach, opaque black faded to 0.6 has an alpha of 255 x
            // 0.6 = 153, which the range 150 to 160 picks out.
            if (!inSubject(x, y) && ref[0] == 0 && ref[3] > 150 && ref[3] < 160) ++uncovered;
            ++compared;
        }
    // Every third pixel in both directions gives 67 x 50 = 3350 samples. The bound makes sure that
    // the skipped edges have not emptied the comparison.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(uncovered, 10); // the shrunken overlay leaves faded black around it
    EXPECT_LE(worst, 2);
}

TEST_F(DoubleExposureFixture, ASaveIsOpaqueAndLooksLikeTheCanvasOnScreen) {
    // The container has exactly the photo's size, so the canvas can be compared with the save
    // pixel by pixel.
    showContainer({0, 0, static_cast<double>(kW), static_cast<double>(kH)});
    model->overlayImageModel->opacity = 0.5f;
    placement().scale = {0.6, 0.6};
    container->actionOccurred();
    advance(1.0 / 30);
    auto& canvas = *container->doubleExpoMetalCanvasView;
    ASSERT_TRUE(canvas.renderCanvas());
    auto saved = canvas.compositedImage();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), kW);
    for (std::size_t i = 3; i < saved->pixels().size(); i += 4)
        ASSERT_EQ(saved->pixels()[i], 255);
    // The canvas as the screen draws it, at scale 1 and the photo's size.
    auto shot = canvas.snapshotImage(1.0);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->pixelWidth(), kW);
    // The selection frame is part of the canvas on screen but not of a save, so it is hidden and
    // the snapshot taken again before comparing.
    container->selectionRectView->setHidden(true);
    shot = canvas.snapshotImage(1.0);
    double diff = 0;
    // Every second pixel inside a margin of 5 is compared in the three colour channels: 95 x 70 x
    // 3 = 19950 values, the divisor of the mean below.
    for (int y = 5; y < kH - 5; y += 2)
        for (int x = 5; x < kW - 5; x += 2)
            for (int ch = 0; ch < 3; ++ch)
                diff += std::abs(shot->pixelAt(x, y)[ch] - saved->pixelAt(x, y)[ch]);
    EXPECT_LT(diff / ((kW - 10) / 2 * (kH - 10) / 2 * 3), 1.5);
    // Background = overlay x opacity over white: lighter than the overlay alone.
    const auto* bg = saved->pixelAt(5, 5);
    // Even black at half opacity over white comes to about 127 a channel, or some 380 for the
    // three, well above 300. A save laid over black would stay near 0 there.
    EXPECT_GT(bg[0] + bg[1] + bg[2], 3 * 100);
}

} // namespace dexptest
