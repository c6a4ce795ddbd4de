/*
 * Captures the calling thread's EGL display, surfaces and context when constructed and makes them
 * current again when destroyed, which therefore has to happen on that same thread.
 */
#include "platform/gl/GLCurrentState.h"

#include <EGL/egl.h>

namespace platform::gl {

GLCurrentState::GLCurrentState()
    : m_display(eglGetCurrentDisplay()), m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ)), m_context(eglGetCurrentContext()) {}

GLCurrentState::~GLCurrentState() {
    restore();
}

void GLCurrentState::restore() const {
    if (eglGetCurrentContext() == m_context) return;
    if (m_context != EGL_NO_CONTEXT) {
        eglMakeCurrent(m_display, m_draw, m_read, m_context);
        return;
    }
    // Nothing was current at capture, so whatever is current now is unbound through its own
    // display.
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace platform::gl
