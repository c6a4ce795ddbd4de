#pragma once
// An OpenGL ES context without any window or display server: EGL on Mesa's surfaceless
// platform (llvmpipe here, the real GPU on a desktop), falling back to the EGL device
// platform and then the default display. Kept apart from the GPU device so other GL
// users can share the same set-up.
//
// A context is current on one thread at a time; `makeCurrent` is cheap when it already is.

#include <memory>
#include <string>

namespace platform::gpu {

class EglContext {
public:
    // A context of at least OpenGL ES `major`.`minor`, or nullptr (with the reason in
    // `error` when given) when none can be made. `shareWith` shares its objects.
    static std::shared_ptr<EglContext> create(int major, int minor, std::string* error = nullptr,
                                              const EglContext* shareWith = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes the context current on the calling thread (no surface). False on failure.
    bool makeCurrent() const;
    bool isCurrent() const;
    // Leaves the calling thread without this context (when it is current there), so that
    // another thread can make it current.
    void releaseCurrent() const;

    const std::string& renderer() const { return m_renderer; }
    const std::string& version() const { return m_version; }
    bool hasExtension(const std::string& name) const;

    void* display() const { return m_display; }
    void* context() const { return m_context; }

private:
    EglContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    std::string m_renderer;
    std::string m_version;
    std::string m_extensions;
};

} // namespace platform::gpu
