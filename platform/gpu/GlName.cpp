/*
 * Keeps one process-wide count in step with the ownership of GL names: taking a nonzero name adds
 * one, deleting or releasing it subtracts one, and a move leaves the total unchanged. The counter
 * is atomic, so owners on different threads can change it without a lock.
 */
#include "platform/gpu/GlName.h"

#include <atomic>

namespace platform::gpu {

namespace {
std::atomic<std::size_t> g_liveGlNames{0};
} // namespace

GlName::GlName(unsigned name, Deleter deleter, std::shared_ptr<const GlNameScope> scope)
    : m_name(name), m_deleter(deleter), m_scope(std::move(scope)) {
    if (m_name) g_liveGlNames.fetch_add(1, std::memory_order_relaxed);
}

GlName& GlName::operator=(GlName&& other) noexcept {
    // Without this check, self-assignment would delete the very name the object should keep.
    if (this != &other) {
        reset();
        m_name = std::exchange(other.m_name, 0u);
        m_deleter = std::exchange(other.m_deleter, nullptr);
        m_scope = std::move(other.m_scope);
    }
    return *this;
}

void GlName::reset() {
    if (m_name) {
        const unsigned name = m_name;
        const Deleter deleter = m_deleter;
        if (deleter) {
            if (m_scope)
                m_scope->runWithContext([&] { deleter(name); });
            else
                deleter(name);
        }
        // Runs even without a deleter, since ownership ends either way.
        g_liveGlNames.fetch_sub(1, std::memory_order_relaxed);
    }
    m_name = 0;
    m_deleter = nullptr;
    m_scope.reset();
}

unsigned GlName::release() {
    if (m_name) g_liveGlNames.fetch_sub(1, std::memory_order_relaxed);
    m_deleter = nullptr;
    m_scope.reset();
    return std::exchange(m_name, 0u);
}

std::size_t GlName::liveCount() {
    return g_liveGlNames.load(std::memory_order_relaxed);
}

} // namespace platform::gpu
