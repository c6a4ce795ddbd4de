// The render-target pool: finished frames and uploaded photos' textures go back here and
// are handed out again, so a chain re-run or a new photo of the same size makes no texture.
#include "platform/gl/filters/FilterContext.h"

#include "platform/foundation/Shutdown.h"
#include "platform/gl/filters/FilterContextDetail.h"
#include "platform/graphics/ImageUtils.h"

#include <atomic>

namespace platform::gl {

namespace {

// Finished frames kept for reuse, at most this many bytes of them.
constexpr std::size_t kFilterCacheBytes = 64u << 20;
// Textures of uploaded images kept for the next upload of that size: the photo being edited
// and one more (a full-size photo's texture is tens of megabytes; allocating and faulting in
// a new one costs more than copying the pixels).
constexpr std::size_t kFilterSourceTexturesKept = 2;

std::size_t filterTargetBytes(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

} // namespace

bool filterdetail::imageIsOpaque(const graphics::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const std::uint8_t* base = image.data();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::atomic<bool> opaque{true};
    graphics::ImageUtils::parallelRows(
        h,
        [&](int y0, int y1) {
            std::uint8_t all = 0xFF;
            for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
                const std::uint8_t* row = base + static_cast<std::size_t>(y) * rowBytes;
                for (std::size_t i = 3; i < rowBytes; i += 4)
                    all &= row[i];
                if (all != 0xFF) opaque.store(false, std::memory_order_relaxed);
            }
        },
        64);
    return opaque.load();
}

FilterFramebuffer::FilterFramebuffer(GLRenderTarget target, GLenum format)
    : m_target(std::move(target)), m_width(m_target.width()), m_height(m_target.height()), m_format(format) {}

FilterFramebuffer::FilterFramebuffer(GLTexture texture, GLenum format)
    : m_texture(std::move(texture)), m_width(m_texture.width()), m_height(m_texture.height()),
      m_format(format) {}

GLuint FilterFramebuffer::texture() const {
    return m_target.isValid() ? m_target.texture() : m_texture.name();
}

void FilterFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_target.framebuffer());
    glViewport(0, 0, m_width, m_height);
}

std::shared_ptr<FilterFramebuffer> FilterContext::framebuffer(int width, int height) {
    if (!m_available || width <= 0 || height <= 0) return nullptr;
    GLRenderTarget target;
    {
        std::lock_guard lock(m_cacheMutex);
        auto it = m_cache.find({width, height});
        if (it != m_cache.end()) {
            target = std::move(it->second);
            m_cache.erase(it);
            m_cachedBytes -= filterTargetBytes(width, height);
        }
    }
    if (!target.isValid()) {
        GLTextureParameters parameters;
        parameters.format = m_frameFormat;
        target = GLRenderTarget::create(width, height, parameters);
        if (!target.isValid()) return nullptr;
    }
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(target), m_frameFormat),
                                              [this](FilterFramebuffer* f) { recycle(f); });
}

std::shared_ptr<FilterFramebuffer> FilterContext::textureFrame(GLTexture texture, GLenum format) {
    if (!texture.isValid()) return nullptr;
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(texture), format),
                                              [this](FilterFramebuffer* f) {
                                                  std::unique_ptr<FilterFramebuffer> owned(f);
                                                  dispose(std::move(owned));
                                              });
}

bool FilterContext::releaseOnGlThread(std::unique_ptr<FilterFramebuffer>& owned,
                                      void (FilterContext::*release)(FilterFramebuffer*)) {
    if (isCurrentThread()) return false;
    // The GL thread takes no more work as the app ends: a release posted now would be refused,
    // and letting go of the refused task would release the frame here again, for ever. The
    // frame's GL objects go with the process.
    if (foundation::Shutdown::backgroundWorkStopped()) {
        (void)owned.release();
        return true;
    }
    // Moved into the task, so the last reference always drops on the GL thread.
    post([held = std::shared_ptr<FilterFramebuffer>(owned.release(), [this, release](FilterFramebuffer* f) {
              (this->*release)(f);
          })]() mutable { held.reset(); });
    return true;
}

