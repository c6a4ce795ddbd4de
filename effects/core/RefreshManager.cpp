/*
 * Ticks a delegate on each display frame until `duration` seconds pass without a refresh. start
 * makes the link, refresh pushes the deadline back or restarts, and the tick itself ends the run.
 * Calling stop directly does not notify the delegate.
 */
#include "effects/core/RefreshManager.h"

#include "platform/foundation/RunLoop.h"
#include "platform/gpu/DisplayLink.h"

namespace tintora {

using platform::foundation::RunLoop;

std::shared_ptr<RefreshManager>
RefreshManager::create(const std::shared_ptr<RefreshManagerDelegate>& delegate, double duration) {
    return std::make_shared<RefreshManager>(delegate, duration);
}

RefreshManager::RefreshManager(const std::shared_ptr<RefreshManagerDelegate>& d, double seconds)
    : duration(seconds), lastRefreshed(RunLoop::main().now()), delegate(d) {}

RefreshManager::~RefreshManager() {
    if (displayLink) displayLink->invalidate();
}

void RefreshManager::start() {
    stop();
    lastRefreshed = RunLoop::main().now();
    // A strong pointer here would form a cycle through the link the manager owns. The manager must
    // be held by a shared_ptr, as create does, or the ticks find nothing to lock.
    std::weak_ptr<RefreshManager> weak = weak_from_this();
    displayLink = platform::gpu::DisplayLink::create([weak](platform::gpu::DisplayLink& link) {
        if (auto self = weak.lock()) self->displayLinkDidFire(link);
    });
    displayLink->addToMainRunLoop();
}

// With a duration of 2 s, a refresh 1.5 s after the start moves the end to just past 3.5 s.
void RefreshManager::refresh() {
    if (displayLink)
        lastRefreshed = RunLoop::main().now();
    else
        start();
}

void RefreshManager::stop() {
    if (!displayLink) return;
    displayLink->invalidate();
    displayLink.reset();
}

void RefreshManager::displayLinkDidFire(platform::gpu::DisplayLink& link) {
    // Keep the link alive through the callbacks even when this frame drops it.
    auto keep = displayLink;
    bool stopped = false;
    if (RunLoop::main().now() - lastRefreshed.value_or(0) > duration.value_or(0)) {
        stop();
        stopped = true;
    }
    // A 0.01 s interval reports 100 frames per second; a zero or negative one falls back to 60.
    const double interval = link.targetTimestamp() - link.timestamp();
    auto d = delegate.lock();
    // The last tick still reports a frame before the stop is announced.
    if (d) d->refreshManagerDidFire(interval > 0 ? 1.0 / interval : 60.0);
    if (d && stopped) d->refreshManagerDidStop();
}

} // namespace tintora
