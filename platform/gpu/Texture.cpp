/*
 * Creates 2D textures and moves pixels between them, CPU memory and the shadow copies compute
 * passes use. Texture::create takes storage from the device's TexturePool when a match is kept and
 * allocates it otherwise; the destructor hands 8-bit storage back. BGRA8Unorm is held either as
 * GL_BGRA_EXT or as RGBA8 with bytes swapped on the CPU, a choice made once in create.
 * Framebuffers and shadows are made on first use, by calls that expect the context to be current
 * already.
 */
#include "platform/gpu/Texture.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/TextureDescriptor.h"
#include "platform/gpu/TextureStatistics.h"

#include <GLES3/gl32.h>
// The extension header needs the core header above it.
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gpu {

namespace log = platform::foundation::log;

// Returns 0 for Invalid, which is how create recognises a format it must refuse. The pool's byte
// count and the row pitch checks rest on these sizes too.
int bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8Unorm:
        return 1;
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::R32Float:
        return 4;
    case PixelFormat::RGBA16Float:
        return 8;
    case PixelFormat::Invalid:
        break;
    }
    return 0;
}

namespace {

// Swaps bytes 0 and 2 of every 4-byte pixel (BGRA <-> RGBA); vectorised by the compiler.
void swapRedBlue(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels) {
    // Each pixel is read whole before it is written, so dst and src may be the same buffer, as
    // makeImage passes them.
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t v;
        std::memcpy(&v, src + i * 4, 4);
        // Alpha and green stay put while the other two bytes trade places: 0xFF112233 becomes
        // 0xFF332211.
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(dst + i * 4, &v, 4);
    }
}

// Converts a 32-bit float to a 16-bit one, rounding to nearest with ties to even. 1.0f has
// exponent field 127, rebiased to 15, and an empty mantissa, giving 0x3C00.
std::uint16_t floatToHalf(float f) {
    std::uint32_t x;
    std::memcpy(&x, &f, 4);
    const std::uint32_t sign = (x >> 16) & 0x8000u;
    const int exponent = static_cast<int>((x >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = x & 0x7FFFFFu;
    // The extra 0x200 keeps a NaN a NaN: an empty mantissa under a full exponent would read as
    // infinity.
    if (((x >> 23) & 0xFF) == 0xFF) // inf / nan
        return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (exponent <= 0) {
        // Below 2^-25 the value is less than half of the smallest half-float, 2^-24, so it rounds
        // to signed zero.
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        // Halves this small have no implicit leading 1, so the bit is made explicit before
        // shifting. For 2^-24 the exponent is -9 and the shift 23, leaving 0x800000 >> 23 = 1.
        mantissa |= 0x800000u;
        const int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    // The 13 dropped bits decide the rounding. 65520 gives 0x7BFF with a rest of exactly 0x1000;
    // 0x7BFF is odd, so it goes up to 0x7C00, infinity.
    const std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half; // may carry into the exponent, which is the right rounding
    return static_cast<std::uint16_t>(sign | half);
}

struct UploadFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
};

UploadFormat uploadFormat(PixelFormat format, bool bgraStorage) {
    switch (format) {
    case PixelFormat::BGRA8Unorm:
        return bgraStorage ? UploadFormat{GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE}
                           : UploadFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::RGBA8Unorm:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::R8Unorm:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case PixelFormat::RGBA16Float:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case PixelFormat::R32Float:
        return {GL_R32F, GL_RED, GL_FLOAT};
    case PixelFormat::Invalid:
        break;
    }
    return {0, 0, 0};
}

// Leaves the new framebuffer bound as both the read and the draw target, replacing what was bound
// there.
GLuint makeFramebuffer(GLuint texture) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fb;
}

} // namespace

namespace {
std::atomic<std::int64_t> g_liveTextures{0};
std::atomic<std::int64_t> g_liveTextureBytes{0};
void textureStatisticsAdd(std::int64_t count, std::int64_t bytes) {
    g_liveTextures += count;
    g_liveTextureBytes += bytes;
}
// Width is widened first because the product can pass the int range: 16384 x 16384 at 8 bytes is
// 2^31.
std::int64_t textureStatisticsBytes(const Texture& t) {
    return static_cast<std::int64_t>(t.width()) * t.height() * bytesPerPixel(t.pixelFormat());
}
} // namespace

