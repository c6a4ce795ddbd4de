/*
 * Checks the sizes, matrices and layout steps that put a photo on a canvas. The thumbnail and
 * matrix tests are plain arithmetic, while the model and canvas tests use the effects fixture for
 * its device and textures. Canvas and container are both driven by setNeedsLayout() followed by
 * layoutIfNeeded(): the first layout does the one-time set-up and later ones must not repeat it.
 * Two small subclasses count those set-ups and supply the picture or the size beforehand.
 */
#include "EffectsFixture.h"

#include "effects/core/BasicDrawer.h"
#include "effects/core/BasicRenderingCanvas.h"
#include "effects/core/ImageModel.h"
#include "effects/core/TransformationModel.h"
#include "effects/core/VRNCanvasContainerView.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"

#include <cmath>

namespace effectstest {

namespace ui = platform::ui;

// The scale is 128 over the longer side: 2048 x 1536 is divided by 16 to give 128 x 96. Small
// photos are enlarged by the same rule, 64 x 32 doubling to 128 x 64.
TEST(ImageModelThumbTest, LongerSideIs128) {
    struct Case {
        double w, h, tw, th;
    } cases[] = {{2048, 1536, 128, 96}, {1536, 2048, 96, 128}, {500, 500, 128, 128}, {64, 32, 128, 64}};
    for (const auto& c : cases) {
        auto s = ImageModel::thumbSize(c.w, c.h);
        EXPECT_EQ(s.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.th) << c.w << "x" << c.h;
    }
}

// The arguments are the aspect ratios of the base and the overlay. Whichever axis would fall short
// is scaled by the larger ratio over the smaller, so the factor does not go below 1. The matrix is
// stored by columns, which puts the shift in elements 12 and 13.
TEST(TransformationModelTest, MatrixFillsRotatesInSquareUnitsAndShifts) {
    TransformationModel t;
    EXPECT_EQ(t.transformMatrix(1.5f, 1.5f), matrixIdentity());
    // Base 2:1, square overlay: y scaled by 2 so the overlay covers the canvas.
    auto fill = t.transformMatrix(2, 1);
    EXPECT_FLOAT_EQ(fill[0], 1);
    EXPECT_FLOAT_EQ(fill[5], 2);
    // Overlay wider than the base: x grows instead.
    auto wide = t.transformMatrix(1, 2);
    EXPECT_FLOAT_EQ(wide[0], 2);
    EXPECT_FLOAT_EQ(wide[5], 1);
    // A quarter turn on a 2:1 canvas takes (1, 0) to (0, 2): the same on-screen distance.
    t.rotation = M_PI / 2;
    // Equal ratios keep the fill factor at 1, so only the rotation shows. On a 2:1 canvas one unit
    // of x is as long on screen as two units of y.
    auto r = t.transformMatrix(2, 2);
    EXPECT_NEAR(r[0], 0, 1e-6); // column 0 = image of (1, 0, 0)
    EXPECT_NEAR(r[1], 2, 1e-6);
    // The same object is used again, so the turn is taken out before scale and shift are checked
    // alone.
    t.rotation = 0;
    t.scale = {0.5, 0.25};
    t.translation = {0.3, -0.2};
    auto m = t.transformMatrix(1, 1);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 0.25f);
    EXPECT_FLOAT_EQ(m[12], 0.3f);
    EXPECT_FLOAT_EQ(m[13], -0.2f);
}

using ImageModelTest = EffectsFixture;

// The texture keeps the photo's 64 x 32 while the thumbnail is enlarged to 128 x 64.
TEST_F(ImageModelTest, BuildsThumbTextureAndDefaults) {
    auto photo = image(64, 32, opaque(64, 32));
    auto model = ImageModel::create(photo);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->image, photo);
    EXPECT_EQ(model->thumb->pixelWidth(), 128);
    EXPECT_EQ(model->thumb->pixelHeight(), 64);
    EXPECT_EQ(model->texturMTL->width(), 64);
    EXPECT_EQ(model->texturMTL->height(), 32);
    EXPECT_EQ(model->opacity, 1.0f);
    EXPECT_EQ(model->maxThumbSize, 128);
    EXPECT_EQ(model->transformation->transformMatrix(2, 2), matrixIdentity());
    EXPECT_FALSE(ImageModel::create(nullptr));
}

// Counts calls to draw() and presents a given texture. The override would hide any other draw
// overloads of the base, so the using declaration keeps them visible.
class CountingCanvas : public BasicRenderingCanvas {
public:
    using BasicRenderingCanvas::BasicRenderingCanvas;
    using BasicRenderingCanvas::draw;
    int draws = 0;
    std::shared_ptr<platform::gpu::Texture> source;
    void draw() override {
        ++draws;
        auto drawable = drawingLayer->nextDrawable();
        if (drawable && source) BasicDrawer().draw(source, drawable->texture(), drawable);
    }
};

