/*
 * Turns GL's bottom-up RGBA rows into upright BGRA images, from bytes the caller has or from the
 * framebuffer. The paths share one row converter and differ in how they flip: from one buffer to
 * another, by swapping rows inside one buffer, or by patching a copy of an earlier picture. The
 * reads take whatever framebuffer is bound, except readFramebuffer, which binds the one it is
 * given and then calls the bound version. A failed read gives null, not a half-filled image.
 */
#include "platform/gl/GLReadback.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::gl {

namespace {
// The product is taken in 64 bits so that it can't overflow, and the limit keeps the byte count,
// at four a pixel, within an int: 23170 x 23170 passes, 23171 x 23171 doesn't.
bool sizeFits(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<long long>(width) * height <= std::numeric_limits<int>::max() / 4;
}

// One row of bottom-up RGBA turned into a row of the image: BGRA, premultiplied. `src` and
// `dst` may be the same row.
void readbackConvertRow(const std::uint8_t* src, std::uint8_t* dst, int width, GLAlphaFormat stored) {
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        // Red, green and blue are copied out before anything is written: when both rows are the
        // same, storing blue in dst[0] would overwrite the red still needed for dst[2].
        std::uint8_t r = src[0], g = src[1], b = src[2];
        const std::uint8_t a = src[3];
        if (stored == GLAlphaFormat::Unpremultiplied) {
            // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 is
            // (25600 + 127) / 255 = 100. Alpha 255 leaves a colour as it is and alpha 0 makes it
            // 0.
            r = static_cast<std::uint8_t>((r * a + 127) / 255);
            g = static_cast<std::uint8_t>((g * a + 127) / 255);
            b = static_cast<std::uint8_t>((b * a + 127) / 255);
        }
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
        dst[3] = a;
    }
}

// Reads the bound framebuffer's rectangle as tightly packed bottom-up RGBA into `out`; the pack
// alignment is left as it was. False (logged) on a GL error.
bool readRGBA(int x, int y, int width, int height, void* out) {
    // Drains errors left by earlier calls, which the check after the read would otherwise take for
    // its own. The count is bounded because glGetError may go on reporting an error, for instance
    // with no context current.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // A row of RGBA bytes is a multiple of 4 long, so this adds no padding. With a caller's
    // alignment of 8, odd widths would be padded and overrun a tightly packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        foundation::log::logf(foundation::log::Level::Error, "Reading the framebuffer failed: GL error 0x%x",
                              error);
        return false;
    }
    return true;
}

} // namespace

graphics::ImagePtr GLReadback::imageFromRGBA(const std::uint8_t* rgba, int width, int height, double scale,
                                             GLAlphaFormat stored) {
    if (!rgba || !sizeFits(width, height)) return nullptr;
    auto pixels = graphics::Image::allocatePixels(width, height);
    if (!pixels) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // The last source row becomes the first image row: at height 3, rows 0, 1, 2 are taken from 2,
    // 1, 0.
    for (int y = 0; y < height; ++y)
        readbackConvertRow(rgba + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                           pixels.get() + static_cast<std::size_t>(y) * rowBytes, width, stored);
    return graphics::Image::adopt(width, height, std::move(pixels), scale);
}

graphics::ImagePtr GLReadback::readBoundFramebuffer(int width, int height, double scale,
                                                    GLAlphaFormat stored) {
    if (!sizeFits(width, height)) return nullptr;
    // The pixels are read straight into the image's own buffer and turned upright there: no
    // second picture-sized buffer, and nothing cleared that the read overwrites.
    auto pixels = graphics::Image::allocatePixels(width, height);
    if (!pixels) return nullptr;
    if (!readRGBA(0, 0, width, height, pixels.get())) return nullptr;
    // Rows y and height-1-y trade places, each converted on the way; a middle row stays put.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> spare(rowBytes);
    // The spare row holds the converted upper row while the lower one takes its place. At height 5
    // the pairs are 0 and 4, then 1 and 3, and row 2 is converted in place; at height 4 the
    // indexes cross after two swaps and the loop ends.
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        std::uint8_t* upper = pixels.get() + static_cast<std::size_t>(top) * rowBytes;
        std::uint8_t* lower = pixels.get() + static_cast<std::size_t>(bottom) * rowBytes;
        if (top == bottom) {
            readbackConvertRow(upper, upper, width, stored);
            break;
        }
        readbackConvertRow(upper, spare.data(), width, stored);
        readbackConvertRow(lower, upper, width, stored);
        std::memcpy(lower, spare.data(), rowBytes);
    }
    return graphics::Image::adopt(width, height, std::move(pixels), scale);
}

graphics::ImagePtr GLReadback::readBoundFramebufferChanges(const graphics::ImagePtr& previous, int x, int y,
                                                           int width, int height, GLAlphaFormat stored) {
    if (!previous) return nullptr;
    const int fullWidth = previous->pixelWidth(), fullHeight = previous->pixelHeight();
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // The far edges are worked out from the unclipped origin, so what is cut off on the left isn't
    // added on the right: x = -10 with width 30 gives columns 0 to 20. A negative size counts as
    // zero.
    const int x1 = std::min(fullWidth, x + std::max(0, width)),
              y1 = std::min(fullHeight, y + std::max(0, height));
    auto pixels = graphics::Image::allocatePixels(fullWidth, fullHeight);
    if (!pixels) return nullptr;
    // The whole picture is copied first, so a rectangle that is empty after clipping yields a
    // plain copy without any GL call.
    std::memcpy(pixels.get(), previous->data(), previous->byteCount());
    if (x1 > x0 && y1 > y0) {
        const int w = x1 - x0, h = y1 - y0;
        // The read needs a buffer of its own, since its rows are w pixels long and the picture's
        // are fullWidth.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        if (!readRGBA(x0, y0, w, h, rgba.data())) return nullptr;
        // GL row y0 + r is the picture's row fullHeight - 1 - (y0 + r).
        const std::size_t rowBytes = static_cast<std::size_t>(fullWidth) * 4;
        // With a picture 100 rows high, y0 = 10 and h = 20, the rows read land on picture rows 89
        // down to 70.
        for (int r = 0; r < h; ++r)
            readbackConvertRow(rgba.data() + static_cast<std::size_t>(r) * w * 4,
                               pixels.get() + static_cast<std::size_t>(fullHeight - 1 - (y0 + r)) * rowBytes +
                                   static_cast<std::size_t>(x0) * 4,
                               w, stored);
    }
    return graphics::Image::adopt(fullWidth, fullHeight, std::move(pixels), previous->scale());
}

graphics::ImagePtr GLReadback::readFramebuffer(GLuint framebuffer, int width, int height, double scale,
                                               GLAlphaFormat stored) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    auto image = readBoundFramebuffer(width, height, scale, stored);
    // Reached after a failed read too, so the caller's binding comes back either way.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

} // namespace platform::gl
