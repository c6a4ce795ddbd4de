/*
 * Carries out parsed script commands one after another by sending touches, text and lifecycle
 * calls to the host. Script text is parsed as a whole; `run` then hands each command to
 * `runCommand` and lets the host settle, stopping at the first failure. Gestures alternate touch
 * injection with host ticks, so that time passes between the touches. The window may be gone after
 * a tick, so they ask the host for it again before the next touch. A finger held by `press` lives
 * in `m_held` across commands, under a touch id apart from the ids 1 and 2 of the other gestures.
 */
#include "platform/host/UiDriver.h"
#include "platform/host/TerminationSignals.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Trace.h"
#include "platform/host/ScreenAudit.h"
#include "platform/host/ViewInspector.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform::host {

using graphics::Point;
using ui::TouchPhase;
using Kind = ScriptCommand::Kind;

UiDriver::Result UiDriver::fail(const ScriptCommand& c, int status, const std::string& message) const {
    return {status, "line " + std::to_string(c.line) + " (" + ScriptCommand::name(c.kind) + "): " + message};
}

// Follows the chain of presented controllers from the root to its end. Null when there is no
// window or the window has no root, so callers must check.
ui::ViewControllerPtr UiDriver::topViewController() const {
    auto* w = m_host.window();
    auto top = w ? w->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

UiDriver::Result UiDriver::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ExitScriptError, "cannot read the script " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return runScript(text.str());
}

// The parser's error is passed on as it stands, without `fail`, because no command exists yet to
// take a line number from.
UiDriver::Result UiDriver::runScript(const std::string& script) {
    std::string error;
    auto commands = ScriptCommand::parseScript(script, &error);
    if (!commands) return {ExitScriptError, error};
    return run(*commands);
}

UiDriver::Result UiDriver::run(const std::vector<ScriptCommand>& commands) {
    for (const auto& c : commands) {
        // Ended from outside: the app closes as its window would, with the script cut short.
        // Asked first: a windowed host has stopped running by then, and the cause is the
        // signal, not a closed window.
        if (int signal = termination::requested())
            return {ExitFailure,
                    std::string(termination::signalName(signal)) +
                        " ended the app before the script ended; the app was closed as its window "
                        "is"};
        if (!m_host.isRunning()) return {ExitFailure, "the window was closed before the script ended"};
        auto r = runCommand(c);
        // A failure returns before the settling, so the app stays as the failed command left it; a
        // finger put down by an earlier press is not lifted here.
        if (!r.ok()) return r;
        m_host.settle();
    }
    return {};
}

