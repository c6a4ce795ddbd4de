#include "GLFixture.h"

#include "platform/gl/GLLayer.h"
#include "platform/gl/views/GLView.h"

namespace gltest {
namespace {

using platform::graphics::Rect;

// A layer-backed screen buffer as a GL view sets one up: a renderbuffer with storage from
// the layer and a framebuffer drawing into it.
class GLLayerTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        if (IsSkipped()) return;
        glGenRenderbuffers(1, &renderbuffer);
        glGenFramebuffers(1, &framebuffer);
    }
    void TearDown() override {
        if (context && context->isCurrent()) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &renderbuffer);
        }
        GLFixture::TearDown();
    }
    bool attach(const std::shared_ptr<GLLayer>& layer) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        if (!context->renderbufferStorageFromLayer(layer)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    static void clearRect(int x, int y, int w, int h, float r, float g, float b, float a) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    static std::shared_ptr<GLLayer> layerOf(double w, double h, bool retained, double scale = 1) {
        auto layer = GLLayer::create();
        layer->setBounds({0, 0, w, h});
        layer->setContentsScale(scale);
        layer->setDrawableProperties({retained, GLColorFormat::RGBA8});
        return layer;
    }

    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
};

TEST_F(GLLayerTest, RetainedBackingKeepsPixelsAcrossPresents) {
    auto layer = layerOf(4, 3, true);
    ASSERT_TRUE(attach(layer));
    clearRect(0, 0, 4, 3, 1, 0, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer());
    ASSERT_EQ(layer->presentedCount(), 1);
    auto first = layer->lastPresentedImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels(), solidImage(4, 3, {255, 0, 0, 255})->pixels());

    // Draw only GL's bottom row (the image's last row); the rest must still be red.
    clearRect(0, 0, 4, 1, 0, 1, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer());
    auto second = layer->lastPresentedImage();
    ASSERT_TRUE(second);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(bgra(second, x, 0), (std::vector<int>{0, 0, 255, 255}));
        EXPECT_EQ(bgra(second, x, 1), (std::vector<int>{0, 0, 255, 255}));
        EXPECT_EQ(bgra(second, x, 2), (std::vector<int>{0, 255, 0, 255}));
    }
    EXPECT_EQ(first->pixels(), solidImage(4, 3, {255, 0, 0, 255})->pixels())
        << "a presented image never changes";
}

// A present told which box changed reads only that box: the picture is the same as a full
// read whatever the box (inside, on an edge, partly outside, empty), and pixels outside it
// come from the last picture. The first present, with no picture yet, reads everything.
TEST_F(GLLayerTest, PresentingAChangedBoxGivesTheFullPictureReadingOnlyTheBox) {
    auto layer = layerOf(6, 5, true);
    ASSERT_TRUE(attach(layer));
    clearRect(0, 0, 6, 5, 1, 0, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer(2, 2, 1, 1));
    EXPECT_EQ(layer->lastPresentedImage()->pixels(), solidImage(6, 5, {255, 0, 0, 255})->pixels());

    struct Box {
        int x, y, w, h;
    };
    float shade = 0.1f;
    for (const Box& box : {Box{1, 1, 2, 3}, Box{0, 4, 6, 1}, Box{4, -2, 5, 4}, Box{3, 3, 0, 2}}) {
        SCOPED_TRACE(std::to_string(box.x) + "," + std::to_string(box.y));
        clearRect(box.x, box.y, box.w, box.h, 0, shade, 1, 1);
        shade += 0.2f;
        ASSERT_TRUE(context->presentRenderbuffer(box.x, box.y, box.w, box.h));
        auto partial = layer->lastPresentedImage();
        ASSERT_TRUE(context->presentRenderbuffer());
        EXPECT_EQ(partial->pixels(), layer->lastPresentedImage()->pixels());
        EXPECT_EQ(partial->scale(), layer->lastPresentedImage()->scale());
    }
    // A change outside the box the caller names is not read.
    const auto before = layer->lastPresentedImage()->pixels();
    clearRect(0, 0, 1, 1, 0, 0, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer(5, 4, 1, 1));
    EXPECT_EQ(layer->lastPresentedImage()->pixels(), before);
}

// Told of a present, the layer's owner learns which part of its bounds (top-left origin, in
// points) can differ from the last picture: the changed box, flipped, scaled and widened by
// the reach of the filter that scales the picture onto the screen; all of it (null) when the
// whole picture was read.
TEST_F(GLLayerTest, APresentOfAChangedBoxNamesThePartOfTheBoundsThatChanged) {
    auto layer = layerOf(40, 30, true, 0.5); // 20 x 15 pixels
    ASSERT_TRUE(attach(layer));
    std::vector<Rect> told;
    layer->setPresentedHandler(
        [&](const platform::graphics::ImagePtr&, const Rect& changed) { told.push_back(changed); });
    clearRect(0, 0, 20, 15, 1, 0, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer(8, 4, 3, 2)); // no picture yet: all read
    ASSERT_TRUE(context->presentRenderbuffer(8, 4, 3, 2));
    ASSERT_TRUE(context->presentRenderbuffer(0, 13, 2, 2)); // at the top-left corner
    ASSERT_TRUE(context->presentRenderbuffer());
    ASSERT_EQ(told.size(), 4u);
    EXPECT_TRUE(told[0].isNull());
    // Pixels 6..13 across, rows 15 - 6 - 2 = 7 .. 15 - 4 + 2 = 13 from the top.
    EXPECT_EQ(told[1], Rect(12, 14, 14, 12));
    EXPECT_EQ(told[2], Rect(0, 0, 8, 8));
    EXPECT_TRUE(told[3].isNull());
}

