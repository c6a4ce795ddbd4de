#include "platform/gl/GLContext.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLCurrentState.h"
#include "platform/gl/GLES.h"
#include "platform/gl/GLLayer.h"
#include "platform/gl/GLReadback.h"
#include "platform/gpu/EglContext.h"

#include <EGL/egl.h>

namespace platform::gl {

namespace log = foundation::log;

namespace {

thread_local std::weak_ptr<GLContext> t_current;

// Deletes in one context, made current for the call when another one is.
class GLOwnContextScope : public gpu::GlNameScope {
public:
    explicit GLOwnContextScope(std::weak_ptr<gpu::EglContext> context) : m_context(std::move(context)) {}
    bool runWithContext(const std::function<void()>& fn) const override {
        auto context = m_context.lock();
        if (!context) return false;
        if (context->isCurrent()) {
            fn();
            return true;
        }
        GLCurrentState previous;
        if (!context->makeCurrent()) return false; // current on another thread
        fn();
        return true;
    }

private:
    std::weak_ptr<gpu::EglContext> m_context;
};

// Clears the bound framebuffer to transparent whatever the caller's clear state, then puts
// that state back.
void clearToTransparent() {
    GLfloat color[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(color[0], color[1], color[2], color[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace

std::shared_ptr<GLContext> GLContext::create(GLRenderingAPI api, std::shared_ptr<GLShareGroup> sharegroup,
                                             std::string* error) {
    foundation::trace::Span span("gl.context");
    if (!sharegroup) sharegroup = GLShareGroup::create();
    const auto shareWith = sharegroup->anyLiveContext();
    std::string why;
    std::shared_ptr<gpu::EglContext> egl;
    {
        // Making a context current is the caller's decision, not a side effect of creating one.
        GLCurrentState previous;
        egl = gpu::EglContext::create(static_cast<int>(api), 0, &why, shareWith.get());
        if (egl && shareWith && egl->display() != shareWith->display()) {
            egl.reset();
            why = "the share group's display is not available";
        }
    }
    if (!egl) {
        log::error("Could not create an OpenGL ES context: " + why);
        if (error) *error = why;
        return nullptr;
    }
    sharegroup->addContext(egl);
    std::shared_ptr<GLContext> context(new GLContext());
    context->m_api = api;
    context->m_sharegroup = std::move(sharegroup);
    context->m_egl = std::move(egl);
    return context;
}

std::shared_ptr<const gpu::GlNameScope> GLContext::ownObjectScope() const {
    return std::make_shared<GLOwnContextScope>(m_egl);
}

GLContext::~GLContext() = default; // EglContext releases itself (and stops being current)

const std::string& GLContext::renderer() const {
    return m_egl->renderer();
}
const std::string& GLContext::version() const {
    return m_egl->version();
}

bool GLContext::setCurrentContext(const std::shared_ptr<GLContext>& context) {
    if (!context) {
        t_current.reset();
        EGLDisplay display = eglGetCurrentDisplay();
        if (display != EGL_NO_DISPLAY)
            return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
        return true;
    }
    if (!context->m_egl->makeCurrent()) {
        log::error("Could not make the OpenGL ES context current (it may be current on another thread)");
        return false;
    }
    t_current = context;
    return true;
}

std::shared_ptr<GLContext> GLContext::currentContext() {
    auto context = t_current.lock();
    return context && context->isCurrent() ? context : nullptr;
}

bool GLContext::isCurrent() const {
    return m_egl && m_egl->isCurrent();
}

bool GLContext::renderbufferStorageFromLayer(const std::shared_ptr<GLLayer>& layer) {
    if (!layer || !isCurrent()) {
        log::error("renderbufferStorageFromLayer: needs a layer and this context current");
        return false;
    }
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (renderbuffer == 0) {
        log::error("renderbufferStorageFromLayer: no renderbuffer is bound");
        return false;
    }
    const int width = layer->pixelWidth();
    const int height = layer->pixelHeight();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        log::logf(log::Level::Error, "renderbufferStorageFromLayer: unusable layer size %d x %d", width,
                  height);
        return false;
    }
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        log::logf(log::Level::Error, "renderbufferStorageFromLayer: GL error 0x%x", e);
        return false;
    }
    const auto name = static_cast<unsigned>(renderbuffer);
    layer->storageAllocated(name, width, height);
    m_sharegroup->bindLayer(name, layer);
    return true;
}

bool GLContext::presentRenderbuffer() {
    return present(nullptr);
}

bool GLContext::presentRenderbuffer(int x, int y, int width, int height) {
    const int changed[4] = {x, y, width, height};
    return present(changed);
}

bool GLContext::present(const int* changed) {
    std::shared_ptr<GLLayer> layer;
    bool partly = false;
    auto image = readBack(changed, layer, partly);
    if (!image) return false;
    layer->didPresent(std::move(image), partly ? changed : nullptr);
    return true;
}

graphics::ImagePtr GLContext::readPresentable() {
    std::shared_ptr<GLLayer> layer;
    bool partly = false;
    return readBack(nullptr, layer, partly);
}

graphics::ImagePtr GLContext::readBack(const int* changed, std::shared_ptr<GLLayer>& layer, bool& partly) {
    partly = false;
    if (!isCurrent()) {
        log::error("presentRenderbuffer: the context is not current");
        return nullptr;
    }
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    const auto renderbuffer = static_cast<unsigned>(bound);
    layer = renderbuffer ? m_sharegroup->layerForRenderbuffer(renderbuffer) : nullptr;
    GLint width = 0, height = 0;
    if (layer && layer->renderbuffer() == renderbuffer) {
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    }
    // A renderbuffer deleted and its name reused, or given other storage since, is no
    // longer the layer's.
    if (!layer || layer->renderbuffer() != renderbuffer || width != layer->storageWidth() ||
        height != layer->storageHeight()) {
        log::error("presentRenderbuffer: the bound renderbuffer holds no layer's storage");
        return nullptr;
    }

    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    graphics::ImagePtr image;
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        const auto previous = layer->lastPresentedImage();
        const bool retained = layer->drawableProperties().retainedBacking;
        if (changed && retained && previous && previous->pixelWidth() == width &&
            previous->pixelHeight() == height && previous->scale() == layer->contentsScale()) {
            image = GLReadback::readBoundFramebufferChanges(previous, changed[0], changed[1], changed[2],
                                                            changed[3]);
            partly = image != nullptr;
        } else
            image = GLReadback::readBoundFramebuffer(width, height, layer->contentsScale());
        if (image && !layer->drawableProperties().retainedBacking) clearToTransparent();
    } else {
        log::logf(log::Level::Error, "presentRenderbuffer: incomplete framebuffer 0x%x", status);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    return image;
}

} // namespace platform::gl
