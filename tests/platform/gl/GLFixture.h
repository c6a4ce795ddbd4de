#pragma once
// Shared set-up of the GL tests: a current OpenGL ES 2 context, captured log lines, images
// of known bytes, the test shaders and a full-area copy pass. Tests skip when no GL context can be made.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/gl/GLTexture.h"
#include "platform/graphics/Image.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

using namespace platform::gl;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform_test::Rgba;
using platform_test::solidImage;

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level, const std::string& line) { logLines.push_back(line); });
        context = GLContext::create();
        if (!context) GTEST_SKIP() << "no OpenGL ES context on this machine";
        ASSERT_TRUE(GLContext::setCurrentContext(context));
    }
    void TearDown() override {
        GLContext::setCurrentContext(nullptr);
        platform::foundation::log::setSink({});
    }

    // The tests' own shader sources (the app ships only its own).
    static const platform::foundation::Bundle& testShaders() {
        static const platform::foundation::Bundle bundle(SHADER_FIXTURES_DIR);
        return bundle;
    }

    bool logged(const std::string& fragment) const {
        for (const auto& line : logLines)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

    // An image whose pixel (x, y) has distinct premultiplied BGRA bytes; every third pixel
    // translucent when `translucent`.
    static ImagePtr patternImage(int w, int h, bool translucent) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                const int i = y * w + x;
                const std::uint8_t a =
                    translucent && i % 3 == 1 ? static_cast<std::uint8_t>(40 + 37 * i % 200) : 255;
                p[0] = static_cast<std::uint8_t>((13 + 71 * i) % 256 * a / 255);
                p[1] = static_cast<std::uint8_t>((200 + 29 * x + 53 * y) % 256 * a / 255);
                p[2] = static_cast<std::uint8_t>((90 + 17 * i) % 256 * a / 255);
                p[3] = a;
            }
        return Image::create(w, h, std::move(px));
    }

    // Draws `texture` over the whole bound framebuffer with the test copy program, blending
    // off; `premultiply` asks the shader to premultiply straight colour.
    static void drawTexture(const GLProgram& program, GLuint texture, bool premultiply = false) {
        static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
        program.use();
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(program.uniformLocation("inputImageTexture"), 0);
        glUniform1i(program.uniformLocation("premultiply"), premultiply ? 1 : 0);
        const GLint position = program.attributeLocation("position");
        const GLint coordinate = program.attributeLocation("inputTextureCoordinate");
        if (position < 0 || coordinate < 0) return;
        glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, positions);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(coordinate), 2, GL_FLOAT, GL_FALSE, 0, coordinates);
        glEnableVertexAttribArray(static_cast<GLuint>(coordinate));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // `texture` drawn by `program` into a new width x height target and read back; nullptr
    // when the target cannot be made.
    static ImagePtr drawnCopy(const GLProgram& program, GLuint texture, int width, int height,
                              bool premultiply = false) {
        GLRenderTarget target = GLRenderTarget::create(width, height);
        if (!target.isComplete()) return nullptr;
        target.bind();
        drawTexture(program, texture, premultiply);
        return target.readImage();
    }

    // BGRA bytes of one pixel, for readable failure messages.
    static std::vector<int> bgra(const ImagePtr& image, int x, int y) {
        const std::uint8_t* p = image->pixelAt(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<GLContext> context;
    std::vector<std::string> logLines;
};

} // namespace gltest