TEST_F(GLLayerTest, WithoutRetainedBackingEachPresentStartsFromTransparent) {
    auto layer = layerOf(2, 2, false);
    ASSERT_TRUE(attach(layer));
    clearRect(0, 0, 2, 2, 0, 0, 1, 1);
    ASSERT_TRUE(context->presentRenderbuffer());
    EXPECT_EQ(layer->lastPresentedImage()->pixels(), solidImage(2, 2, {0, 0, 255, 255})->pixels());
    ASSERT_TRUE(context->presentRenderbuffer());
    EXPECT_EQ(layer->lastPresentedImage()->pixels(), std::vector<std::uint8_t>(16, 0));
}

TEST_F(GLLayerTest, StorageFollowsBoundsTimesScaleAndPresentKeepsCallerState) {
    auto layer = layerOf(3.7, 2, false, 2);
    ASSERT_TRUE(attach(layer));
    EXPECT_EQ(layer->storageWidth(), 7);
    EXPECT_EQ(layer->storageHeight(), 4);
    GLint width = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 7);

    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    ASSERT_TRUE(context->presentRenderbuffer());
    auto image = layer->lastPresentedImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 7);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_EQ(image->scale(), 2.0);
    // The clear after a non-retained present must not leak into the caller's state.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[1], 0.4f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(GLLayerTest, MisuseIsRefusedAndLogged) {
    auto layer = layerOf(2, 2, true);
    // Nothing bound.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(context->renderbufferStorageFromLayer(layer));
    EXPECT_FALSE(context->presentRenderbuffer());
    // An empty layer.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(context->renderbufferStorageFromLayer(layerOf(0, 5, true)));
    // A renderbuffer whose storage did not come from a layer.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 2, 2);
    EXPECT_FALSE(context->presentRenderbuffer());
    // A layer's renderbuffer given other storage afterwards is no longer the layer's.
    ASSERT_TRUE(attach(layer));
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 3, 3);
    EXPECT_FALSE(context->presentRenderbuffer());
    EXPECT_EQ(layer->presentedCount(), 0);
    EXPECT_TRUE(logged("holds no layer's storage"));
}

TEST_F(GLLayerTest, AContextOfTheShareGroupPresentsTheSharedRenderbuffer) {
    auto layer = layerOf(2, 1, true);
    ASSERT_TRUE(attach(layer));
    clearRect(0, 0, 2, 1, 1, 1, 1, 1);
    glFinish();
    auto sharing = GLContext::createSharing(*context);
    ASSERT_TRUE(sharing);
    ASSERT_TRUE(GLContext::setCurrentContext(sharing));
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(sharing->presentRenderbuffer());
    EXPECT_EQ(layer->lastPresentedImage()->pixels(), std::vector<std::uint8_t>(8, 255));
    ASSERT_TRUE(GLContext::setCurrentContext(context));
}

TEST_F(GLLayerTest, ViewShowsThePresentedImageAndSizesItsLayer) {
    auto view = GLView::create({10, 20, 4, 2});
    auto layer = view->glLayer();
    EXPECT_EQ(layer->pixelWidth(), 4);
    EXPECT_EQ(layer->pixelHeight(), 2);
    layer->setDrawableProperties({true, GLColorFormat::RGBA8});
    ASSERT_TRUE(attach(layer));
    clearRect(0, 0, 4, 2, 0, 0, 1, 1); // blue
    clearRect(0, 1, 2, 1, 1, 0, 0, 1); // red in the image's top-left quarter
    ASSERT_TRUE(context->presentRenderbuffer());

    auto shot = view->snapshotImage(1.0);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->pixelWidth(), 4);
    ASSERT_EQ(shot->pixelHeight(), 2);
    EXPECT_EQ(bgra(shot, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(bgra(shot, 3, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(bgra(shot, 0, 1), (std::vector<int>{255, 0, 0, 255}));

    // A later present shows up in the next snapshot.
    clearRect(0, 0, 4, 2, 0, 1, 0, 1);
    ASSERT_TRUE(context->presentRenderbuffer());
    EXPECT_EQ(bgra(view->snapshotImage(1.0), 0, 0), (std::vector<int>{0, 255, 0, 255}));

    view->setFrame({0, 0, 8, 6});
    EXPECT_EQ(layer->pixelWidth(), 8);
    EXPECT_EQ(layer->pixelHeight(), 6);
}

} // namespace
} // namespace gltest
