#pragma once
// The image-filter engine's one GL thread. A serial queue owns its own OpenGL ES 2 context;
// every engine object makes, uses and deletes its GL objects there. Calls from any thread
// are run there (`run` waits for the work, `post` does not), so several threads may ask at
// once and their work is done one piece after another.
//
// The thread also keeps the shared pieces of filter rendering: the vertex stage and the
// quad every pass draws, fragment programs loaded by name from
// resources/shaders/filters/<name>.fsh, and a cache of render targets that finished frames
// go back to, so a chain re-run makes no new textures.

#include "platform/foundation/Dispatch.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/gl/GLTexture.h"
#include "platform/graphics/Image.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::gl {

class GLContext;
class FilterTarget;

// One frame's pixels on the GL thread: a texture, and the framebuffer that renders into it
// when the frame was rendered (a source's texture has none). Row 0 of the texture is the
// image's top row, so texture coordinate v grows downward like image coordinates.
class FilterFramebuffer {
public:
    FilterFramebuffer(GLRenderTarget target);
    FilterFramebuffer(GLTexture texture);
    FilterFramebuffer(const FilterFramebuffer&) = delete;
    FilterFramebuffer& operator=(const FilterFramebuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    GLuint texture() const;
    GLuint framebuffer() const { return m_target.framebuffer(); }
    // Binds the framebuffer and sets the viewport to the whole frame.
    void bind() const;

    // For the cache.
    GLRenderTarget takeTarget() { return std::move(m_target); }

private:
    GLRenderTarget m_target;
    GLTexture m_texture;
    int m_width = 0;
    int m_height = 0;
};

// What flows from a source through the filters: the pixels and how many of them there are
// for each pixel of the full photo (pixel-unit parameters are multiplied by it).
struct FilterFrame {
    std::shared_ptr<FilterFramebuffer> framebuffer;
    double renderScale = 1.0;
    explicit operator bool() const { return static_cast<bool>(framebuffer); }
};

class FilterContext {
public:
    static FilterContext& shared();

    // False when no GL context could be made here (the reason was logged); filters then
    // deliver nothing and captures give no image.
    bool isAvailable();
    bool isCurrentThread() const;

    // Runs `fn` on the GL thread with the engine's context current and waits for it (at
    // once when called on the GL thread).
    void run(const std::function<void()>& fn);
    // Queues `fn` on the GL thread and returns.
    void post(std::function<void()> fn);
    // Destroys `object` (something owning GL names) on the GL thread.
    template <class T> void dispose(T&& object) {
        if (isCurrentThread()) {
            T gone(std::move(object));
            return;
        }
        // The task must hold the only reference: a copy kept here could outlive the task
        // and delete the object on this thread, where no context is current.
        post([held = std::make_shared<T>(std::move(object))]() mutable { held.reset(); });
    }

    // ---- for filters, on the GL thread
    // An RGBA8 frame of that size; it goes back to the cache when the last holder lets go.
    std::shared_ptr<FilterFramebuffer> framebuffer(int width, int height);
    // Wraps an uploaded texture as a frame (deleted on the GL thread when let go).
    std::shared_ptr<FilterFramebuffer> textureFrame(GLTexture texture);
    // A program of the shared vertex stage and resources/shaders/filters/<name>.fsh
    // (invalid, and logged, when the source is missing or does not build).
    GLProgram program(const std::string& fragmentName);
    // Draws the full-frame quad with `program` (already in use): attribute "position" in
    // -1..1 and "inputTexCoord" in 0..1, v downward.
    static void drawQuad(const GLProgram& program);
    // The frame's pixels as an image: upright, the frame's size, premultiplied.
    static graphics::ImagePtr readImage(const FilterFramebuffer& frame);

    // Hands `frame` to `target` at `textureIndex` once the frames handed on before it are
    // done; the first caller runs them all before it returns. Frames thus go through a
    // chain one filter after another and each is let go as soon as its filter has drawn,
    // instead of every intermediate frame of a long chain staying alive at once.
    void enqueue(std::shared_ptr<FilterTarget> target, FilterFrame frame, int textureIndex);

    // Deletes the cached render targets now (those in use stay).
    void purgeFramebufferCache();
    std::size_t cachedFramebufferCount();
    // The GL textures alive in the engine's context (cached and in use).
    int liveTextureCount();

private:
    FilterContext();
    void ensureStarted();
    void recycle(FilterFramebuffer* frame);
    void trimCacheLocked(std::vector<GLRenderTarget>& evicted);

    std::shared_ptr<foundation::dispatch::Queue> m_queue;
    std::shared_ptr<GLContext> m_context;
    bool m_started = false;
    bool m_available = false;

    struct PendingFrame {
        std::shared_ptr<FilterTarget> target;
        FilterFrame frame;
        int index = 0;
    };
    std::deque<PendingFrame> m_pending;
    bool m_draining = false;

    std::mutex m_cacheMutex;
    std::multimap<std::pair<int, int>, GLRenderTarget> m_cache;
    std::size_t m_cachedBytes = 0;
};

} // namespace platform::gl