void FilterContext::recycle(FilterFramebuffer* frame) {
    std::unique_ptr<FilterFramebuffer> owned(frame);
    if (releaseOnGlThread(owned, &FilterContext::recycle)) return;
    GLRenderTarget target = owned->takeTarget();
    owned.reset();
    if (!target.isValid()) return;
    std::vector<GLRenderTarget> evicted;
    {
        std::lock_guard lock(m_cacheMutex);
        const int w = target.width(), h = target.height();
        m_cachedBytes += filterTargetBytes(w, h);
        m_cache.emplace(std::make_pair(w, h), std::move(target));
        trimCacheLocked(evicted);
    }
    // `evicted` deletes its targets here, on the GL thread.
}

void FilterContext::trimCacheLocked(std::vector<GLRenderTarget>& evicted) {
    // Evict the largest first: small preview frames are the ones reused most.
    while (m_cachedBytes > kFilterCacheBytes && !m_cache.empty()) {
        auto it = std::prev(m_cache.end());
        m_cachedBytes -= filterTargetBytes(it->first.first, it->first.second);
        evicted.push_back(std::move(it->second));
        m_cache.erase(it);
    }
}

void FilterContext::purgeFramebufferCache() {
    run([this] {
        std::multimap<std::pair<int, int>, GLRenderTarget> gone;
        std::lock_guard lock(m_cacheMutex);
        gone.swap(m_cache);
        m_cachedBytes = 0;
        m_sourceTextures.clear();
    });
}

std::size_t FilterContext::cachedFramebufferCount() {
    std::lock_guard lock(m_cacheMutex);
    return m_cache.size();
}

int FilterContext::liveTextureCount() {
    int count = 0;
    run([&] {
        if (!m_available) return;
        // Names are handed out from 1 upward and reused once deleted, so a scan well past
        // the last name in use finds them all.
        int misses = 0;
        for (GLuint name = 1; misses < 4096; ++name) {
            if (glIsTexture(name)) {
                ++count;
                misses = 0;
            } else {
                ++misses;
            }
        }
    });
    return count;
}

std::shared_ptr<FilterFramebuffer> FilterContext::uploadImage(const graphics::ImagePtr& image) {
    if (!m_available || !image) return nullptr;
    const graphics::ImagePtr upright = graphics::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    const int w = upright->pixelWidth(), h = upright->pixelHeight();
    if (m_frameFormat != GL_BGRA_EXT)
        return textureFrame(
            GLTexture::fromImage(upright, w, h, GLAlphaFormat::Unpremultiplied, GLRowOrder::TopDown),
            GL_RGBA);
    // Premultiplied and straight colour are the same bytes where every pixel is opaque.
    std::vector<std::uint8_t> straight;
    if (!filterdetail::imageIsOpaque(*upright))
        straight = graphics::ImageUtils::unpremultipliedBGRA(*upright);
    const void* pixels = straight.empty() ? static_cast<const void*>(upright->data()) : straight.data();
    GLTexture texture;
    for (auto it = m_sourceTextures.rbegin(); it != m_sourceTextures.rend(); ++it)
        if (it->width() == w && it->height() == h) {
            texture = std::move(*it);
            m_sourceTextures.erase(std::next(it).base());
            break;
        }
    if (texture.isValid()) {
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    } else {
        GLTextureParameters parameters;
        parameters.format = GL_BGRA_EXT;
        texture = GLTexture::fromPixels(w, h, pixels, GL_UNSIGNED_BYTE, parameters);
        if (!texture.isValid()) return nullptr;
    }
    return std::shared_ptr<FilterFramebuffer>(new FilterFramebuffer(std::move(texture), GL_BGRA_EXT),
                                              [this](FilterFramebuffer* f) { recycleSource(f); });
}

void FilterContext::recycleSource(FilterFramebuffer* frame) {
    std::unique_ptr<FilterFramebuffer> owned(frame);
    if (releaseOnGlThread(owned, &FilterContext::recycleSource)) return;
    GLTexture texture = owned->takeTexture();
    owned.reset();
    if (!texture.isValid()) return;
    m_sourceTextures.push_back(std::move(texture));
    if (m_sourceTextures.size() > kFilterSourceTexturesKept) m_sourceTextures.pop_front();
}

} // namespace platform::gl
