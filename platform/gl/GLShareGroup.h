#pragma once
// A share group: the contexts whose textures, renderbuffers, buffers and programs form one
// pool, so a texture made in one context can be sampled in another (the loupe reads the
// painting canvas's textures this way). Framebuffers are not shared: each context makes
// its own. The group also knows which renderbuffer holds which layer's storage.
//
// A group lives as long as anything holds it; its objects live as long as one of its
// contexts does. It is the deletion scope of the shared objects the module owns.

#include "platform/gpu/GlName.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gpu {
class EglContext;
}

namespace platform::gl {

class GLLayer;

class GLShareGroup : public gpu::GlNameScope {
public:
    static std::shared_ptr<GLShareGroup> create();

    // Whether the context current on this thread belongs to the group.
    bool ownsCurrentContext() const;
    std::size_t liveContextCount() const;
    // Runs `fn` with a context of the group current: the thread's current context when it
    // belongs to the group, else a live one made current for the call only (the previous
    // context is restored). Returns false without calling `fn` when no context of the group
    // is alive any more (its objects went with the last one).
    bool runWithContext(const std::function<void()>& fn) const override;

    // For GLContext.
    std::shared_ptr<gpu::EglContext> anyLiveContext() const;
    void addContext(const std::shared_ptr<gpu::EglContext>& context);
    void bindLayer(unsigned renderbuffer, const std::shared_ptr<GLLayer>& layer);
    std::shared_ptr<GLLayer> layerForRenderbuffer(unsigned renderbuffer) const;

private:
    GLShareGroup() = default;
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<gpu::EglContext>> m_contexts;
    std::map<unsigned, std::weak_ptr<GLLayer>> m_layers;
};

} // namespace platform::gl
