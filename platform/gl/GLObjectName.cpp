/*
 * Moves ownership of a GL name between objects and deletes the name through its share group. A
 * moved-from or released object holds 0 and no deleter, so its destructor deletes nothing.
 */
#include "platform/gl/GLObjectName.h"

#include "platform/gl/GLShareGroup.h"

namespace platform::gl {

GLObjectName::GLObjectName(GLObjectName&& other) noexcept
    : m_name(std::exchange(other.m_name, 0u)), m_deleter(std::exchange(other.m_deleter, nullptr)),
      m_group(std::move(other.m_group)) {}

GLObjectName& GLObjectName::operator=(GLObjectName&& other) noexcept {
    if (this != &other) {
        // The name held so far is deleted before the new one is taken; without the self-assignment
        // test this would delete the very name being kept.
        reset();
        m_name = std::exchange(other.m_name, 0u);
        m_deleter = std::exchange(other.m_deleter, nullptr);
        m_group = std::move(other.m_group);
    }
    return *this;
}

void GLObjectName::reset() {
    if (m_name && m_deleter && m_group) {
        const unsigned name = m_name;
        const Deleter deleter = m_deleter;
        m_group->runWithContext([&] { deleter(name); });
    }
    m_name = 0;
    m_deleter = nullptr;
    m_group.reset();
}

unsigned GLObjectName::release() {
    // With deleter and group dropped, a later reset has nothing to call.
    m_deleter = nullptr;
    m_group.reset();
    return std::exchange(m_name, 0u);
}

} // namespace platform::gl
