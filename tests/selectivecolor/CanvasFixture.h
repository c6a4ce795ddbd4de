#pragma once
// Shared set-up of the selective-colour canvas tests: a small opaque photo of known bytes,
// masks, a canvas made at the photo's size, bottom-up framebuffer reads and the CPU
// references of our shader formulas. Tests skip when no GL context can be made.

#include "selectivecolor/TNCanvasViewGL.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sctest {

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Point;
using platform::graphics::Rect;
using tintora::TNCanvasViewGL;

struct Rgba {
    float r, g, b, a;
};

// Our formulas, in float as the shaders compute them.
inline float luma(float r, float g, float b) {
    return (77.0f * r + 150.0f * g + 29.0f * b) / 256.0f;
}
// The grey byte of a fresh canvas: exact integer arithmetic on the bytes.
inline std::uint8_t greyByte(int r, int g, int b) {
    return static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
}
inline std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level, const std::string& line) { logLines.push_back(line); });
        probe = platform::gl::GLContext::create();
        if (!probe) GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    void TearDown() override {
        canvas.reset();
        probe.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
        platform::foundation::log::setSink({});
    }

    bool logged(const std::string& fragment) const {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }

    // Opaque, every pixel different, saturated enough that grey and colour differ.
    static ImagePtr photo(int w, int h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>((40 + 7 * x + 3 * y) % 256);   // B
                p[1] = static_cast<std::uint8_t>((200 + 5 * y + 11 * x) % 256); // G
                p[2] = static_cast<std::uint8_t>((90 + 13 * x * y) % 256);      // R
                p[3] = 255;
            }
        return Image::create(w, h, std::move(px));
    }
    // An opaque grey image: level(x, y) for each pixel (top-left origin).
    static ImagePtr greyImage(int w, int h, const std::function<int(int, int)>& level) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(level(x, y));
                p[3] = 255;
            }
        return Image::create(w, h, std::move(px));
    }
    static Rgba rgbaOf(const ImagePtr& image, int x, int y) {
        const std::uint8_t* p = image->pixelAt(x, y);
        return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    }
    // The photo in grey by our formula, as BGRA bytes.
    static std::vector<std::uint8_t> greyOf(const ImagePtr& image) {
        std::vector<std::uint8_t> out(image->byteCount());
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const std::uint8_t* c = image->pixelAt(x, y);
                std::uint8_t* p = &out[(static_cast<std::size_t>(y) * image->pixelWidth() + x) * 4];
                p[0] = p[1] = p[2] = greyByte(c[2], c[1], c[0]);
                p[3] = c[3];
            }
        return out;
    }

    // A canvas at the photo's size, started from the photo (grey) or from `restore`.
    void makeCanvas(const ImagePtr& image, const ImagePtr& restore = nullptr) {
        W = image->pixelWidth();
        H = image->pixelHeight();
        canvas = TNCanvasViewGL::create(Rect(0, 0, W, H));
        ASSERT_TRUE(canvas->isReady());
        canvas->initializeTexturesWithImage(image, restore);
    }
    // One stroke as the editor makes it: size, opacity, mode, began, moves, cancelled.
    void stroke(const std::vector<Point>& points, double size = 9, double opacity = 1, int mode = 1) {
        canvas->kBrushScaleChanged(size);
        canvas->setBrushOpacity(opacity);
        canvas->setDrawingMode(mode);
        canvas->touchesBeganAtPoint(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            canvas->touchesMovedToPoint(points[i]);
        canvas->handleTouchesCancelled();
    }
    // RGBA bytes of a framebuffer, GL's bottom row first; the canvas's context is made current.
    std::vector<std::uint8_t> readRGBA(std::uint32_t frameBuffer, int w, int h) {
        if (!canvas->context()->isCurrent()) platform::gl::GLContext::setCurrentContext(canvas->context());
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    static int maxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int worst = a.size() == b.size() ? 0 : 256;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
        return worst;
    }

    std::shared_ptr<platform::gl::GLContext> probe;
    std::shared_ptr<TNCanvasViewGL> canvas;
    std::vector<std::string> logLines;
    int W = 0;
    int H = 0;
};

} // namespace sctest