TEST_F(ImageModelTest, CanvasDrawsItsFirstFrameOnceOnFirstLayoutAndShowsIt) {
    auto canvas = ui::make<CountingCanvas>(ui::Rect{{0, 0}, {8, 6}});
    ASSERT_TRUE(canvas->drawingLayer);
    EXPECT_FALSE(canvas->drawingLayer->framebufferOnly());
    EXPECT_EQ(canvas->drawingLayer->device(), res().device);
    // Set before the first layout, because that layout draws the frame and an unset source would
    // leave it blank.
    canvas->source = texture(8, 6, solid(8, 6, 0, 0, 255, 255));
    EXPECT_FALSE(canvas->isInitialized);
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded();
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded();
    EXPECT_TRUE(canvas->isInitialized);
    EXPECT_EQ(canvas->draws, 1);
    auto shown = canvas->drawingLayer->lastPresentedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 8);
    auto snapshot = canvas->snapshotImage(1.0);
    ASSERT_TRUE(snapshot);
    const auto* p = snapshot->pixelAt(4, 3);
    EXPECT_EQ(p[2], 255); // red, as presented
    EXPECT_EQ(p[0], 0);
}

class PhotoContainer : public VRNCanvasContainerView {
public:
    using VRNCanvasContainerView::VRNCanvasContainerView;
    int setups = 0;
    void setupCanvas() override {
        ++setups;
        // The size must be known before the base set-up runs, as nothing is built without one.
        canvasSize = ui::Size{2000, 1000};
        VRNCanvasContainerView::setupCanvas();
    }
};

// The fit is the smaller of 400 / 2000 and 800 / 1000, so 0.2, which shows the photo at 400 x 200.
// The 600 points left over in height are shared as insets of 300 above and below.
TEST(CanvasContainerTest, FitsCentresZoomsAndCompares) {
    auto c = ui::make<PhotoContainer>(ui::Rect{{0, 0}, {400, 800}});
    c->setNeedsLayout();
    c->layoutIfNeeded();
    ASSERT_TRUE(c->scrollView && c->containerView);
    EXPECT_EQ(c->setups, 1);
    EXPECT_DOUBLE_EQ(c->scrollView->minimumZoomScale, 0.2);
    EXPECT_DOUBLE_EQ(c->scrollView->maximumZoomScale, 6);
    EXPECT_DOUBLE_EQ(c->scrollView->zoomScale(), 0.2);
    EXPECT_NEAR(c->containerView->frame().size.width, 400, 1e-9);
    EXPECT_NEAR(c->containerView->frame().size.height, 200, 1e-9);
    EXPECT_EQ(c->scrollView->contentInset(), (ui::EdgeInsets{300, 0, 300, 0}));

    c->scrollView->setZoomScale(1.0); // larger than the screen both ways: no insets
    EXPECT_EQ(c->scrollView->contentInset(), (ui::EdgeInsets{0, 0, 0, 0}));
    c->scrollView->setZoomScale(50);
    EXPECT_DOUBLE_EQ(c->scrollView->zoomScale(), 6);
    // A new layout drops the current zoom and returns to the fit, but does not set the canvas up
    // again.
    c->setNeedsLayout();
    c->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(c->scrollView->zoomScale(), 0.2);
    EXPECT_EQ(c->scrollView->contentInset(), (ui::EdgeInsets{300, 0, 300, 0}));
    EXPECT_EQ(c->setups, 1);

    const auto before = c->containerView->subviews().size();
    c->showOriginal(true);
    // Asking twice must add just one comparison view; it is later hidden and not built anew.
    c->showOriginal(true);
    EXPECT_EQ(c->containerView->subviews().size(), before + 1);
    auto compare = c->compareImageView.lock();
    ASSERT_TRUE(compare);
    EXPECT_FALSE(compare->isHidden());
    EXPECT_FALSE(c->userInteractionEnabled);
    c->showOriginal(false);
    EXPECT_TRUE(compare->isHidden());
    EXPECT_TRUE(c->userInteractionEnabled);
}

// Layout still marks the view as initialised when there is no size to build from.
TEST(CanvasContainerTest, WithoutCanvasSizeNothingIsBuilt) {
    auto c = ui::make<VRNCanvasContainerView>(ui::Rect{{0, 0}, {100, 100}});
    c->setNeedsLayout();
    c->layoutIfNeeded();
    EXPECT_TRUE(c->isUIInitialized);
    EXPECT_FALSE(c->scrollView);
    c->showOriginal(true); // no container: nothing to show, no crash
    EXPECT_FALSE(c->compareImageView.lock());
}

} // namespace effectstest
