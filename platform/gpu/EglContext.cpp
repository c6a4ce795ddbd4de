/*
 * Makes a windowless OpenGL ES context by trying EGL displays in turn until one gives a context
 * that can be made current. A rejected display leaves its reason behind, so when all fail the
 * caller gets the last one. A successful context is returned current on the calling thread, with
 * its renderer, version and extension names already read, so later queries make no GL calls.
 */
#include "platform/gpu/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl31.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace platform::gpu {

namespace {

// Matches whole space-separated names: looking for "EGL_a" in "EGL_a_b EGL_a" passes over the
// first hit, which is followed by '_', and accepts the second. A null list holds nothing.
bool listHas(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// The driver writes a display's extension list again at each eglInitialize: a list read while
// another thread initialises the same display is being rewritten. Display set-up and the reading
// of its lists take turns.
std::mutex& displaySetUp() {
    static std::mutex mutex;
    return mutex;
}

// Candidate displays in order of preference; each is initialised before it is returned.
std::vector<EGLDisplay> candidateDisplays() {
    std::vector<EGLDisplay> out;
    // An EGL without client extensions answers null here; listHas then finds nothing and only the
    // default display is left to try.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && listHas(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) out.push_back(d);
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && listHas(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY) out.push_back(d);
            }
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY) out.push_back(d);
    return out;
}

} // namespace

std::shared_ptr<EglContext> EglContext::create(int major, int minor, std::string* error,
                                               const EglContext* shareWith) {
    std::string why = "no EGL display";
    std::unique_lock setUp(displaySetUp());
    for (EGLDisplay display : candidateDisplays()) {
        // A candidate whose context could not be made or made current has already released the
        // lock, so it is taken again before this display is set up.
        if (!setUp.owns_lock()) setUp.lock();
        EGLint eglMajor = 0, eglMinor = 0;
        if (!eglInitialize(display, &eglMajor, &eglMinor)) {
            why = "eglInitialize failed";
            continue;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            why = "OpenGL ES API not available";
            continue;
        }
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        EGLConfig config = nullptr;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint configCount = 0;
        // No surface type is asked for, so EGL's default of window-capable configurations applies
        // and a display may match none. Such a display is still usable if it can make contexts
        // without a configuration.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount == 0) {
            if (!listHas(extensions, "EGL_KHR_no_config_context") &&
                !listHas(extensions, "EGL_MESA_configless_context")) {
                why = "no OpenGL ES 3 configuration";
                continue;
            }
            config = nullptr; // EGL_NO_CONFIG_KHR
        }
        if (!listHas(extensions, "EGL_KHR_surfaceless_context")) {
            why = "surfaceless contexts not supported";
            continue;
        }
        // The display's extension list is not read after this, so other threads may set up
        // displays while the context is made.
        setUp.unlock();
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION, minor,
                                         EGL_NONE};
        // EGL shares objects only between contexts of one display. With `shareWith` on another
        // display the context is still made, but shares nothing.
        EGLContext shared =
            shareWith && shareWith->m_display == display ? shareWith->m_context : EGL_NO_CONTEXT;
        EGLContext context = eglCreateContext(display, config, shared, contextAttribs);
        if (context == EGL_NO_CONTEXT) {
            why =
                "OpenGL ES " + std::to_string(major) + "." + std::to_string(minor) + " context not available";
            continue;
        }
        std::shared_ptr<EglContext> result(new EglContext());
        result->m_display = display;
        result->m_context = context;
        // The GL queries below need a current context.
        if (!result->makeCurrent()) {
            why = "eglMakeCurrent failed";
            continue; // the destructor releases the context
        }
        auto str = [](GLenum name) {
            // glGetString gives null on error, from which a std::string must not be built.
            const GLubyte* s = glGetString(name);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
        };
        result->m_renderer = str(GL_RENDERER);
        result->m_version = str(GL_VERSION);
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* s = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (s) {
                result->m_extensions += ' ';
                result->m_extensions += reinterpret_cast<const char*>(s);
            }
        }
        // Closes the list so that its last name also has a space on both sides, as hasExtension
        // needs: GL_a and GL_b are stored as " GL_a GL_b ".
        result->m_extensions += ' ';
        return result;
    }
    if (error) *error = why;
    return nullptr;
}

EglContext::~EglContext() {
    if (!m_context) return;
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first. If it is current on another thread, it goes when that thread lets go of it.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    // The display is left initialised: other contexts of this process may still use it.
}

bool EglContext::makeCurrent() const {
    if (eglGetCurrentContext() == m_context) return true;
    // Without a surface there is no default framebuffer: drawing needs a framebuffer object bound.
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void EglContext::releaseCurrent() const {
    if (m_context && eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglContext::isCurrent() const {
    return m_context && eglGetCurrentContext() == m_context;
}

bool EglContext::hasExtension(const std::string& name) const {
    // The added spaces keep a name from matching inside a longer one.
    return m_extensions.find(' ' + name + ' ') != std::string::npos;
}

} // namespace platform::gpu
