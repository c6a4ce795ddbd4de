#include "platform/gl/GLTexture.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/DrawingContext.h"

#include <cstring>

namespace platform::gl {

namespace log = foundation::log;

namespace {

void deleteTexture(unsigned name) {
    glDeleteTextures(1, &name);
}

// The image upright at width x height, premultiplied BGRA.
graphics::ImagePtr uprightAtSize(const graphics::ImagePtr& image, int width, int height) {
    if (image->orientation() == graphics::Orientation::Up && image->pixelWidth() == width &&
        image->pixelHeight() == height)
        return image;
    auto ctx = graphics::DrawingContext::createImageContext(graphics::Size{double(width), double(height)},
                                                            false, 1.0);
    if (!ctx) return nullptr;
    ctx->setInterpolationQuality(graphics::InterpolationQuality::High);
    ctx->drawImage(image, graphics::Rect(0, 0, width, height));
    return ctx->makeImage();
}

// The current context's share group when a texture of that size can be made there.
std::shared_ptr<GLShareGroup> preflight(int width, int height) {
    auto context = GLContext::currentContext();
    if (!context) {
        log::error("GLTexture: no GL context is current");
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        log::logf(log::Level::Error, "GLTexture: unusable size %d x %d", width, height);
        return nullptr;
    }
    return context->sharegroup();
}

} // namespace

std::vector<std::uint8_t> GLTexture::rgbaPixels(const graphics::ImagePtr& image, int width, int height,
                                                GLAlphaFormat alpha, GLRowOrder rows) {
    if (!image || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 28))
        return {};
    auto upright = uprightAtSize(image, width, height);
    if (!upright) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const int srcRow = rows == GLRowOrder::BottomUp ? height - 1 - y : y;
        const std::uint8_t* src = upright->data() + static_cast<std::size_t>(srcRow) * rowBytes;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            std::uint8_t b = src[0], g = src[1], r = src[2];
            const std::uint8_t a = src[3];
            if (alpha == GLAlphaFormat::Unpremultiplied && a != 255) {
                auto straight = [a](std::uint8_t c) -> std::uint8_t {
                    if (a == 0) return 0;
                    const unsigned v = (c * 255u + a / 2u) / a;
                    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
                };
                r = straight(r);
                g = straight(g);
                b = straight(b);
            }
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    return out;
}

void GLTexture::setParameters(GLuint texture, const GLTextureParameters& p) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(p.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(p.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(p.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(p.wrapT));
}

GLTexture GLTexture::make(int width, int height, const void* pixels, GLenum type,
                          const GLTextureParameters& parameters) {
    auto group = preflight(width, height);
    if (!group) return {};
    GLuint name = 0;
    glGenTextures(1, &name);
    GLTexture texture(gpu::GlName(name, deleteTexture, std::move(group)), width, height);
    setParameters(name, parameters);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const auto internal =
        static_cast<GLint>(parameters.internalFormat ? parameters.internalFormat : parameters.format);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, parameters.format, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return texture;
}

GLTexture GLTexture::fromImage(const graphics::ImagePtr& image, int width, int height, GLAlphaFormat alpha,
                               GLRowOrder rows, const GLTextureParameters& parameters) {
    if (!image) {
        log::error("GLTexture: no image to upload");
        return {};
    }
    if (width == 0 && height == 0) {
        const bool sideways = image->isSideways();
        width = sideways ? image->pixelHeight() : image->pixelWidth();
        height = sideways ? image->pixelWidth() : image->pixelHeight();
    }
    if (!preflight(width, height)) return {};
    auto rgba = rgbaPixels(image, width, height, alpha, rows);
    if (rgba.empty()) {
        log::logf(log::Level::Error, "GLTexture: cannot upload an image at %d x %d", width, height);
        return {};
    }
    GLTextureParameters rgbaParameters = parameters; // the bytes above are in RGBA order
    rgbaParameters.format = GL_RGBA;
    rgbaParameters.internalFormat = 0;
    return make(width, height, rgba.data(), GL_UNSIGNED_BYTE, rgbaParameters);
}

GLTexture GLTexture::create(int width, int height, const GLTextureParameters& parameters) {
    return make(width, height, nullptr, GL_UNSIGNED_BYTE, parameters);
}

GLTexture GLTexture::fromPixels(int width, int height, const void* pixels, GLenum type,
                                const GLTextureParameters& parameters) {
    return make(width, height, pixels, type, parameters);
}

void GLTexture::bindToUnit(int unit) const {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, name());
}

} // namespace platform::gl
