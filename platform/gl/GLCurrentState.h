#pragma once
// Remembers which EGL context (of any module) is current on the calling thread and puts it
// back when destroyed, so that creating or deleting GL objects in another context leaves
// the caller's GL state alone.

namespace platform::gl {

class GLCurrentState {
public:
    GLCurrentState();
    ~GLCurrentState();
    GLCurrentState(const GLCurrentState&) = delete;
    GLCurrentState& operator=(const GLCurrentState&) = delete;

    void* context() const { return m_context; }
    // Makes the remembered context current again now (the destructor does it too).
    void restore() const;

private:
    void* m_display = nullptr;
    void* m_draw = nullptr;
    void* m_read = nullptr;
    void* m_context = nullptr;
};

} // namespace platform::gl
