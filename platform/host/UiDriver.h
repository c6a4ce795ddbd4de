#pragma once
// Runs driver scripts against a host: synthesised touches timed on the run loop's clock,
// typed text, waits, lifecycle changes, deep links, screenshots and tree dumps. Between
// commands the app is left to settle. The first failing line ends the run: status 2 for
// an unknown command or a bad argument, 3 for an unmet expectation, 1 for anything else
// (a file that cannot be written, the window closed).

#include "platform/graphics/Geometry.h"
#include "platform/host/ExitStatus.h"
#include "platform/host/Host.h"
#include "platform/host/ScriptCommand.h"

#include <string>
#include <vector>

namespace platform::host {

class UiDriver {
public:
    struct Result {
        int status = ExitOk;
        std::string message; // empty on success; names the line on failure
        bool ok() const { return status == ExitOk; }
    };

    // How long tap-label and expect-label wait for their text, and the step they wait in. A
    // sanitized build of the app runs several times slower, and in a window the wait is real
    // time: there it stretches.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr double kLabelTimeout = 30.0;
#else
    static constexpr double kLabelTimeout = 5.0;
#endif
    static constexpr double kLabelStep = 0.1;
    // Timing of synthesised gestures.
    static constexpr double kTapHold = 0.05;
    static constexpr double kDoubleTapGap = 0.1;
    static constexpr double kFrame = 1.0 / 60;
    static constexpr double kTwoFingerDuration = 0.3;
    static constexpr double kTwoFingerRadius = 50; // points from the centre to each finger

    explicit UiDriver(Host& host) : m_host(host) {}

    // Parses the whole script first, so a bad line stops the run before anything happened.
    Result runScript(const std::string& script);
    Result runFile(const std::string& path);
    Result run(const std::vector<ScriptCommand>& commands);
    Result runCommand(const ScriptCommand& command);

    // The gestures, usable without a script (coordinates in window points).
    void tap(graphics::Point p);
    void doubleTap(graphics::Point p);
    void longPress(graphics::Point p, double seconds);
    void drag(graphics::Point from, graphics::Point to, double seconds);
    // The finger goes down at `from`, rests there `hold` seconds, then moves to `to` over
    // `seconds` and lifts (a long press carried somewhere else).
    void holdDrag(graphics::Point from, graphics::Point to, double hold, double seconds);
    // Two fingers on either side of `center`: their distance grows by `scale`.
    void pinch(graphics::Point center, double scale);
    // Two fingers on either side of `center` turning by `radians`.
    void rotate(graphics::Point center, double radians);
    // Text into the first responder; false when nothing has the keyboard.
    bool type(const std::string& text);
    // One finger put down and kept down until `release` (at its own point, or where it was
    // pressed); false when a finger is already held, or none is held for `release`.
    bool press(graphics::Point p);
    bool release(std::optional<graphics::Point> p);
    // The held finger moves to `p` over a frame; false when none is held.
    bool moveHeld(graphics::Point p);
    // Waits up to kLabelTimeout for a visible view showing `text`; the centre of its
    // visible part in window points, or nullopt.
    std::optional<graphics::Point> waitForLabel(const std::string& text);

private:
    Result fail(const ScriptCommand& c, int status, const std::string& message) const;
    // The controller presented last over the key window's root (the root when none is).
    std::shared_ptr<ui::ViewController> topViewController() const;
    void twoFingers(graphics::Point center, double startAngle, double endAngle, double startRadius,
                    double endRadius);
    Host& m_host;
    std::optional<graphics::Point> m_held;
};

} // namespace platform::host