UiDriver::Result UiDriver::runCommand(const ScriptCommand& c) {
    ui::Window* window = m_host.window();
    if (!window) return fail(c, ExitFailure, "the app has no window");
    // The numbers are indexed below without a size check, except for the optional ones. A command
    // built by hand must carry as many as its kind needs, for example four for a drag.
    const auto& n = c.numbers;
    // Touches land on the screen or not at all: a point off the screen is a script mistake.
    auto onScreen = [&](double x, double y) { return window->bounds().contains(Point{x, y}); };
    auto offScreen = [&](double x, double y) {
        // A stream prints 12.5 as "12.5", where std::to_string would give "12.500000".
        std::ostringstream s;
        s << "the point (" << x << ", " << y << ") is outside the screen (" << window->bounds().width()
          << " x " << window->bounds().height() << " points)";
        return fail(c, ExitScriptError, s.str());
    };
    // Points are checked before the second switch sends any touch. A drag with a bad end point
    // thus fails before its finger goes down, rather than halfway with the finger still on the
    // screen.
    switch (c.kind) {
    case Kind::Tap:
    case Kind::DoubleTap:
    case Kind::LongPress:
    case Kind::Pinch:
    case Kind::Rotate:
        if (!onScreen(n[0], n[1])) return offScreen(n[0], n[1]);
        break;
    case Kind::Press:
    case Kind::Move:
        if (!onScreen(n[0], n[1])) return offScreen(n[0], n[1]);
        break;
    case Kind::Release:
        // Without a point of its own, a release lifts the finger where it is held, and that point
        // was checked when the finger was pressed or moved there.
        if (n.size() == 2 && !onScreen(n[0], n[1])) return offScreen(n[0], n[1]);
        break;
    case Kind::Drag:
    case Kind::HoldDrag:
        if (!onScreen(n[0], n[1])) return offScreen(n[0], n[1]);
        if (!onScreen(n[2], n[3])) return offScreen(n[2], n[3]);
        break;
    default:
        break;
    }

    switch (c.kind) {
    case Kind::Tap:
        tap({n[0], n[1]});
        break;
    case Kind::DoubleTap:
        doubleTap({n[0], n[1]});
        break;
    case Kind::LongPress:
        longPress({n[0], n[1]}, n[2]);
        break;
    case Kind::Drag:
        drag({n[0], n[1]}, {n[2], n[3]}, n.size() > 4 ? n[4] : ScriptCommand::kDefaultDragDuration);
        break;
    case Kind::HoldDrag:
        holdDrag({n[0], n[1]}, {n[2], n[3]}, n[4], n.size() > 5 ? n[5] : ScriptCommand::kDefaultDragDuration);
        break;
    case Kind::Pinch:
        pinch({n[0], n[1]}, n[2]);
        break;
    case Kind::Rotate:
        rotate({n[0], n[1]}, n[2]);
        break;
    case Kind::Type:
        if (!type(c.text))
            return fail(c, ExitExpectationFailed, "nothing has the keyboard (tap a text field first)");
        break;
    case Kind::Wait:
        m_host.advance(n[0]);
        break;
    case Kind::TapLabel:
    // Both commands wait for the text and fail alike when it does not appear; only tap-label then
    // touches the point found.
    case Kind::ExpectLabel: {
        auto at = waitForLabel(c.text);
        if (!at) {
            // The failure lists what could be seen instead. The length is tested before each text
            // is added, so the list may pass 300 characters by one text before it is cut with
            // "...".
            std::string shown;
            if (auto* w = m_host.window()) {
                for (const auto& t : ViewInspector::visibleTexts(*w)) {
                    if (shown.size() > 300) {
                        shown += ", ...";
                        break;
                    }
                    shown += (shown.empty() ? "" : ", ") + ("\"" + t + "\"");
                }
            }
            return fail(c, ExitExpectationFailed,
                        "no visible view shows \"" + c.text + "\" after " +
                            std::to_string(int(kLabelTimeout)) +
                            " s (visible: " + (shown.empty() ? "nothing with text" : shown) + ")");
        }
        if (c.kind == Kind::TapLabel) {
            // When the tap landed, for timing what it starts from a trace.
            foundation::trace::record("script.tap", 0);
            tap(*at);
        }
        break;
    }
    case Kind::OpenURL:
        m_host.openURL(c.text);
        break;
    case Kind::Press:
        if (!press({n[0], n[1]}))
            return fail(c, ExitScriptError, "a finger is already held (release it first)");
        break;
    case Kind::Release:
        if (!release(n.size() == 2 ? std::optional<Point>(Point{n[0], n[1]}) : std::nullopt))
            return fail(c, ExitScriptError, "no finger is held (press first)");
        break;
    case Kind::Move:
        if (!moveHeld({n[0], n[1]})) return fail(c, ExitScriptError, "no finger is held (press first)");
        break;
    case Kind::Background:
        m_host.enterBackground();
        break;
    case Kind::Foreground:
        m_host.enterForeground();
        break;
    // The probe belongs to the process, not to this driver: "offline" stays in force for the
    // following commands until another network command replaces the probe. Any other text installs
    // an empty one.
    case Kind::Network:
        // Every reachability probe of the process answers through the default probe, so
        // the app's monitors see the change at their next question.
        if (c.text == "offline")
            net::Reachability::setDefaultProbe([](const std::string&) { return false; });
        else
            net::Reachability::setDefaultProbe({});
        break;
    case Kind::Screenshot: {
        std::string error;
        if (!m_host.writeScreenshot(c.text, &error)) return fail(c, ExitFailure, error);
        break;
    }
    case Kind::Reveal: {
        ui::ViewPtr v;
        // The search runs before the time check, so a view that is already there costs no wait and
        // one last look is taken when the time is up.
        for (double waited = 0; !(v = ViewInspector::findShown(*window, c.text)); waited += kLabelStep) {
            if (waited + 1e-9 >= kLabelTimeout)
                return fail(c, ExitExpectationFailed, "no view shows \"" + c.text + "\"");
            m_host.advance(kLabelStep);
        }
        // Innermost scroll view first, each bringing the view's frame into its own sight.
        for (ui::View* a = v->superview(); a; a = a->superview())
            if (auto* sv = dynamic_cast<ui::ScrollView*>(a))
                sv->scrollRectToVisible(v->convertRectTo(v->bounds(), sv), false);
        break;
    }
    case Kind::ShowScene: {
        // The first blank ends the storyboard name and the rest is the identifier, inner blanks
        // included: "Main  Photo Page" gives "Main" and "Photo Page". Both parts must be present,
        // since the second substr throws when no identifier follows.
        const auto space = c.text.find_first_of(" \t");
        const std::string name = c.text.substr(0, space);
        const std::string identifier = c.text.substr(c.text.find_first_not_of(" \t", space));
        auto board = ui::Storyboard::storyboardWithName(name);
        auto scene = board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
        if (!scene)
            return fail(c, ExitExpectationFailed, "no scene \"" + identifier + "\" in \"" + name + "\"");
        // The scene is presented over the last controller in the chain, so it lands above pages
        // that are already open.
        auto top = topViewController();
        if (!top) return fail(c, ExitExpectationFailed, "no screen shows to present it over");
        top->presentViewController(scene, true);
        break;
    }
    case Kind::Dismiss: {
        // The root has no presenting controller, so this test keeps it from being dismissed when
        // no page is open.
        auto top = topViewController();
        if (!top || !top->presentingViewController())
            return fail(c, ExitExpectationFailed, "no page is presented");
        top->dismissViewController(true);
        break;
    }
    // Findings are only printed to stderr; the command succeeds however many there are, and the
    // script goes on.
    case Kind::Audit: {
        auto findings = ScreenAudit::run(m_host, c.text);
        for (const auto& f : findings)
            std::fprintf(stderr, "audit: %s\n", f.line().c_str());
        std::fprintf(stderr, "audit: %s: %zu finding%s\n", c.text.c_str(), findings.size(),
                     findings.size() == 1 ? "" : "s");
        std::fflush(stderr);
        break;
    }
    case Kind::DumpTree: {
        // The folder is checked again: it may have gone since the script was read. A
        // dump never creates folders, as a screenshot does not.
        if (auto missing = ScriptCommand::missingOutputFolder(c.text); !missing.empty())
            return fail(c, ExitFailure, "could not write " + c.text + ": the folder does not exist");
        std::string text = ViewInspector::dumpTree(*window);
        std::string error;
        if (!foundation::Sandbox::writeFileAtomically(c.text, text, &error))
            return fail(c, ExitFailure, "could not write " + c.text + ": " + error);
        break;
    }
    }
    return {};
}

