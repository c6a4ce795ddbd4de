#pragma once
// A move-only owner of one OpenGL object name (texture, buffer, framebuffer, program,
// shader, sampler, vertex array, sync). The deleter runs on the thread whose context is
// current: the GPU layer only creates and destroys GL objects on the main thread.

#include <utility>

namespace platform::gpu {

class GlName {
public:
    using Deleter = void (*)(unsigned name);

    GlName() = default;
    GlName(unsigned name, Deleter deleter) : m_name(name), m_deleter(deleter) {}
    GlName(GlName&& other) noexcept
        : m_name(std::exchange(other.m_name, 0u)), m_deleter(std::exchange(other.m_deleter, nullptr)) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            reset();
            m_name = std::exchange(other.m_name, 0u);
            m_deleter = std::exchange(other.m_deleter, nullptr);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    unsigned get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    void reset() {
        if (m_name && m_deleter) m_deleter(m_name);
        m_name = 0;
        m_deleter = nullptr;
    }

private:
    unsigned m_name = 0;
    Deleter m_deleter = nullptr;
};

} // namespace platform::gpu
