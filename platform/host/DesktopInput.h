#pragma once
// What a desktop user's wheel and keys mean to the app, given as the events the phone's
// gestures and controls produce, so that every screen understands them without code of its
// own:
// - the wheel (and a touchpad's two-finger scroll) scrolls the scroll view under the pointer
//   that can move that way (a paging one a page at a time); Shift + wheel, and the plain wheel
//   over a strip that only scrolls sideways, scroll sideways; Ctrl + wheel is a two-finger
//   pinch about the pointer, which zooms whatever zooms there;
// - Esc taps the top screen's back or close control; on an alert, its cancel button (or its only
//   button); Return on an alert taps its preferred button (or its only one);
// - Ctrl+Z / Ctrl+Shift+Z (and Ctrl+Y) tap the top screen's Undo / Redo control where it has
//   one, visible and enabled;
// - Ctrl+Q quits as closing the window does;
// - in a text field or view that is being edited: the arrows, Home / End (Ctrl: the whole
//   text's ends) move the caret, with Shift extending the selection; Delete deletes forward;
//   Ctrl+A selects all; Ctrl+C / Ctrl+X copy / cut the selection; Ctrl+V pastes the
//   clipboard's text over it.
// Controls are found by the action names they carry as accessibility identifiers.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace platform::host {

enum class DesktopKey {
    Escape,
    Return,
    Z,
    Y,
    Q,
    A,
    C,
    X,
    V,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Delete,
    Other
};

struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
};

class DesktopInput {
public:
    // Points one wheel step scrolls.
    static constexpr double kWheelStep = 48;
    // Scale factor of one Ctrl + wheel step.
    static constexpr double kPinchStep = 1.25;

    // The desktop's clipboard text (empty function: none).
    std::function<std::optional<std::string>()> readClipboard;
    std::function<void(const std::string&)> writeClipboard;
    // Quits as closing the window does.
    std::function<void()> quit;

    // `dx`, `dy` in wheel steps as the window system gives them: positive x to the right
    // (showing what lies to the right), positive y away from the user (showing what lies
    // above). True when something answered.
    bool wheel(ui::Window& window, graphics::Point pointer, double dx, double dy,
               KeyModifiers modifiers) const;
    // True when the key meant something here (the key is then not typed).
    bool key(ui::Window& window, DesktopKey key, KeyModifiers modifiers) const;

    // The top screen's back or close control, or an alert's cancel (or only) button; nullptr
    // when none.
    static ui::ViewPtr backControl(ui::Window& window);
    // An alert's preferred (or only) button when an alert is in front; nullptr otherwise.
    static ui::ViewPtr defaultAlertButton(ui::Window& window);
    // The screen in front: the controller presented last, or the top of a navigation stack.
    static ui::ViewControllerPtr topScreen(ui::Window& window);
    // The front-most visible, enabled control of the top screen whose action name carries one
    // of `verbs` ("btnDonePressed" for "done"); nullptr when none.
    static ui::ViewPtr actionControl(ui::Window& window, std::initializer_list<const char*> verbs);
    // The top screen's Undo or Redo control when visible and enabled; nullptr otherwise.
    static ui::ViewPtr undoControl(ui::Window& window, bool redo);
    // A tap on `control` as a finger gives it (at its visible centre). Under a view of its own
    // screen a control of the top screen gets its action sent instead; false, sending nothing,
    // when another screen (or nothing that takes touches) lies over it.
    static bool tap(ui::Window& window, const ui::View& control);
};

} // namespace platform::host