// ---------------------------------------------------------------- gestures

void UiDriver::tap(Point p) {
    ui::Window* w = m_host.window();
    if (!w) return;
    w->injectTouch(1, TouchPhase::Began, p);
    m_host.tick(kTapHold);
    if ((w = m_host.window())) w->injectTouch(1, TouchPhase::Ended, p);
}

// With a hold of 0.05 s and a gap of 0.1 s, the second touch goes down 0.15 s after the first.
void UiDriver::doubleTap(Point p) {
    tap(p);
    m_host.tick(kDoubleTapGap);
    tap(p);
}

// The last tick is shortened to what is left, so the hold lasts as long as asked: 0.02 s is one
// frame of 1/60 s and a rest of about 0.0033 s. The 1e-9 bound keeps a rounding remainder from
// adding another tick.
void UiDriver::longPress(Point p, double seconds) {
    ui::Window* w = m_host.window();
    if (!w) return;
    w->injectTouch(1, TouchPhase::Began, p);
    // In frames, so a window host keeps presenting while the finger is held.
    for (double left = seconds; left > 1e-9; left -= kFrame)
        m_host.tick(std::min(kFrame, left));
    if ((w = m_host.window())) w->injectTouch(1, TouchPhase::Ended, p);
}

namespace {
// The held finger has an id of its own, so taps in between do not lift it.
constexpr int kHeldTouchId = 9;
} // namespace

