/*
 * Keeps the register of a group's contexts and layers as weak references, so that being listed
 * keeps nothing alive. One mutex guards both tables, and dead entries are swept out when a new one
 * is added.
 */
#include "platform/gl/GLShareGroup.h"

#include "platform/gl/GLCurrentState.h"
#include "platform/gpu/EglContext.h"

#include <EGL/egl.h>

#include <algorithm>

namespace platform::gl {

std::shared_ptr<GLShareGroup> GLShareGroup::create() {
    return std::shared_ptr<GLShareGroup>(new GLShareGroup());
}

bool GLShareGroup::ownsCurrentContext() const {
    void* current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) return false;
    std::lock_guard lock(m_mutex);
    // Expired entries are skipped, so a handle value left over from a dead context can't match.
    return std::any_of(m_contexts.begin(), m_contexts.end(), [current](const auto& weak) {
        auto c = weak.lock();
        return c && c->context() == current;
    });
}

std::size_t GLShareGroup::liveContextCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_contexts.begin(), m_contexts.end(),
                                                  [](const auto& weak) { return !weak.expired(); }));
}

bool GLShareGroup::runWithContext(const std::function<void()>& fn) const {
    if (ownsCurrentContext()) {
        fn();
        return true;
    }
    auto context = anyLiveContext();
    if (!context) return false;
    // Taken before the switch, while the caller's context is still current. It is declared after
    // the borrowed context and so is destroyed first, with that context still alive. The mutex
    // isn't held here, so `fn` may call back into the group.
    GLCurrentState previous;
    if (!context->makeCurrent())
        return false; // current on another thread: a context serves one thread at a time
    fn();
    return true;
}

std::shared_ptr<gpu::EglContext> GLShareGroup::anyLiveContext() const {
    std::lock_guard lock(m_mutex);
    for (const auto& weak : m_contexts)
        if (auto c = weak.lock()) return c;
    return nullptr;
}

void GLShareGroup::addContext(const std::shared_ptr<gpu::EglContext>& context) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_contexts, [](const auto& weak) { return weak.expired(); });
    m_contexts.push_back(context);
}

void GLShareGroup::bindLayer(unsigned renderbuffer, const std::shared_ptr<GLLayer>& layer) {
    std::lock_guard lock(m_mutex);
    // Removes the layer's own older entry along with the dead ones, so a layer is listed under one
    // renderbuffer at most: moving it from 3 to 5 leaves only 5.
    std::erase_if(m_layers, [&](const auto& entry) {
        auto other = entry.second.lock();
        return !other || other == layer;
    });
    m_layers[renderbuffer] = layer;
}

std::shared_ptr<GLLayer> GLShareGroup::layerForRenderbuffer(unsigned renderbuffer) const {
    std::lock_guard lock(m_mutex);
    auto it = m_layers.find(renderbuffer);
    // Null covers both a renderbuffer that was never bound and a layer that is gone.
    return it == m_layers.end() ? nullptr : it->second.lock();
}

} // namespace platform::gl