// Works on the texture bound to GL_TEXTURE_2D in the current context. Old errors are drained
// first, since a stale one would look like a failed allocation in the final glGetError.
bool allocateTextureStorage(PixelFormat format, bool bgraStorage, int width, int height) {
    while (glGetError() != GL_NO_ERROR) {
    }
    const UploadFormat f = uploadFormat(format, bgraStorage);
    if (bgraStorage) {
        // GL_BGRA_EXT is unsized, and glTexStorage2D takes sized formats only, so this storage is
        // mutable. ES image load/store requires immutable storage, hence the RGBA8 shadow made by
        // imageName.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), width, height, 0, f.format, f.type,
                     nullptr);
        // Declares the one level a full chain, so the texture is complete under a mipmapped min
        // filter too.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, f.internal, width, height);
    }
    return glGetError() == GL_NO_ERROR;
}

std::shared_ptr<Texture> Texture::create(const std::shared_ptr<Device>& device, const TextureDescriptor& d,
                                         Contents contents) {
    if (!device || !device->makeCurrent()) return nullptr;
    if (d.width <= 0 || d.height <= 0 || d.width > device->maxTextureSize() ||
        d.height > device->maxTextureSize()) {
        log::error("GPU: texture size " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                   " refused");
        return nullptr;
    }
    if (bytesPerPixel(d.pixelFormat) == 0) {
        log::error("GPU: unknown texture pixel format");
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->m_device = device;
    t->m_width = d.width;
    t->m_height = d.height;
    t->m_format = d.pixelFormat;
    t->m_usage = d.usage;
    // Counted before storage exists because the destructor subtracts whenever m_width is set, so
    // an early return below still balances.
    textureStatisticsAdd(1, textureStatisticsBytes(*t));
    const bool bgra = d.pixelFormat == PixelFormat::BGRA8Unorm;
    t->m_bgraStorage = bgra && device->gl().bgraTextures;
    t->m_swapOnCpu = bgra && !t->m_bgraStorage;

    if (auto kept = device->gl().texturePool().take(d.width, d.height, d.pixelFormat, t->m_bgraStorage)) {
        foundation::trace::Span span("gpu.texture.reused");
        t->m_texture = std::move(kept->texture);
        t->m_framebuffer = std::move(kept->framebuffer);
        glBindTexture(GL_TEXTURE_2D, t->m_texture.get());
        // Storage made by reserveTextureStorage arrives without these filters, so they are set on
        // reuse as well as on new textures.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (contents == Contents::Cleared) {
            // The storage is already faulted in: clearing it costs a fraction of a new one.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->framebuffer());
            // glClear obeys the scissor box and the colour mask, so either could leave the
            // previous owner's texels behind.
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return t;
    }

    foundation::trace::Span span("gpu.texture.new");
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    t->m_texture = GlName(name, GlResources::deleteTexture);
    glBindTexture(GL_TEXTURE_2D, name);
    const bool stored = allocateTextureStorage(d.pixelFormat, t->m_bgraStorage, d.width, d.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (!stored || glGetError() != GL_NO_ERROR) {
        log::error("GPU: texture storage could not be allocated");
        return nullptr;
    }
    return t;
}

// The context must be current because put may delete names at once. Formats the pool does not keep
// skip it and go with the members.
Texture::~Texture() {
    if (m_width > 0) textureStatisticsAdd(-1, -textureStatisticsBytes(*this));
    if (!m_device || !m_device->makeCurrent()) return;
    // The storage goes back to the device for the next texture of this size, and so does
    // its image shadow (RGBA8 storage, made only for compute passes).
    if (m_texture && TexturePool::keeps(m_format))
        m_device->gl().texturePool().put(
            {std::move(m_texture), std::move(m_framebuffer), m_width, m_height, m_format, m_bgraStorage});
    // Filed as RGBA8Unorm, not as this texture's own format, so a later shadow or a plain
    // RGBA8Unorm texture of this size can take it.
    if (m_shadow)
        m_device->gl().texturePool().put({std::move(m_shadow), std::move(m_shadowFramebuffer), m_width,
                                          m_height, PixelFormat::RGBA8Unorm, false});
}

TextureStatistics liveTextureStatistics() {
    return {g_liveTextures.load(), g_liveTextureBytes.load()};
}

// True means the region fits and the context is current, so callers can issue GL calls straight
// away. A region 10 wide in RGBA16Float needs at least 80 bytes per row.
bool Texture::checkRegion(const Region& r, int level, std::size_t bytesPerRow, const char* what) const {
    if (level != 0 || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > m_width ||
        r.y + r.height > m_height ||
        bytesPerRow < static_cast<std::size_t>(r.width) * static_cast<std::size_t>(bytesPerPixel(m_format))) {
        log::error(std::string("GPU: ") + what +
                   " refused: region outside the texture or row pitch too short");
        return false;
    }
    return m_device && m_device->makeCurrent();
}

// Rows go to GL swapped in a staging copy, straight from the caller's memory, or packed tightly
// when the pitch is not whole pixels.
void Texture::replaceRegion(const Region& r, int level, const void* bytes, std::size_t bytesPerRow) {
    if (!bytes || !checkRegion(r, level, bytesPerRow, "replaceRegion")) return;
    const int bpp = bytesPerPixel(m_format);
    const UploadFormat f = uploadFormat(m_format, m_bgraStorage);
    const auto* src = static_cast<const std::uint8_t*>(bytes);
    const std::size_t tight = static_cast<std::size_t>(r.width) * bpp;
    std::vector<std::uint8_t> staging;
    GLint rowLength = 0;
    if (m_swapOnCpu) {
        staging.resize(tight * r.height);
        for (int y = 0; y < r.height; ++y)
            swapRedBlue(staging.data() + y * tight, src + y * bytesPerRow, r.width);
        src = staging.data();
    } else if (bytesPerRow % bpp == 0) {
        // GL counts row length in pixels: a 448-byte pitch at 4 bytes per pixel is 112, even if
        // only 100 are uploaded.
        rowLength = static_cast<GLint>(bytesPerRow / bpp);
    } else {
        staging.resize(tight * r.height);
        for (int y = 0; y < r.height; ++y)
            std::memcpy(staging.data() + y * tight, src + y * bytesPerRow, tight);
        src = staging.data();
    }
    // With an unpack buffer bound, GL would take src as an offset into it instead of a pointer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The default alignment of 4 would misread tightly packed rows such as an R8Unorm region 3
    // wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength == r.width ? 0 : rowLength);
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, f.format, f.type, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Reads straight into the caller's rows when GL can deliver the byte order, otherwise reads RGBA
// into a temporary and converts row by row.
void Texture::getBytes(void* bytes, std::size_t bytesPerRow, const Region& r, int level) const {
    if (!bytes || !checkRegion(r, level, bytesPerRow, "getBytes")) return;
    const int bpp = bytesPerPixel(m_format);
    auto* dst = static_cast<std::uint8_t*>(bytes);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const bool direct8 = (m_format == PixelFormat::BGRA8Unorm && m_device->gl().bgraReadback) ||
                         m_format == PixelFormat::RGBA8Unorm;
    // The pack row length is in 4-byte pixels, so a pitch such as 402 bytes falls through to the
    // copying route.
    if (direct8 && bytesPerRow % 4 == 0) {
        const GLenum format = m_format == PixelFormat::BGRA8Unorm ? GL_BGRA_EXT : GL_RGBA;
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / 4) == r.width
                                              ? 0
                                              : static_cast<GLint>(bytesPerRow / 4));
        glReadPixels(r.x, r.y, r.width, r.height, format, GL_UNSIGNED_BYTE, dst);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(r.width) * r.height;
    if (m_format == PixelFormat::BGRA8Unorm || m_format == PixelFormat::RGBA8Unorm ||
        m_format == PixelFormat::R8Unorm) {
        // GL_RGBA with GL_UNSIGNED_BYTE is a pair ES accepts for normalised formats, so R8Unorm is
        // fetched as four bytes per texel and only the first is kept.
        std::vector<std::uint8_t> rgba(count * 4);
        glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < r.height; ++y) {
            const std::uint8_t* s = rgba.data() + static_cast<std::size_t>(y) * r.width * 4;
            std::uint8_t* d = dst + y * bytesPerRow;
            if (m_format == PixelFormat::BGRA8Unorm)
                swapRedBlue(d, s, r.width);
            else if (m_format == PixelFormat::RGBA8Unorm)
                std::memcpy(d, s, static_cast<std::size_t>(r.width) * 4);
            else
                for (int x = 0; x < r.width; ++x)
                    d[x] = s[x * 4];
        }
        return;
    }
    // Float textures are read as GL_RGBA and GL_FLOAT: R32Float keeps the first of each four
    // values, RGBA16Float packs all four back into halves.
    std::vector<float> rgba(count * 4);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_FLOAT, rgba.data());
    for (int y = 0; y < r.height; ++y) {
        const float* s = rgba.data() + static_cast<std::size_t>(y) * r.width * 4;
        std::uint8_t* d = dst + y * bytesPerRow;
        if (m_format == PixelFormat::R32Float) {
            for (int x = 0; x < r.width; ++x)
                std::memcpy(d + x * 4, s + x * 4, 4);
        } else {
            for (int i = 0; i < r.width * 4; ++i) {
                const std::uint16_t h = floatToHalf(s[i]);
                std::memcpy(d + i * 2, &h, 2);
            }
        }
    }
    (void)bpp;
}

