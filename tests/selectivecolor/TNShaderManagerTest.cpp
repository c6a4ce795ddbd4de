/*
 * Checks how ShaderManager picks, builds and frees its GL programs, and how its static helpers
 * move images into textures and back out of framebuffers. The calls need a current GL context,
 * which the fixture provides before each test body. The device profile and the main bundle path
 * are shared by the whole process, so whatever a test swaps there is put back. Pixel checks depend
 * on two conventions: images hold BGRA with the top row first, while GL reads back RGBA from the
 * bottom row up.
 */
#include "CanvasFixture.h"

#include "selectivecolor/ShaderManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/gpu/GlName.h"
#include "platform/ui/DeviceProfile.h"

namespace sctest {
namespace {

using platform::ui::DeviceProfile;
using tintora::ShaderManager;
using tintora::TextureBufferInfo;

// Remembers the device profile so that a test may replace it freely.
class TNShaderManagerTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the context is used.
        if (IsSkipped()) return;
        saved = DeviceProfile::current();
        ASSERT_TRUE(platform::gl::GLContext::setCurrentContext(probe));
    }
    void TearDown() override {
        // Without a context, SetUp may have returned before saved was filled, and restoring it
        // would install a default profile.
        if (probe) DeviceProfile::setCurrent(saved);
        CanvasFixture::TearDown();
    }
    DeviceProfile saved;
};

// The file name depends on the profile that is current, so each case sets its profile before
// creating a manager, then builds the programs for real and frees them.
TEST_F(TNShaderManagerTest, PadReadsTheTabletSourcesAndEveryoneElseThePhoneOnes) {
    struct Case {
        DeviceProfile profile;
        bool answersIdiom;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {DeviceProfile::phone(), true, "lineDraw"},
        {DeviceProfile::pad(), true, "lineDraw_ipad"},
        {DeviceProfile::pad(), false, "lineDraw"}, // a device that cannot tell counts as a phone
    };
    // Taken by value, because the profile is changed below and the table is const.
    for (auto c : cases) {
        c.profile.answersIdiom = c.answersIdiom;
        DeviceProfile::setCurrent(c.profile);
        ShaderManager manager;
        EXPECT_EQ(manager.getShaderProgramFileNameFromBaseName("lineDraw"), c.expected);
        manager.init();
        EXPECT_TRUE(manager.isValid()) << c.expected;
        // GL gives -1 for a name that is not active, so zero or more means the location was found.
        EXPECT_GE(manager.blendUniform_colorSelected, 0);
        EXPECT_GE(manager.lineAttribute_inCoord, 0);
        // Every name the canvas asks for is active in both variants.
        EXPECT_FALSE(logged("has no active")) << c.expected;
        // The raw name is saved now, since the wrapper no longer holds it after the cleanup.
        const GLuint blend = manager.programBlendDraw.name();
        manager.cleanupOpenglCreatedPrograms();
        EXPECT_FALSE(manager.programBlendDraw.isValid());
        EXPECT_EQ(manager.blendUniform_colorSelected, -1);
        glUseProgram(0); // a program in use is only flagged for deletion until it is not
        EXPECT_FALSE(glIsProgram(blend));
    }
}

TEST_F(TNShaderManagerTest, DestroyingAManagerFreesItsPrograms) {
    // Other GL names may already be alive, so the counts are compared with this starting value.
    // Each manager adds three and drops them at the end of its pass, so the count reads before + 3
    // every time and never climbs to before + 6.
    const std::size_t before = platform::gpu::GlName::liveCount();
    std::vector<GLuint> programs;
    for (int i = 0; i < 3; ++i) {
        ShaderManager manager;
        manager.init();
        ASSERT_TRUE(manager.isValid());
        for (const auto* p :
             {&manager.programTextureDraw, &manager.programLineDraw, &manager.programBlendDraw})
            programs.push_back(p->name());
        EXPECT_EQ(platform::gpu::GlName::liveCount(), before + 3);
    }
    EXPECT_EQ(platform::gpu::GlName::liveCount(), before);
    glUseProgram(0); // a program in use is only flagged for deletion until it is not
    for (GLuint program : programs)
        EXPECT_FALSE(glIsProgram(program)) << program;
}

