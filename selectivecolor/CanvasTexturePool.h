#pragma once
// The painting canvases' share group, and the photo-sized textures (render targets and the
// uploaded photo) a closed canvas let go, kept for the next canvas.
//
// A software driver fills a new texture with zeros and the process then faults every page
// of it in; a canvas makes several photo-sized targets as its editor opens, so reopening
// the editor would pay that each time. Every canvas makes its context in this one share
// group (a small context of the pool's own keeps the group, and so the kept textures, alive
// between canvases), and a render target's or an uploaded photo's texture goes back here
// when its owner lets go; the next target of that size takes it over, cleared, and the next
// photo of that size is written into it in place. At most `kMaxBytes` are kept, the
// oldest let go first. Any thread: a canvas made ahead draws its photo in on a background
// thread, and the stores are reserved there.

#include "platform/gpu/GlName.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::gl {
class GLContext;
class GLShareGroup;
} // namespace platform::gl

namespace tintora {

class CanvasTexturePool {
public:
    static constexpr std::size_t kMaxBytes = std::size_t(96) << 20;

    static CanvasTexturePool& shared();

    // The group the canvases' contexts are made in (nullptr when no GL context can be made).
    std::shared_ptr<platform::gl::GLShareGroup> sharegroup();

    // A kept RGBA8 texture of exactly that size, or an empty name.
    platform::gpu::GlName take(int width, int height);
    // Keeps `texture` (an RGBA8 texture of that size in the pool's group), or deletes it now
    // when it is of another group or larger than the bound.
    void put(platform::gpu::GlName texture, int width, int height);
    // Makes textures of that size until `count` of them are kept (as many as the bound lets
    // stay), in the pool's own context, so that a canvas about to open on a photo of that
    // size finds its stores made. Whatever context was current stays current.
    void reserve(int width, int height, int count);
    // Kept textures of that size.
    int countOf(int width, int height) const;
    // Deletes every kept texture.
    void purge();
    std::size_t count() const;

private:
    struct Kept {
        platform::gpu::GlName texture;
        int width = 0;
        int height = 0;
        std::size_t bytes() const {
            return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        }
    };
    std::mutex m_keeperMutex; // the group may first be asked for by the program warm-up's queue
    std::shared_ptr<platform::gl::GLContext> m_keeper;
    std::mutex m_reserveMutex; // one reserve at a time: it makes the keeper current
    mutable std::mutex m_keptMutex;
    std::deque<Kept> m_kept; // oldest first
    std::size_t m_bytes = 0;
};

} // namespace tintora
