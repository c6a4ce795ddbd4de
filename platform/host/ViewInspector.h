#pragma once
// Finding views the way a person looking at the screen would: by the text they show or
// the accessibility name they carry, among the views actually visible. Also the view
// tree as JSON for scripts and failure reports.
//
// Visible: in a window, neither it nor an ancestor hidden or at alpha 0.01 or below, and
// some part of it inside the window bounds and inside every ancestor that clips.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

namespace platform::host {

class ViewInspector {
public:
    static constexpr double kMinVisibleAlpha = 0.01;

    // The part of `view` that can be seen, in window coordinates; null when none.
    static graphics::Rect visibleRect(const ui::View& view);
    static bool isVisible(const ui::View& view) { return !visibleRect(view).isNull(); }

    // Whether the view shows `text` (displayedText) or carries it as accessibility label
    // or identifier.
    static bool matches(const ui::View& view, const std::string& text);

    // The front-most visible view matching `text` (later siblings and children are in
    // front), or nullptr.
    static ui::ViewPtr findVisible(ui::Window& window, const std::string& text);
    // The front-most view matching `text` that is shown (not hidden, not transparent) but
    // may lie scrolled out of sight, or nullptr.
    static ui::ViewPtr findShown(ui::Window& window, const std::string& text);
    // The texts of every visible view (for "not found" messages).
    static std::vector<std::string> visibleTexts(ui::Window& window);

    // The window's tree as indented JSON text ending in a newline: class, frame in window
    // coordinates, text, accessibility identifier and label, hidden, alpha, visible, children.
    static std::string dumpTree(ui::Window& window);
};

} // namespace platform::host