TEST_F(TNShaderManagerTest, MissingOrBrokenSourcesAreReportedWithoutEndingTheProcess) {
    EXPECT_FALSE(ShaderManager::createProgramFromFileName("no_such_program").isValid());
    EXPECT_TRUE(logged("Error loading shader: "));
    // Emptied so that the next check sees only what the second load logs.
    logLines.clear();
    // A source that does not compile, from the tests' own shaders.
    const auto mainBundle = platform::foundation::Bundle::main().bundlePath();
    platform::foundation::Bundle::setMainPath(SHADER_FIXTURES_DIR);
    const bool brokenIsValid = ShaderManager::createProgramFromFileName("gltest_broken").isValid();
    // Put back right after the load, so later loads find the main bundle's shaders again.
    platform::foundation::Bundle::setMainPath(mainBundle);
    EXPECT_FALSE(brokenIsValid);
    EXPECT_TRUE(logged("Shader compile error in gltest_broken"));
}

TEST_F(TNShaderManagerTest, UploadedImageIsStretchedBottomRowFirstAndHasNoFramebuffer) {
    // Top half red, bottom half blue; uploaded at twice its height.
    std::vector<std::uint8_t> px(4 * 4 * 4);
    // The first 8 of the 16 pixels are the top two rows. In BGRA order red is byte 2 and blue is
    // byte 0.
    for (int i = 0; i < 16; ++i) {
        std::uint8_t* p = &px[static_cast<std::size_t>(i) * 4];
        const bool top = i < 8;
        p[0] = top ? 0 : 255;
        p[1] = 0;
        p[2] = top ? 255 : 0;
        p[3] = 255;
    }
    auto image = Image::create(4, 4, std::move(px));
    // The size is cut down to whole texels, so 4.9 by 8.2 becomes 4 by 8.
    const TextureBufferInfo info = ShaderManager::textureFromUIImage(image, {4.9, 8.2});
    ASSERT_NE(info.textureId, 0u);
    EXPECT_EQ(info.frameBufferId, 0xFFFFFFFFu);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 8);
    GLuint fb = 0;
    // The upload comes without a framebuffer, marked by 0xFFFFFFFF, so the test attaches the
    // texture to one of its own to read it.
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, info.textureId, 0);
    std::vector<std::uint8_t> rgba(4 * 8 * 4);
    glReadPixels(0, 0, 4, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(rgba[2], 255) << "row 0 is the image's bottom row (blue)";
    EXPECT_EQ(rgba[0], 0);
    // A row is 4 pixels of 4 bytes, so row 7 starts at byte 112. The read is RGBA, which makes
    // byte 0 red.
    EXPECT_EQ(rgba[7 * 16 + 0], 255) << "the last row is the image's top row (red)";
    glDeleteFramebuffers(1, &fb);
    // Deleting resets the struct it is given, so it needs a copy that is not const.
    TextureBufferInfo copy = info;
    ShaderManager::deleteTextureBufferInfo(copy);

    // A null image gives an empty result instead of a texture.
    const TextureBufferInfo none = ShaderManager::textureFromUIImage(nullptr, {4, 4});
    EXPECT_EQ(none.textureId, 0u);
    EXPECT_EQ(none.frameBufferId, 0xFFFFFFFFu);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

TEST_F(TNShaderManagerTest, RenderTargetSizeIsTruncatedAndItsSnapshotIsUpright) {
    TextureBufferInfo target = ShaderManager::generateTextureBufferInfoWithSize({5.7, 3.2});
    EXPECT_EQ(target.width, 5);
    EXPECT_EQ(target.height, 3);
    ASSERT_TRUE(target.hasFrameBuffer());
    glViewport(0, 0, 5, 3);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport, so the scissor is what keeps the green to one row and leaves
    // the other two red.
    glScissor(0, 0, 5, 1); // GL's bottom row
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    auto image = ShaderManager::snapshotFromFrameBuffer(target.frameBufferId, 5, 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 5);
    EXPECT_EQ(image->pixelHeight(), 3);
    EXPECT_EQ(image->scale(), 1.0);
    // GL's row 0 ends up as image row 2 of 3. Byte 1 is green, and byte 2 in the next check is
    // red.
    EXPECT_EQ(image->pixelAt(0, 2)[1], 255) << "the bottom row comes last";
    EXPECT_EQ(image->pixelAt(0, 0)[2], 255);
    ShaderManager::deleteTextureBufferInfo(target);
    EXPECT_EQ(target.textureId, 0u);
}

} // namespace
} // namespace sctest