graphics::ImagePtr Texture::makeImage() const {
    if (m_format != PixelFormat::BGRA8Unorm && m_format != PixelFormat::RGBA8Unorm) {
        log::error("GPU: only 8-bit colour textures become images");
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * 4);
    getBytes(pixels.data(), static_cast<std::size_t>(m_width) * 4, Region::make2D(0, 0, m_width, m_height),
             0);
    // graphics::Image stores B, G, R, A, while getBytes gave R, G, B, A for this format.
    if (m_format == PixelFormat::RGBA8Unorm)
        swapRedBlue(pixels.data(), pixels.data(), static_cast<std::size_t>(m_width) * m_height);
    return graphics::Image::create(m_width, m_height, std::move(pixels));
}

// Made on first use and kept. That first call also changes both framebuffer bindings, through
// makeFramebuffer.
unsigned Texture::framebuffer() const {
    if (!m_framebuffer)
        m_framebuffer = GlName(makeFramebuffer(m_texture.get()), GlResources::deleteFramebuffer);
    return m_framebuffer.get();
}

// Returns the texture itself unless its storage is BGRA. The shadow it otherwise makes does not
// hold the texture's picture until copyToImageShadow fills it.
unsigned Texture::imageName() const {
    if (!m_bgraStorage) return m_texture.get();
    if (!m_shadow) {
        // RGBA8 storage let go (an earlier shadow's, say) is taken over: a pass copies the
        // texture into its shadow before it runs, so what the storage held does not matter,
        // and a software driver's clearing and page faults of new storage are saved.
        if (auto kept = m_device ? m_device->gl().texturePool().take(m_width, m_height,
                                                                     PixelFormat::RGBA8Unorm, false)
                                 : std::nullopt) {
            m_shadow = std::move(kept->texture);
            m_shadowFramebuffer = std::move(kept->framebuffer);
        } else {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, m_width, m_height);
            m_shadow = GlName(name, GlResources::deleteTexture);
        }
        if (!m_shadowFramebuffer)
            m_shadowFramebuffer = GlName(makeFramebuffer(m_shadow.get()), GlResources::deleteFramebuffer);
    }
    return m_shadow.get();
}

unsigned Texture::imageFormat() const {
    if (m_format == PixelFormat::BGRA8Unorm) return GL_RGBA8;
    return uploadFormat(m_format, false).internal;
}

void Texture::copyToImageShadow() const {
    if (!m_bgraStorage) return;
    // Called for its side effect before any binding here, since making the shadow's framebuffer
    // rebinds both targets.
    imageName();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shadowFramebuffer.get());
    // A blit converts between colour formats, so the different channel order of the two storages
    // does not matter, and equal rectangles keep the copy texel for texel.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void Texture::copyFromImageShadow() const {
    if (!m_bgraStorage || !m_shadow) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shadowFramebuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer());
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace platform::gpu
