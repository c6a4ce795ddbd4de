/*
 * Builds GL programs from named resources or source text and checks them by drawing into small
 * offscreen targets and comparing exact pixels. The tests read a target back as a BGRA image with
 * its top row first, so GL row y lands in image row height - 1 - y. Failures are judged by
 * isValid, the error text and the collected log lines. GL state such as the current program and
 * the enabled vertex array outlives a fillRect call, and the invalid-program test depends on that.
 */
#include "GLFixture.h"

#include "platform/gl/GLMatrix.h"

namespace gltest {
namespace {

class GLProgramTest : public GLFixture {
protected:
    // Fills the rectangle (x0, y0)-(x1, y1), in GL framebuffer coordinates (origin bottom
    // left), with `rgba` using the colour program and an orthographic projection.
    static void fillRect(const GLProgram& program, int fbWidth, int fbHeight, float x0, float y0, float x1,
                         float y1, const GLfloat* rgba) {
        const GLMatrix4 mvp =
            GLMatrix::ortho(0, static_cast<float>(fbWidth), 0, static_cast<float>(fbHeight), -1, 1);
        // Triangle strip order: bottom left, bottom right, top left, top right, so the two
        // triangles share a diagonal and cover the rectangle once.
        const GLfloat corners[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        program.use();
        // Without blending the fragment replaces the stored pixel, alpha included, so a colour
        // with alpha 0.2 is not mixed with the background.
        glDisable(GL_BLEND);
        glUniformMatrix4fv(program.uniformLocation("MVP"), 1, GL_FALSE, mvp.data());
        glUniform4fv(program.uniformLocation("color"), 1, rgba);
        const GLint position = program.attributeLocation("position");
        // A negative location cast to GLuint would become a huge attribute index.
        if (position < 0) return;
        // The pointer refers to the local corners array, which GL reads during glDrawArrays, so
        // the draw has to happen before this function returns. The array stays enabled afterwards,
        // and a later draw must set its own pointer first.
        glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, corners);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

TEST_F(GLProgramTest, ColourProgramDrawsExactPixelsReadBackTopRowFirst) {
    GLProgram program = GLProgram::fromResource("gltest_color", testShaders());
    ASSERT_TRUE(program.isValid()) << program.error();
    // Zero is a valid location; -1 alone means not found.
    EXPECT_GE(program.attributeLocation("position"), 0);
    EXPECT_GE(program.uniformLocation("MVP"), 0);
    EXPECT_EQ(program.uniformLocation("noSuchUniform"), -1);

    GLRenderTarget target = GLRenderTarget::create(4, 3);
    ASSERT_TRUE(target.isComplete());
    target.bind();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's top row (y 2..3) and one pixel of its bottom-left corner.
    const GLfloat red[] = {1, 0, 0, 1};
    const GLfloat halfGreen[] = {0, 0.2f, 0, 0.2f};
    // The projection matches the framebuffer size, so one unit is one pixel: y 2..3 is GL row 2,
    // which is image row 0.
    fillRect(program, 4, 3, 0, 2, 4, 3, red);
    fillRect(program, 4, 3, 0, 0, 1, 1, halfGreen);

    auto image = target.readImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 4);
    ASSERT_EQ(image->pixelHeight(), 3);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(bgra(image, x, 0), (std::vector<int>{0, 0, 255, 255})) << "x " << x;
        EXPECT_EQ(bgra(image, x, 1), (std::vector<int>{255, 0, 0, 255})) << "x " << x;
    }
    // Image row 2 is GL row 0. Green and alpha are 0.2 * 255 = 51, and the pixel to the right
    // keeps the blue clear colour.
    EXPECT_EQ(bgra(image, 0, 2), (std::vector<int>{0, 51, 0, 51}));
    EXPECT_EQ(bgra(image, 1, 2), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(GLProgramTest, MissingOrBrokenSourcesGiveAnInvalidProgramThatDrawsNothing) {
    struct Case {
        const char* name;
        const char* logFragment;
    };
    const Case cases[] = {
        {"gltest_missing", "Error loading shader: no resource named gltest_missing.vsh"},
        {"gltest_broken", "Shader compile error in gltest_broken.fsh: "},
        {"", "Error loading shader"},
    };
    GLProgram good = GLProgram::fromResource("gltest_color", testShaders());
    ASSERT_TRUE(good.isValid());
    GLRenderTarget target = GLRenderTarget::create(2, 2);
    ASSERT_TRUE(target.isComplete());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the last fragment is also the beginning of the first
        // case's message and an old line could satisfy it.
        logLines.clear();
        GLProgram program = GLProgram::fromResource(c.name, testShaders());
        EXPECT_FALSE(program.isValid());
        EXPECT_TRUE(logged(c.logFragment));
        EXPECT_FALSE(program.error().empty());
        EXPECT_EQ(program.attributeLocation("position"), -1);

        // With the good program in use before, the invalid one must not leave it drawing.
        target.bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        const GLfloat red[] = {1, 0, 0, 1};
        // Leaves the good program current with its red colour set. If the failed use() below kept
        // it current, the full-size strip would turn all four pixels red.
        fillRect(good, 2, 2, 0, 0, 1, 1, red);
        EXPECT_FALSE(program.use());
        const GLfloat corners[] = {0, 0, 2, 0, 0, 2, 2, 2};
        const auto position = static_cast<GLuint>(good.attributeLocation("position"));
        glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // glGetError hands back one recorded error per call, so errors raised by the draw without
        // a usable program are drained until none is left.
        while (glGetError() != GL_NO_ERROR) {
        }
        auto image = target.readImage();
        ASSERT_TRUE(image);
        // Only the good program's own pixel (bottom left, the image's last row).
        std::vector<std::uint8_t> want(16, 0);
        // In a 2 x 2 image the last row starts at byte 8; offsets 2 and 3 are red and alpha in
        // BGRA.
        want[8 + 2] = want[8 + 3] = 255;
        EXPECT_EQ(image->pixels(), want);
    }
    // The compile failure carries the compiler's own message.
    logLines.clear();
    GLProgram broken = GLProgram::fromResource("gltest_broken", testShaders());
    EXPECT_NE(broken.error().find("error"), std::string::npos) << broken.error();
}

TEST_F(GLProgramTest, AMissingAttributeOrUniformIsReportedOncePerName) {
    GLProgram program = GLProgram::fromResource("gltest_color", testShaders());
    ASSERT_TRUE(program.isValid());
    logLines.clear();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(program.uniformLocation("colour"), -1);
        EXPECT_EQ(program.attributeLocation("positon"), -1);
        EXPECT_GE(program.uniformLocation("color"), 0);
        EXPECT_GE(program.attributeLocation("position"), 0);
    }
    // Three rounds ask for each wrong name three times, yet the log holds one line per name, in
    // the order of first request. The names that exist add nothing.
    EXPECT_EQ(logLines, (std::vector<std::string>{
                            "Shader program gltest_color has no active uniform named colour",
                            "Shader program gltest_color has no active attribute named positon",
                        }));
}

TEST_F(GLProgramTest, LinkFailureAndMissingContextAreLoggedNotFatal) {
    // Both stages compile; the vertex stage has no main, which only the linker notices.
    GLProgram unlinked =
        GLProgram::fromSource("attribute vec4 p; void notMain() { gl_Position = p; }",
                              "precision mediump float; void main() { gl_FragColor = vec4(1.0); }", "nomain");
    EXPECT_FALSE(unlinked.isValid());
    EXPECT_TRUE(logged("Shader link error in nomain: "));

    // Comes after the link check, which needs a current context to reach the linker.
    ASSERT_TRUE(GLContext::setCurrentContext(nullptr));
    logLines.clear();
    GLProgram noContext = GLProgram::fromResource("gltest_color", testShaders());
    EXPECT_FALSE(noContext.isValid());
    EXPECT_TRUE(logged("no GL context is current"));
}

} // namespace
} // namespace gltest
