// The GL thread: the engine's context, its capabilities, and the queue every call runs on.
#include "platform/gl/filters/FilterContext.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/filters/FilterContextDetail.h"
#include "platform/gl/filters/FilterTarget.h"

#include <EGL/egl.h>

namespace platform::gl {

FilterContext& FilterContext::shared() {
    // Never destroyed: frames may be let go while the process ends.
    static FilterContext* instance = new FilterContext();
    return *instance;
}

FilterContext::FilterContext() : m_queue(foundation::dispatch::makeSerial("FilterGLQueue")) {}

bool FilterContext::isCurrentThread() const {
    return m_queue->isCurrent();
}

// Runs at the head of the work that run and post put on the queue, so the plain m_started flag
// needs no lock. It is set before the context is made, so a failed start is not tried again:
// m_available stays false, and the work passed in still runs, without a context.
void FilterContext::ensureStarted() {
    if (m_started) return;
    m_started = true;
    std::string error;
    m_context = GLContext::create(GLRenderingAPI::OpenGLES2, nullptr, &error);
    m_available = m_context && GLContext::setCurrentContext(m_context);
    if (!m_available) {
        foundation::log::error("Filter engine: no GL context: " + error);
        return;
    }
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The spaces added at both ends let has() match whole names: a search for
    // "GL_EXT_texture_norm16" cannot hit a longer name that merely begins with it, and the first
    // and last names in the list are still found.
    const std::string names = extensions ? std::string(" ") + extensions + " " : std::string();
    auto has = [&names](const char* name) {
        return names.find(std::string(" ") + name + " ") != std::string::npos;
    };
    if (has("GL_EXT_texture_format_BGRA8888") && has("GL_EXT_read_format_bgra")) {
        // Rendering into BGRA is not promised by every version of the extension: try it.
        GLTextureParameters parameters;
        parameters.format = GL_BGRA_EXT;
        if (GLRenderTarget::create(1, 1, parameters).isComplete()) m_frameFormat = GL_BGRA_EXT;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (has("GL_OES_texture_3D")) {
        auto image = reinterpret_cast<PFNGLTEXIMAGE3DOESPROC>(eglGetProcAddress("glTexImage3DOES"));
        auto subImage = reinterpret_cast<PFNGLTEXSUBIMAGE3DOESPROC>(eglGetProcAddress("glTexSubImage3DOES"));
        // Both pointers are stored or neither, so hasThreeDimensionalTextures() can test
        // m_texImage3D alone.
        if (image && subImage) {
            m_texImage3D = image;
            m_texSubImage3D = subImage;
        }
    }
    if (has("GL_EXT_texture_norm16")) {
        GLTexture probe =
            GLTexture::fromPixels(1, 1, nullptr, GL_UNSIGNED_SHORT, filterdetail::sixteenBitParameters());
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probe.name(), 0);
        m_sixteenBitTargets =
            probe.isValid() && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // Clears whatever errors the probe raised, so that a later glGetError does not report them
        // against unrelated calls.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

void FilterContext::run(const std::function<void()>& fn) {
    // Work already on the queue runs in place, because a serial queue waiting for a task behind
    // the current one would never get to it.
    if (isCurrentThread()) {
        ensureStarted();
        fn();
        return;
    }
    m_queue->sync([this, &fn] {
        ensureStarted();
        fn();
    });
}

void FilterContext::post(std::function<void()> fn) {
    m_queue->async([this, fn = std::move(fn)] {
        ensureStarted();
        fn();
    });
}

bool FilterContext::isAvailable() {
    bool available = false;
    run([&] { available = m_available; });
    return available;
}

// A newFrame that calls back in here finds m_draining set, so its frame is only appended and the
// outermost loop delivers it. With F and G waiting, F runs first; if it enqueues T, the queue
// becomes G, T.
void FilterContext::enqueue(std::shared_ptr<FilterTarget> target, FilterFrame frame, int textureIndex) {
    m_pending.push_back({std::move(target), std::move(frame), textureIndex});
    if (m_draining) return;
    m_draining = true;
    while (!m_pending.empty()) {
        // Taken off the queue before the call, since newFrame may append to it. The entry dies at
        // the end of each turn, dropping the queue's hold on target and frame.
        PendingFrame next = std::move(m_pending.front());
        m_pending.pop_front();
        next.target->newFrame(std::move(next.frame), next.index);
    }
    m_draining = false;
}

} // namespace platform::gl