// One held finger at a time: a second press is refused, as both would share one touch id. The
// point is kept for a release that names none.
bool UiDriver::press(Point p) {
    ui::Window* w = m_host.window();
    if (!w || m_held) return false;
    w->injectTouch(kHeldTouchId, TouchPhase::Began, p);
    m_held = p;
    m_host.tick(kFrame);
    return true;
}

bool UiDriver::moveHeld(Point p) {
    if (!m_held) return false;
    // The new point replaces the pressed one: after a press at (10, 10) and a move to (40, 10), a
    // release without a point lifts at (40, 10).
    m_held = p;
    if (ui::Window* w = m_host.window()) w->injectTouch(kHeldTouchId, TouchPhase::Moved, p);
    m_host.tick(kFrame);
    return true;
}

bool UiDriver::release(std::optional<Point> p) {
    if (!m_held) return false;
    // The point is copied before `m_held` is cleared. The hold ends even when the window is gone,
    // so a later press is not refused because of it.
    const Point at = p.value_or(*m_held);
    m_held.reset();
    if (ui::Window* w = m_host.window()) w->injectTouch(kHeldTouchId, TouchPhase::Ended, at);
    m_host.tick(kFrame);
    return true;
}

// The rest and the movement belong to one touch: the finger is not lifted between them, so the app
// sees a single gesture.
void UiDriver::holdDrag(Point from, Point to, double hold, double seconds) {
    ui::Window* w = m_host.window();
    if (!w) return;
    w->injectTouch(1, TouchPhase::Began, from);
    for (double left = hold; left > 1e-9; left -= kFrame)
        m_host.tick(std::min(kFrame, left));
    // At least one step, so that a duration of 0 does not divide by zero and still moves the
    // finger to its end. Dividing the duration by the steps keeps the total: 0.04 s rounds to 2
    // steps of 0.02 s each.
    int steps = std::max(1, int(std::lround(seconds / kFrame)));
    for (int i = 1; i <= steps; ++i) {
        m_host.tick(seconds / steps);
        double f = double(i) / steps;
        if (!(w = m_host.window())) return;
        w->injectTouch(1, TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    // `w` is valid here: the loop ran at least once and returned if the window was gone.
    w->injectTouch(1, TouchPhase::Ended, to);
}

void UiDriver::drag(Point from, Point to, double seconds) {
    ui::Window* w = m_host.window();
    if (!w) return;
    // About one move per frame: 0.05 s gives 3 steps, so a drag from x = 0 to x = 90 moves to 30,
    // 60 and 90. The last fraction is exactly 1, so the finger is at `to` before it lifts.
    int steps = std::max(1, int(std::lround(seconds / kFrame)));
    w->injectTouch(1, TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        m_host.tick(seconds / steps);
        double f = double(i) / steps;
        if (!(w = m_host.window())) return;
        w->injectTouch(1, TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    w->injectTouch(1, TouchPhase::Ended, to);
}

// Angle and radius change evenly from their start to their end values, and both fingers are
// computed from the same pair, so they stay opposite each other and their midpoint stays at `c`.
void UiDriver::twoFingers(Point c, double a0, double a1, double r0, double r1) {
    ui::Window* w = m_host.window();
    if (!w) return;
    auto at = [&](double f, int sign) {
        double a = a0 + (a1 - a0) * f, r = r0 + (r1 - r0) * f;
        return Point{c.x + sign * r * std::cos(a), c.y + sign * r * std::sin(a)};
    };
    // Both fingers go in one call at each stage, so the app gets them together and not as one
    // finger followed by another.
    w->injectTouches({{1, TouchPhase::Began, at(0, 1)}, {2, TouchPhase::Began, at(0, -1)}});
    int steps = std::max(1, int(std::lround(kTwoFingerDuration / kFrame)));
    for (int i = 1; i <= steps; ++i) {
        m_host.tick(kTwoFingerDuration / steps);
        double f = double(i) / steps;
        if (!(w = m_host.window())) return;
        w->injectTouches({{1, TouchPhase::Moved, at(f, 1)}, {2, TouchPhase::Moved, at(f, -1)}});
    }
    w->injectTouches({{1, TouchPhase::Ended, at(1, 1)}, {2, TouchPhase::Ended, at(1, -1)}});
}

// The angle stays 0, so the fingers lie on a horizontal line. Around (100, 100) with scale 2 they
// start at x = 150 and x = 50 and end at x = 200 and x = 0.
void UiDriver::pinch(Point center, double scale) {
    twoFingers(center, 0, 0, kTwoFingerRadius, kTwoFingerRadius * scale);
}

// The radius stays the same. Around (100, 100), a turn of pi/2 takes the first finger from (150,
// 100) to (100, 150) and the second from (50, 100) to (100, 50).
void UiDriver::rotate(Point center, double radians) {
    twoFingers(center, 0, radians, kTwoFingerRadius, kTwoFingerRadius);
}

// Empty text succeeds even when nothing has the keyboard. A false result may come midway, with the
// earlier characters already typed.
bool UiDriver::type(const std::string& text) {
    // One character at a time, as a keyboard sends them.
    std::size_t i = 0;
    while (i < text.size()) {
        // Asked again for each character, because the one before may have moved the focus or ended
        // the editing.
        ui::Responder* r = ui::Responder::currentFirstResponder();
        if (!r) return false;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\b') {
            r->deleteBackward();
            ++i;
            continue;
        }
        // The lead byte of a UTF-8 sequence tells its length: 0xC3 (as in "é") gives 2, 0xE2 (as
        // in "€") gives 3. A byte that cannot lead a sequence goes alone, so the loop always moves
        // on.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is sent with the bytes it has, and `i` never
        // passes the end.
        len = std::min(len, text.size() - i);
        r->insertText(text.substr(i, len));
        i += len;
    }
    return true;
}

std::optional<Point> UiDriver::waitForLabel(const std::string& text) {
    for (double waited = 0;; waited += kLabelStep) {
        if (ui::Window* w = m_host.window()) {
            if (auto v = ViewInspector::findVisible(*w, text)) {
                graphics::Rect r = ViewInspector::visibleRect(*v);
                return Point{r.midX(), r.midY()};
            }
        }
        // Steps of 0.1 do not add up exactly in binary, and the 1e-9 keeps a sum just under the
        // limit from costing another step. A limit of 5 s makes 50 waits and 51 looks. A host that
        // has stopped running ends the wait at once, since nothing new would appear.
        if (waited + 1e-9 >= kLabelTimeout || !m_host.isRunning()) return std::nullopt;
        m_host.advance(kLabelStep);
    }
}

} // namespace platform::host
