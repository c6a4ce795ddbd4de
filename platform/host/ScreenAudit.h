#pragma once
// An audit of what the key window shows, as a person with a finger and eyes would meet it:
//
// - Reachable: every visible, enabled control (button, slider, switch, text input, cell,
//   a view with its own tap recogniser) is what hit-testing finds at its centre, or
//   something inside it. An enabled control of the front screen that an opaque view of it
//   covers whole, or that lies wholly outside the window while its container shows (and no
//   scroll view holds it), is unreachable too.
// - Answers: a tap at that centre, sent through the real event path with its effects
//   withheld (ui::InteractionProbe), sends one of the control's actions, begins one of its
//   gestures or selects the cell.
// - Text fits: every label's text fits its frame in the lines it may use, and no ancestor
//   clips it.
// - No stray overlap: no two texts or controls of different branches overlap.
// - Nothing shows through: a text or control of a screen below the front screen changes
//   no pixel of the rendered screen readably.
// - Contrast: text and icons at least kMinContrast against the pixels behind them.
//
// The front screen begins at the last view painted that hides half the window or more (a
// colour, a blur, a picture); what is painted after it belongs to it, what before is
// "below". Backdrop controls the size of the screen (tap outside to close) and views partly
// scrolled out of sight are not held to the rules for controls and text.
// Findings are plain data; which of them a caller accepts is the caller's business.

#include "platform/host/Host.h"

#include <string>
#include <vector>

namespace platform::host {

struct AuditFinding {
    std::string screen;
    std::string path; // identifiers (or class names) from the screen's root to the view
    std::string rule; // "Reachable", "Answers", "Text fits", "No stray overlap", ...
    std::string value;
    // "screen · path · rule · value"
    std::string line() const;
};

class ScreenAudit {
public:
    static constexpr double kMinContrast = 3.0;
    // A view below the front screen shows through when hiding it changes the screen with
    // sharp edges (readable, not blurred away) over at least kShowThroughPixels device pixels.
    static constexpr double kShowThroughContrast = 1.25;
    static constexpr int kShowThroughPixels = 20;
    // Overlaps of less than this in either direction are touching edges, not overlaps.
    static constexpr double kOverlapSlack = 2.0;
    // How far a text may run over its frame before it counts as not fitting.
    static constexpr double kTextSlack = 1.0;
    // How much of a line's height (its empty leading and descent) may be clipped unseen.
    static constexpr double kClipSlack = 2.5;

    // Audits the key window of `host` as `screen`; the screen is left as it was (probe
    // taps move the clock on by about half a second each). What shows (text, overlaps,
    // contrast) is judged before the first probe tap, so a screen that changes by itself
    // meanwhile is judged as it was asked for.
    static std::vector<AuditFinding> run(Host& host, const std::string& screen);

    // A control of the front screen as the audit sees it, where a finger reaches it.
    struct Control {
        ui::ViewPtr view;
        std::string path;   // as in a finding
        graphics::Point at; // the point a tap lands on it, in window points
    };
    // The visible, enabled controls of the front screen that a tap at their centre reaches
    // (a control holding others is left to those), in paint order. Nothing is tapped.
    static std::vector<Control> frontControls(Host& host);
};

} // namespace platform::host
