#include "selectivecolor/CanvasTexturePool.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLCurrentState.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLShareGroup.h"

#include <algorithm>

namespace tintora {

namespace {
void deletePooledTexture(unsigned name) {
    glDeleteTextures(1, &name);
}
} // namespace

CanvasTexturePool& CanvasTexturePool::shared() {
    // Never destroyed: canvases may let go of their textures while the process ends.
    static CanvasTexturePool* pool = new CanvasTexturePool();
    return *pool;
}

std::shared_ptr<platform::gl::GLShareGroup> CanvasTexturePool::sharegroup() {
    std::lock_guard lock(m_keeperMutex);
    if (!m_keeper) {
        std::string error;
        m_keeper = platform::gl::GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2, nullptr, &error);
        if (!m_keeper) {
            platform::foundation::log::error("The painting canvases have no shared GL context: " + error);
            return nullptr;
        }
    }
    return m_keeper->sharegroup();
}

platform::gpu::GlName CanvasTexturePool::take(int width, int height) {
    std::lock_guard lock(m_keptMutex);
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->width != width || it->height != height) continue;
        platform::gpu::GlName found = std::move(it->texture);
        m_bytes -= it->bytes();
        m_kept.erase(std::next(it).base());
        return found;
    }
    return {};
}

void CanvasTexturePool::put(platform::gpu::GlName texture, int width, int height) {
    Kept kept{std::move(texture), width, height};
    std::shared_ptr<const platform::gpu::GlNameScope> group;
    {
        std::lock_guard lock(m_keeperMutex);
        if (m_keeper) group = m_keeper->sharegroup();
    }
    if (!kept.texture || !group || kept.texture.scope() != group || kept.bytes() > kMaxBytes) return;
    std::deque<Kept> dropped; // deleted once the lock is let go
    std::lock_guard lock(m_keptMutex);
    m_bytes += kept.bytes();
    m_kept.push_back(std::move(kept));
    while (m_bytes > kMaxBytes) {
        m_bytes -= m_kept.front().bytes();
        dropped.push_back(std::move(m_kept.front()));
        m_kept.pop_front();
    }
}

std::size_t CanvasTexturePool::count() const {
    std::lock_guard lock(m_keptMutex);
    return m_kept.size();
}

int CanvasTexturePool::countOf(int width, int height) const {
    std::lock_guard lock(m_keptMutex);
    int n = 0;
    for (const auto& k : m_kept)
        if (k.width == width && k.height == height) ++n;
    return n;
}

void CanvasTexturePool::reserve(int width, int height, int count) {
    if (width <= 0 || height <= 0 || !sharegroup()) return;
    std::lock_guard reserving(m_reserveMutex);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Never more than the bound keeps: a texture made only to be let go again is waste.
    const int fits = static_cast<int>(std::min<std::size_t>(kMaxBytes / bytes, 1024));
    const int missing = std::min(count, fits) - countOf(width, height);
    if (missing <= 0) return;
    platform::foundation::trace::Span span("gl.target.reserve");
    const auto before = platform::gl::GLContext::currentContext();
    platform::gl::GLCurrentState previous; // a context of another module, put back at the end
    // A context of the group of its own, not the keeper: the keeper stands ready to delete
    // the group's textures on any thread while this runs on another.
    std::string error;
    const auto context = platform::gl::GLContext::create(platform::gl::GLRenderingAPI::OpenGLES2,
                                                         m_keeper->sharegroup(), &error);
    if (!context || !platform::gl::GLContext::setCurrentContext(context)) return;
    // Each store is cleared once here: the driver's pages are then in place, and writing the
    // photo or clearing a target later costs no page faults.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (int i = 0; i < missing; ++i) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        put(platform::gpu::GlName(texture, deletePooledTexture, m_keeper->sharegroup()), width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // Done before a context of the group reads them.
    glFinish();
    platform::gl::GLContext::setCurrentContext(before);
}

void CanvasTexturePool::purge() {
    std::deque<Kept> dropped; // deleted once the lock is let go
    std::lock_guard lock(m_keptMutex);
    dropped.swap(m_kept);
    m_bytes = 0;
}

} // namespace tintora
