#pragma once
// A frame clock on the main run loop: calls its callback 60 times a second of the run
// loop's clock (virtual in tests). `timestamp` is the time of the frame being drawn and
// `targetTimestamp` the time of the next one. Pausing stops the calls without losing the
// link; `invalidate` (or destroying the link) stops it for good.

#include <functional>
#include <memory>

namespace platform::foundation {
class RunLoop;
class Timer;
} // namespace platform::foundation

namespace platform::gpu {

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    static constexpr double kFrameDuration = 1.0 / 60.0;

    static std::shared_ptr<DisplayLink> create(std::function<void(DisplayLink&)> callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Starts the frames on `loop` (the main run loop when omitted). Once only.
    void addToRunLoop(platform::foundation::RunLoop& loop);
    void addToMainRunLoop();

    double timestamp() const { return m_timestamp; }
    double targetTimestamp() const { return m_timestamp + kFrameDuration; }
    double duration() const { return kFrameDuration; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    bool isValid() const { return m_valid; }
    void invalidate();

private:
    explicit DisplayLink(std::function<void(DisplayLink&)> callback) : m_callback(std::move(callback)) {}
    void start();
    void fire();
    std::function<void(DisplayLink&)> m_callback;
    platform::foundation::RunLoop* m_loop = nullptr;
    std::shared_ptr<platform::foundation::Timer> m_timer;
    double m_timestamp = 0;
    bool m_paused = false;
    bool m_valid = true;
};

} // namespace platform::gpu
