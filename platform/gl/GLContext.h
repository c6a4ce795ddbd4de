#pragma once
// An OpenGL ES 2 rendering context without a window (EGL surfaceless on Mesa). Drawing goes
// into framebuffer objects; a GLLayer receives what a context presents.
//
// Threads: a context is current on one thread at a time (the main thread in the app).
// `setCurrentContext` is per thread. Other modules (the GPU layer) make their own contexts
// current when they work, so code that draws with a GLContext checks `currentContext()`
// and sets its own again before drawing. Destroying the last reference destroys the
// context; if it was current on this thread, no context is current afterwards.

#include "platform/gl/GLShareGroup.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform::gpu {
class EglContext;
}

namespace platform::gl {

class GLLayer;

enum class GLRenderingAPI { OpenGLES2 = 2 };

class GLContext {
public:
    // A context in `sharegroup` (nullptr: a new group of its own). Returns nullptr, with the
    // reason logged and in `error`, when no context can be made. The thread's current
    // context stays as it was.
    static std::shared_ptr<GLContext> create(GLRenderingAPI api = GLRenderingAPI::OpenGLES2,
                                             std::shared_ptr<GLShareGroup> sharegroup = nullptr,
                                             std::string* error = nullptr);
    // A context in the share group of `other`: it sees other's textures and programs.
    static std::shared_ptr<GLContext> createSharing(const GLContext& other, std::string* error = nullptr) {
        return create(other.api(), other.sharegroup(), error);
    }
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    GLRenderingAPI api() const { return m_api; }
    const std::shared_ptr<GLShareGroup>& sharegroup() const { return m_sharegroup; }
    const std::string& renderer() const;
    const std::string& version() const;

    // Makes `context` current on the calling thread (nullptr: none). False when EGL refuses,
    // e.g. because the context is current on another thread.
    static bool setCurrentContext(const std::shared_ptr<GLContext>& context);
    // The context last set on this thread, if it is still the one EGL has current.
    static std::shared_ptr<GLContext> currentContext();
    bool isCurrent() const;

    // Allocates RGBA8 storage of the layer's pixel size (bounds x contents scale, truncated)
    // for the renderbuffer bound to GL_RENDERBUFFER, and ties that renderbuffer to the
    // layer. This context must be current. False (logged) when no renderbuffer is bound or
    // the layer's pixel size is empty; then nothing is tied.
    bool renderbufferStorageFromLayer(const std::shared_ptr<GLLayer>& layer);
    // Shows the content of the renderbuffer bound to GL_RENDERBUFFER on its layer: reads it
    // back as the layer's presented image. Without retained backing the renderbuffer is
    // cleared to transparent afterwards. This context must be current; the framebuffer
    // binding and clear state are left as they were. False (logged) when the bound
    // renderbuffer holds no layer's storage.
    bool presentRenderbuffer();
    // The same, for a caller that knows that only the renderbuffer pixels in the rectangle
    // (x, y, width, height; GL's bottom-left origin) changed since the last present: only they
    // are read back, the rest of the picture comes from the last presented image. A full
    // read when there is no such image of this size or the backing is not retained.
    bool presentRenderbuffer(int x, int y, int width, int height);
    // A present's read-back alone: the bound renderbuffer's content as its layer would show
    // it, which the layer's `GLLayer::didPresent` then shows (main thread). It lets another
    // thread, with this context current, make the picture of a layer that no view shows
    // yet. Nothing (logged) when the bound renderbuffer holds no layer's storage.
    graphics::ImagePtr readPresentable();

    // The deletion scope of objects that belong to this context alone (framebuffers: contexts
    // do not share them). It does not keep the context alive; once the context is gone its
    // objects went with it and nothing is deleted.
    std::shared_ptr<const gpu::GlNameScope> ownObjectScope() const;

    // The underlying EGL context (for modules that need the raw handle).
    const std::shared_ptr<gpu::EglContext>& eglContext() const { return m_egl; }

private:
    bool present(const int* changed);
    // The picture a present shows; `layer` is set to the layer it is for, `partly` to whether
    // only the `changed` pixels were read (the rest being the last presented picture's).
    graphics::ImagePtr readBack(const int* changed, std::shared_ptr<GLLayer>& layer, bool& partly);
    GLContext() = default;
    GLRenderingAPI m_api = GLRenderingAPI::OpenGLES2;
    std::shared_ptr<GLShareGroup> m_sharegroup;
    std::shared_ptr<gpu::EglContext> m_egl;
};

} // namespace platform::gl
