#pragma once
// A display-link driver: while it runs it calls its delegate every frame; it stops `duration`
// seconds after the last `refresh()`, calling the delegate on that last frame too. Idle
// (no display link) until `start()` or `refresh()`. Main run loop only (its clock is virtual
// in tests).

#include <memory>
#include <optional>

namespace platform::gpu {
class DisplayLink;
}

namespace tintora {

class RefreshManagerDelegate {
public:
    virtual ~RefreshManagerDelegate() = default;
    virtual void refreshManagerDidFire(double framesPerSecond) = 0;
    // The manager stopped its display link (after its last frame was delivered).
    virtual void refreshManagerDidStop() {}
};

class RefreshManager : public std::enable_shared_from_this<RefreshManager> {
public:
    static std::shared_ptr<RefreshManager> create(const std::shared_ptr<RefreshManagerDelegate>& delegate,
                                                  double duration);
    RefreshManager(const std::shared_ptr<RefreshManagerDelegate>& delegate, double duration);
    ~RefreshManager();
    RefreshManager(const RefreshManager&) = delete;
    RefreshManager& operator=(const RefreshManager&) = delete;

    std::shared_ptr<platform::gpu::DisplayLink> displayLink;
    std::optional<double> duration;
    std::optional<double> lastRefreshed;
    std::weak_ptr<RefreshManagerDelegate> delegate;

    // Drops any display link and starts a new one on the main run loop.
    void start();
    // Keeps a running link alive, or starts one.
    void refresh();
    // Stops at once without a last frame.
    void stop();
    bool isRunning() const { return displayLink != nullptr; }

    void displayLinkDidFire(platform::gpu::DisplayLink& link);
};

} // namespace tintora
