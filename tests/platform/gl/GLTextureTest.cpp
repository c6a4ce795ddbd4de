/*
 * Follows pixels from images to GL textures and back: upload, byte conversion, drawing into a
 * render target and readback. Images hold premultiplied BGRA with the top row first, while GL
 * readback delivers RGBA with the bottom row first, so the tests pin down the channel swaps, row
 * flips and alpha conversions in between. Bytes must match exactly, except where colour is divided
 * by alpha and multiplied back, which may cost one level.
 */
#include "GLFixture.h"

#include "platform/gl/GLReadback.h"

#include <cstdlib>

namespace gltest {
namespace {

class GLTextureTest : public GLFixture {};

// 64 x 1100 is uploaded in bands of rows (more than one band, the last one short).
TEST_F(GLTextureTest, PremultipliedUploadDrawReadbackIsExact) {
    GLProgram copy = GLProgram::fromResource("gltest_texture", testShaders());
    ASSERT_TRUE(copy.isValid());
    for (auto [w, h] : {std::pair{5, 3}, std::pair{64, 1100}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto image = patternImage(w, h, true);
        GLTexture texture = GLTexture::fromImage(image);
        ASSERT_TRUE(texture.isValid());
        EXPECT_EQ(texture.width(), w);
        EXPECT_EQ(texture.height(), h);
        auto back = drawnCopy(copy, texture.name(), w, h);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels(), image->pixels());
    }
}

TEST_F(GLTextureTest, StraightUploadPremultipliedByShaderIsWithinRounding) {
    GLProgram copy = GLProgram::fromResource("gltest_texture", testShaders());
    ASSERT_TRUE(copy.isValid());
    auto image = patternImage(6, 4, true);
    // A size of 0 x 0 is accepted here, whereas a single zero side is refused in the bad-input
    // test.
    GLTexture texture = GLTexture::fromImage(image, 0, 0, GLAlphaFormat::Unpremultiplied);
    ASSERT_TRUE(texture.isValid());
    auto back = drawnCopy(copy, texture.name(), 6, 4, true);
    ASSERT_TRUE(back);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t* want = image->pixelAt(x, y);
            const std::uint8_t* got = back->pixelAt(x, y);
            EXPECT_EQ(got[3], want[3]);
            for (int c = 0; c < 3; ++c) {
                // Alpha 255 divides and multiplies by one, so opaque pixels must be exact.
                // Otherwise both steps round: 100 at alpha 128 is stored as 199, and 199 * 128 /
                // 255 = 99.9 comes back as 100.
                if (want[3] == 255)
                    EXPECT_EQ(got[c], want[c]) << x << "," << y << " channel " << c;
                else
                    EXPECT_LE(std::abs(got[c] - want[c]), 1) << x << "," << y << " channel " << c;
            }
        }
}

TEST_F(GLTextureTest, UploadBytesFollowRowOrderAlphaFormatAndOrientation) {
    // 1 x 2: top pixel red (half transparent), bottom pixel opaque green.
    auto image = Image::create(1, 2, {0, 0, 100, 128, 0, 255, 0, 255});
    ASSERT_TRUE(image);
    // Bottom-up order puts the green pixel first, and BGRA 0, 0, 100 becomes RGBA 100, 0, 0.
    EXPECT_EQ(GLTexture::rgbaPixels(image, 1, 2, GLAlphaFormat::Premultiplied, GLRowOrder::BottomUp),
              (std::vector<std::uint8_t>{0, 255, 0, 255, 100, 0, 0, 128}));
    EXPECT_EQ(GLTexture::rgbaPixels(image, 1, 2, GLAlphaFormat::Premultiplied, GLRowOrder::TopDown),
              (std::vector<std::uint8_t>{100, 0, 0, 128, 0, 255, 0, 255}));
    // Dividing out alpha gives 100 * 255 / 128 = 199.2, stored as 199; alpha itself is kept, and
    // the opaque pixel does not change.
    EXPECT_EQ(GLTexture::rgbaPixels(image, 1, 2, GLAlphaFormat::Unpremultiplied, GLRowOrder::TopDown),
              (std::vector<std::uint8_t>{199, 0, 0, 128, 0, 255, 0, 255}));

    // Shown turned 90° clockwise, the 1 x 2 image is 2 x 1 upright: red on the right.
    auto turned = image->withOrientation(platform::graphics::Orientation::Right);
    GLTexture texture = GLTexture::fromImage(turned);
    ASSERT_TRUE(texture.isValid());
    EXPECT_EQ(texture.width(), 2);
    EXPECT_EQ(texture.height(), 1);
    EXPECT_EQ(GLTexture::rgbaPixels(turned, 2, 1, GLAlphaFormat::Premultiplied, GLRowOrder::TopDown),
              (std::vector<std::uint8_t>{0, 255, 0, 255, 100, 0, 0, 128}));
}

TEST_F(GLTextureTest, StretchedUploadFillsTheWholeTexture) {
    auto image = solidImage(2, 2, {30, 20, 10, 255});
    // Scaling 2 x 2 to 5 x 3 uses uneven factors. A single colour must survive them, so a border
    // texel mixed with anything outside the image would show.
    auto bytes = GLTexture::rgbaPixels(image, 5, 3, GLAlphaFormat::Premultiplied, GLRowOrder::BottomUp);
    ASSERT_EQ(bytes.size(), 5u * 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ((std::vector<int>{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]}),
                  (std::vector<int>{30, 20, 10, 255}))
            << "texel " << i / 4;
}

TEST_F(GLTextureTest, BadInputGivesAnInvalidTextureAndALogLine) {
    auto image = solidImage(2, 2, {3, 2, 1, 255});
    GLint maxSize = 0;
    // The limit is asked of the current context, so the last case is exactly one texel too wide.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        const char* what;
        ImagePtr image;
        int width, height;
    };
    const Case cases[] = {
        {"no image", nullptr, 2, 2},
        {"negative size", image, -1, 2},
        {"one side zero", image, 0, 2},
        {"beyond the GL limit", image, maxSize + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        EXPECT_FALSE(GLTexture::fromImage(c.image, c.width, c.height).isValid());
        EXPECT_FALSE(logLines.empty());
    }
    EXPECT_FALSE(GLRenderTarget::create(0, 4).isValid());
    // Dropped after the size cases, so that those fail for their size and not for want of a
    // context.
    GLContext::setCurrentContext(nullptr);
    EXPECT_FALSE(GLTexture::fromImage(image).isValid());
    EXPECT_TRUE(logged("no GL context is current"));
}

TEST_F(GLTextureTest, RenderTargetStaysBoundAndReleasesItsNames) {
    GLRenderTarget target = GLRenderTarget::create(3, 2);
    ASSERT_TRUE(target.isComplete());
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Creating the target leaves its framebuffer bound; no bind() has been called yet.
    EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer());
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, target.texture());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // GL's default minifying filter needs mipmaps, and a texture without them would be incomplete
    // when sampled.
    EXPECT_EQ(filter, GL_LINEAR);

    // Binding framebuffer 0 first means the green clear reaches the target only if bind() really
    // switches to it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 1, 0, 1);
    target.bind();
    glClear(GL_COLOR_BUFFER_BIT);
    // Unbound again, so readImage has to find the target's framebuffer by itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto image = target.readImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(bgra(image, 2, 1), (std::vector<int>{0, 255, 0, 255}));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0); // reading restored the caller's binding

    // Ownership of both names passes to the caller: the target turns invalid, but the GL objects
    // live on until they are deleted below.
    const auto names = target.release();
    EXPECT_FALSE(target.isValid());
    EXPECT_TRUE(glIsTexture(names.texture));
    EXPECT_TRUE(glIsFramebuffer(names.framebuffer));
    glDeleteFramebuffers(1, &names.framebuffer);
    glDeleteTextures(1, &names.texture);
}

