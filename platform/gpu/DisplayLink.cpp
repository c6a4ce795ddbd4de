/*
 * Turns a repeating run loop timer into frame callbacks. Joining a loop while unpaused, or
 * unpausing later, makes a timer; pausing or invalidating cancels it. A tick records the loop's
 * time before calling out.
 */
#include "platform/gpu/DisplayLink.h"

#include "platform/foundation/RunLoop.h"

namespace platform::gpu {

using platform::foundation::RunLoop;

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void(DisplayLink&)> callback) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

DisplayLink::~DisplayLink() {
    if (m_timer) m_timer->invalidate();
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (m_loop || !m_valid) return;
    m_loop = &loop;
    m_timestamp = loop.now();
    if (!m_paused) start();
}

void DisplayLink::addToMainRunLoop() {
    addToRunLoop(RunLoop::main());
}

void DisplayLink::start() {
    // The link owns the timer, so the timer's closure refers back weakly; a strong reference would
    // keep the link alive and its destructor would never stop the timer.
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    m_timer = m_loop->schedule(
        kFrameDuration,
        [weak] {
            if (auto self = weak.lock()) self->fire();
        },
        kFrameDuration);
}

void DisplayLink::fire() {
    if (!m_valid || m_paused) return;
    m_timestamp = m_loop->now();
    auto keepAlive = shared_from_this(); // the callback may drop the last outside reference
    auto callback = m_callback;          // invalidate() inside the callback must not destroy it mid-call
    if (callback) callback(*this);
}

void DisplayLink::setPaused(bool paused) {
    if (paused == m_paused || !m_valid) return;
    m_paused = paused;
    // With no loop yet, only the flag changes; addToRunLoop reads it later.
    if (!m_loop) return;
    if (paused) {
        if (m_timer) m_timer->invalidate();
        m_timer.reset();
    } else {
        start();
    }
}

void DisplayLink::invalidate() {
    m_valid = false;
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    m_callback = nullptr;
}

} // namespace platform::gpu
