/*
 * Makes textures and fills them from images or raw pixels. Creation goes through `named`, which
 * checks the context and the size, ties the new name to the share group and leaves the texture
 * bound, so that the upload after it lands there. An image is first brought upright to the target
 * size, then converted from premultiplied BGRA to the RGBA, row order and alpha asked for.
 * `rgbaPixels` stops after that conversion and returns the bytes.
 */
#include "platform/gl/GLTexture.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/DrawingContext.h"

#include <algorithm>
#include <cstring>

namespace platform::gl {

namespace log = foundation::log;

namespace {

void deleteTexture(unsigned name) {
    glDeleteTextures(1, &name);
}

// The image upright at width x height, premultiplied BGRA.
graphics::ImagePtr uprightAtSize(const graphics::ImagePtr& image, int width, int height) {
    // An image that already fits is passed on without a copy; any other is redrawn, which settles
    // orientation and size in one step.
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
    // Tested before a name is generated, so an unusable size leaves no GL object behind. The upper
    // limit is the driver's own and can be asked for only with a context current.
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        log::logf(log::Level::Error, "GLTexture: unusable size %d x %d", width, height);
        return nullptr;
    }
    return context->sharegroup();
}

} // namespace

namespace {

// At most 2^28 pixels, which is 1 GiB of RGBA: 16384 x 16384 just passes. The product is taken in
// 64 bits so that it can't overflow before the comparison.
bool uploadSizeFits(const graphics::ImagePtr& image, int width, int height) {
    return image && width > 0 && height > 0 && static_cast<long long>(width) * height <= (1LL << 28);
}

// Rows [y0, y1) of what an upload hands GL, into `out` (row y0 first, tightly packed).
void convertUploadRows(const graphics::Image& upright, int y0, int y1, std::uint8_t* out, GLAlphaFormat alpha,
                       GLRowOrder rows) {
    const int width = upright.pixelWidth(), height = upright.pixelHeight();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = y0; y < y1; ++y) {
        // `y` counts rows in the order GL gets them. Bottom-up at height 4, row 0 comes from image
        // row 3 and row 3 from image row 0. The flip uses the full height, not the band's, so that
        // separate bands join up.
        const int srcRow = rows == GLRowOrder::BottomUp ? height - 1 - y : y;
        const std::uint8_t* src = upright.data() + static_cast<std::size_t>(srcRow) * rowBytes;
        std::uint8_t* dst = out + static_cast<std::size_t>(y - y0) * rowBytes;
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            std::uint8_t b = src[0], g = src[1], r = src[2];
            const std::uint8_t a = src[3];
            if (alpha == GLAlphaFormat::Unpremultiplied && a != 255) {
                // Undoes the premultiplication, rounding to nearest: 100 at alpha 128 is (25500 +
                // 64) / 128 = 199. Alpha 0 is answered first, as it would divide by zero. A colour
                // above its alpha, which proper premultiplied data doesn't hold, would pass 255
                // and wrap in a byte, so it is capped.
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
}

} // namespace

std::vector<std::uint8_t> GLTexture::rgbaPixels(const graphics::ImagePtr& image, int width, int height,
                                                GLAlphaFormat alpha, GLRowOrder rows) {
    if (!uploadSizeFits(image, width, height)) return {};
    auto upright = uprightAtSize(image, width, height);
    if (!upright) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    convertUploadRows(*upright, 0, height, out.data(), alpha, rows);
    return out;
}

bool GLTexture::uploadImage(const graphics::ImagePtr& image, int width, int height, GLAlphaFormat alpha,
                            GLRowOrder rows, bool existingStorage) {
    if (!uploadSizeFits(image, width, height)) return false;
    auto upright = uprightAtSize(image, width, height);
    if (!upright) return false;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The converted rows are tightly packed and a multiple of 4 bytes long. Under a caller's
    // alignment of 8, GL would expect padding after the rows of an odd width and read past the
    // buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A band of about a quarter of a megabyte stays in the cache between converting it and
    // handing it over.
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, (256u << 10) / rowBytes));
    // At width 1024 a row is 4096 bytes and a band 64 rows, so up to 64 rows go up in one call and
    // 100 rows in two. A row longer than a whole band still counts as one, so the loop below
    // always advances.
    if (bandRows >= height) {
        std::vector<std::uint8_t> all(rowBytes * static_cast<std::size_t>(height));
        convertUploadRows(*upright, 0, height, all.data(), alpha, rows);
        // Existing storage is overwritten from its corner and must be at least width x height, or
        // GL rejects the call.
        if (existingStorage)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    } else {
        // Sub-image uploads need storage to write into; the null pointer allocates it without
        // content, and the bands then cover every row.
        if (!existingStorage)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        std::vector<std::uint8_t> band(rowBytes * static_cast<std::size_t>(bandRows));
        for (int y0 = 0; y0 < height; y0 += bandRows) {
            // The last band may be shorter: 100 rows in bands of 64 are 0 to 64, then 64 to 100.
            const int y1 = std::min(height, y0 + bandRows);
            convertUploadRows(*upright, y0, y1, band.data(), alpha, rows);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}

void GLTexture::setParameters(GLuint texture, const GLTextureParameters& p) {
    // The texture stays bound afterwards, and both `make` and `fromImage` rely on that for their
    // uploads.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(p.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(p.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(p.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(p.wrapT));
}

GLTexture GLTexture::named(int width, int height, const GLTextureParameters& parameters) {
    auto group = preflight(width, height);
    if (!group) return {};
    GLuint name = 0;
    glGenTextures(1, &name);
    // Owned as soon as it exists, so the callers' early returns need no delete call of their own.
    GLTexture texture(gpu::GlName(name, deleteTexture, std::move(group)), width, height);
    setParameters(name, parameters);
    return texture;
}

GLTexture GLTexture::make(int width, int height, const void* pixels, GLenum type,
                          const GLTextureParameters& parameters) {
    GLTexture texture = named(width, height, parameters);
    if (!texture.name()) return {};
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Applies to the caller's pixels too: each row must be padded to a multiple of 4 bytes, so a
    // row of five one-byte pixels takes up 8. Null pixels allocate the storage only.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // An internal format of 0 means the same as `format`, the pairing that plain OpenGL ES 2
    // requires.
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
    // Both sizes zero ask for the image's own size as seen upright: a sideways 400 x 300 image
    // gives a 300 x 400 texture. A single zero isn't filled in and fails the size check in
    // `named`.
    if (width == 0 && height == 0) {
        const bool sideways = image->isSideways();
        width = sideways ? image->pixelHeight() : image->pixelWidth();
        height = sideways ? image->pixelWidth() : image->pixelHeight();
    }
    GLTexture texture = named(width, height, parameters);
    if (!texture.name()) return {};
    // Made with its pixels (the upload defines the storage): never an empty texture first.
    if (!uploadImage(image, width, height, alpha, rows)) {
        log::logf(log::Level::Error, "GLTexture: cannot upload an image at %d x %d", width, height);
        return {};
    }
    return texture;
}

GLTexture GLTexture::create(int width, int height, const GLTextureParameters& parameters) {
    return make(width, height, nullptr, GL_UNSIGNED_BYTE, parameters);
}

GLTexture GLTexture::fromPixels(int width, int height, const void* pixels, GLenum type,
                                const GLTextureParameters& parameters) {
    return make(width, height, pixels, type, parameters);
}

void GLTexture::bindToUnit(int unit) const {
    // `unit` counts from 0. It stays the active unit, so later binds and parameter calls act on it
    // until another is chosen.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, name());
}

} // namespace platform::gl