// Read back in place: the bottom GL row is the image's last row whatever the height (a
// middle row that stays put, or none), every pixel converted once.
TEST_F(GLTextureTest, ReadbackPutsTheBottomRowLastForOddAndEvenHeights) {
    for (auto [w, h] : {std::pair{3, 1}, std::pair{3, 2}, std::pair{2, 5}, std::pair{4, 6}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GLRenderTarget target = GLRenderTarget::create(w, h);
        ASSERT_TRUE(target.isComplete());
        target.bind();
        glClearColor(0, 0, 1, 1); // blue everywhere
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, w, 1); // red along the bottom row
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor box also limits glClear, so leaving it on would confine the next size's blue
        // clear to one row.
        glDisable(GL_SCISSOR_TEST);
        // Reads whichever framebuffer is bound, so the target must still be bound here. The 2.0 is
        // recorded as the image's scale and leaves its pixel size alone.
        auto image = GLReadback::readBoundFramebuffer(w, h, 2.0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), 2.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = image->pixelAt(x, y);
                const bool red = y == h - 1;
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                          (std::vector<int>{red ? 0 : 255, 0, red ? 255 : 0, 255}))
                    << "pixel " << x << "," << y;
            }
    }
}

// Works on plain bytes without a GL context, hence no fixture.
TEST(GLReadbackTest, FlipsRowsSwapsChannelsAndPremultipliesStraightColour) {
    // Two rows, bottom first as GL stores them.
    const std::uint8_t rgba[] = {1, 2, 3, 255, /* bottom */ 200, 100, 50, 128 /* top */};
    auto image = GLReadback::imageFromRGBA(rgba, 1, 2, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->pixels(), (std::vector<std::uint8_t>{50, 100, 200, 128, 3, 2, 1, 255}));
    auto straight = GLReadback::imageFromRGBA(rgba, 1, 2, 1.0, GLAlphaFormat::Unpremultiplied);
    ASSERT_TRUE(straight);
    // Each colour is multiplied by 128 / 255: 200 gives 100.4, 100 gives 50.2 and 50 gives 25.1,
    // rounded to 100, 50 and 25. The opaque row is only swapped and moved.
    EXPECT_EQ(straight->pixels(), (std::vector<std::uint8_t>{25, 50, 100, 128, 3, 2, 1, 255}));
    // An empty size or missing bytes give a null image, not an empty one.
    EXPECT_EQ(GLReadback::imageFromRGBA(rgba, 0, 2), nullptr);
    EXPECT_EQ(GLReadback::imageFromRGBA(nullptr, 1, 1), nullptr);
}

} // namespace
} // namespace gltest
