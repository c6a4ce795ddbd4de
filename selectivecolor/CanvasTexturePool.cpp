#include "selectivecolor/CanvasTexturePool.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLShareGroup.h"

namespace tintora {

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
    if (!kept.texture || !m_keeper || kept.texture.scope() != m_keeper->sharegroup() ||
        kept.bytes() > kMaxBytes)
        return;
    m_bytes += kept.bytes();
    m_kept.push_back(std::move(kept));
    while (m_bytes > kMaxBytes) {
        m_bytes -= m_kept.front().bytes();
        m_kept.pop_front();
    }
}

void CanvasTexturePool::purge() {
    m_kept.clear();
    m_bytes = 0;
}

} // namespace tintora
