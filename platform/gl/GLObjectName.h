#pragma once
// A move-only owner of one GL object name (texture, framebuffer, renderbuffer, program,
// buffer). It remembers the share group it was made in and deletes the name there, even
// when another context (or none) is current at that moment; if the group's last context
// is already gone, the object went with it and nothing is deleted.

#include <memory>
#include <utility>

namespace platform::gl {

class GLShareGroup;

class GLObjectName {
public:
    using Deleter = void (*)(unsigned name);

    GLObjectName() = default;
    GLObjectName(unsigned name, Deleter deleter, std::shared_ptr<GLShareGroup> group)
        : m_name(name), m_deleter(deleter), m_group(std::move(group)) {}
    GLObjectName(GLObjectName&& other) noexcept;
    GLObjectName& operator=(GLObjectName&& other) noexcept;
    GLObjectName(const GLObjectName&) = delete;
    GLObjectName& operator=(const GLObjectName&) = delete;
    ~GLObjectName() { reset(); }

    unsigned get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    const std::shared_ptr<GLShareGroup>& shareGroup() const { return m_group; }
    // Deletes the object now.
    void reset();
    // Gives the name up without deleting it: the caller deletes it from now on.
    unsigned release();

private:
    unsigned m_name = 0;
    Deleter m_deleter = nullptr;
    std::shared_ptr<GLShareGroup> m_group;
};

} // namespace platform::gl
