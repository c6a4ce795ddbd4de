#include "platform/host/DesktopInput.h"

#include "platform/host/ViewInspector.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::host {

using graphics::Point;

namespace {

// Fingers of the synthetic gestures: apart from the mouse's (1, 2) and the touch devices'.
constexpr int kTapFinger = 900'001;
constexpr int kPinchFingerA = 900'002;
constexpr int kPinchFingerB = 900'003;
// Half the distance between the two fingers of a wheel pinch at its start.
constexpr double kPinchSpread = 60;

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "btnBackPressed", "backAction", "btnClose", "crossButton", "pickerCancel": a verb among
// `verbs` with the usual decorations of an action's name around it.
bool namesAction(const std::string& identifier, std::initializer_list<const char*> verbs) {
    std::string id = lower(identifier);
    for (const char* prefix : {"section", "picker", "btn"})
        if (id.rfind(prefix, 0) == 0) id = id.substr(std::char_traits<char>::length(prefix));
    if (id.rfind("btn", 0) == 0) id = id.substr(3);
    // "crossBtnPressed": the decorations may follow one another.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* suffix : {"pressed", "action", "button", "btn"}) {
            const std::size_t n = std::char_traits<char>::length(suffix);
            if (id.size() > n && id.compare(id.size() - n, n, suffix) == 0) {
                id.resize(id.size() - n);
                stripped = true;
                break;
            }
        }
    }
    return std::any_of(verbs.begin(), verbs.end(), [&](const char* v) { return id == v; });
}

ui::ViewControllerPtr topController(ui::Window& window) {
    ui::ViewControllerPtr top = window.rootViewController();
    while (top) {
        if (auto presented = top->presentedViewController()) {
            top = presented;
            continue;
        }
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(top)) {
            auto visible = nav->topViewController();
            if (visible && visible != top) {
                top = visible;
                continue;
            }
        }
        break;
    }
    return top;
}

bool usable(const ui::View& v) {
    if (!v.userInteractionEnabled || !ViewInspector::isVisible(v)) return false;
    if (const auto* control = dynamic_cast<const ui::Control*>(&v)) return control->isEnabled();
    return true;
}

// The front-most usable view under `root` whose identifier names one of `verbs` (later
// siblings and children are in front).
ui::ViewPtr findAction(const ui::ViewPtr& root, std::initializer_list<const char*> verbs) {
    if (!root || root->isHidden()) return nullptr;
    const auto& children = root->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto found = findAction(*it, verbs)) return found;
    if (!root->accessibilityIdentifier.empty() && namesAction(root->accessibilityIdentifier, verbs) &&
        usable(*root))
        return root;
    return nullptr;
}

// The same on a screen: its own view, then the bar of the navigation stack it is on (where a
// screen puts its Close as a bar item).
ui::ViewPtr findOnScreen(ui::ViewController& screen, std::initializer_list<const char*> verbs) {
    if (auto found = findAction(screen.viewIfLoaded(), verbs)) return found;
    for (auto* parent = screen.parentViewController(); parent; parent = parent->parentViewController())
        if (auto* nav = dynamic_cast<ui::NavigationController*>(parent))
            return nav->isNavigationBarHidden() ? nullptr : findAction(nav->navigationBar(), verbs);
    return nullptr;
}

// An alert's one button, when it has exactly one that can be pressed.
ui::ViewPtr onlyButton(const ui::AlertController& alert) {
    if (alert.actions().size() != 1) return nullptr;
    auto button = alert.buttonForAction(alert.actions().front().get());
    return button && usable(*button) ? button : nullptr;
}

bool isInside(const ui::View* view, const ui::View* ancestor) {
    if (!ancestor) return false;
    for (; view; view = view->superview())
        if (view == ancestor) return true;
    return false;
}

// The view of the screen `view` belongs to (the nearest controller's view at or above it);
// nullptr for a view of no screen.
const ui::View* screenViewOf(const ui::View* view) {
    for (; view; view = view->superview())
        if (view->viewController()) return view;
    return nullptr;
}

// A wheel turn as a scroll view under the pointer takes it: the scroll view at or above
// `view` that can move along the turn, and the turn in its content's directions (x to the
// right, y down). A strip that scrolls only sideways takes the plain wheel as a sideways turn
// (towards the user: to the right), as desktop toolkits do.
struct WheelTarget {
    ui::ScrollView* scrollView = nullptr;
    Point move;
};

WheelTarget wheelTargetFor(ui::View* view, double dx, double dy) {
    for (; view; view = view->superview()) {
        auto* sv = dynamic_cast<ui::ScrollView*>(view);
        if (!sv || !sv->scrollEnabled || !sv->userInteractionEnabled) continue;
        const Point lo = sv->minimumContentOffset(), hi = sv->maximumContentOffset();
        const Point at = sv->contentOffset();
        const bool scrollsX = hi.x > lo.x + 0.5, scrollsY = hi.y > lo.y + 0.5;
        Point move{dx, -dy};
        if (scrollsX && !scrollsY && dx == 0) move = {-dy, 0};
        const bool canX =
            scrollsX && ((move.x > 0 && at.x < hi.x - 0.5) || (move.x < 0 && at.x > lo.x + 0.5));
        const bool canY =
            scrollsY && ((move.y > 0 && at.y < hi.y - 0.5) || (move.y < 0 && at.y > lo.y + 0.5));
        if (canX || canY) return {sv, move};
    }
    return {};
}

} // namespace

ui::ViewPtr DesktopInput::backControl(ui::Window& window) {
    auto top = topController(window);
    if (!top) return nullptr;
    if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(top)) {
        for (const auto& action : alert->actions())
            if (action->style() == ui::AlertActionStyle::Cancel)
                if (auto button = alert->buttonForAction(action.get()); button && usable(*button))
                    return button;
        // Some alerts give their way out the plain style ("Discard edits": a plain "Cancel"
        // beside a destructive "Discard"): a plain button that says Cancel is still the way out.
        for (const auto& action : alert->actions())
            if (action->style() == ui::AlertActionStyle::Default && action->title() == "Cancel")
                if (auto button = alert->buttonForAction(action.get()); button && usable(*button))
                    return button;
        return onlyButton(*alert);
    }
    if (auto back = findOnScreen(*top, {"back"})) return back;
    return findOnScreen(*top, {"close", "cross", "cancel", "dismiss"});
}

ui::ViewPtr DesktopInput::defaultAlertButton(ui::Window& window) {
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(topController(window));
    if (!alert) return nullptr;
    if (alert->preferredAction)
        if (auto button = alert->buttonForAction(alert->preferredAction.get()); button && usable(*button))
            return button;
    return onlyButton(*alert);
}

ui::ViewControllerPtr DesktopInput::topScreen(ui::Window& window) {
    return topController(window);
}

ui::ViewPtr DesktopInput::actionControl(ui::Window& window, std::initializer_list<const char*> verbs) {
    auto top = topController(window);
    return top ? findOnScreen(*top, verbs) : nullptr;
}

ui::ViewPtr DesktopInput::undoControl(ui::Window& window, bool redo) {
    auto top = topController(window);
    if (!top || std::dynamic_pointer_cast<ui::AlertController>(top)) return nullptr;
    return findAction(top->viewIfLoaded(), {redo ? "redo" : "undo"});
}

bool DesktopInput::tap(ui::Window& window, const ui::View& control) {
    const graphics::Rect r = ViewInspector::visibleRect(control);
    const Point p{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    auto hit = window.hitTest(window.convertPointFrom(p, nullptr), nullptr);
    if (hit && isInside(hit.get(), &control)) {
        window.injectTouch(kTapFinger, ui::TouchPhase::Began, p);
        window.injectTouch(kTapFinger, ui::TouchPhase::Ended, p);
        return true;
    }
    // Covered by a transparent view of its own screen: the control's action as its tap sends
    // it. Only for a control of the top screen under a view of that screen: a control that
    // another screen covers (one presented or laid over it, or a container's overlay) is out
    // of the user's reach.
    auto top = topController(window);
    auto* c = const_cast<ui::Control*>(dynamic_cast<const ui::Control*>(&control));
    const ui::View* covering = hit ? screenViewOf(hit.get()) : nullptr;
    if (!c || !top || !isInside(covering, top->viewIfLoaded().get()) || !isInside(&control, covering))
        return false;
    c->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    return true;
}

bool DesktopInput::wheel(ui::Window& window, Point pointer, double dx, double dy,
                         KeyModifiers modifiers) const {
    if (dx == 0 && dy == 0) return false;
    if (modifiers.ctrl) {
        // A pinch about the pointer: fingers apart to zoom in (wheel away from the user).
        const double f = std::pow(kPinchStep, dy != 0 ? dy : dx);
        auto at = [&](double spread, int side) { return Point{pointer.x + side * spread, pointer.y}; };
        window.injectTouches({{kPinchFingerA, ui::TouchPhase::Began, at(kPinchSpread, -1)},
                              {kPinchFingerB, ui::TouchPhase::Began, at(kPinchSpread, 1)}});
        for (int step = 1; step <= 4; ++step) {
            const double spread = kPinchSpread * (1 + (f - 1) * step / 4.0);
            window.injectTouches({{kPinchFingerA, ui::TouchPhase::Moved, at(spread, -1)},
                                  {kPinchFingerB, ui::TouchPhase::Moved, at(spread, 1)}});
        }
        window.injectTouches({{kPinchFingerA, ui::TouchPhase::Ended, at(kPinchSpread * f, -1)},
                              {kPinchFingerB, ui::TouchPhase::Ended, at(kPinchSpread * f, 1)}});
        return true;
    }
    // Shift turns the wheel sideways: towards the user is to the right.
    if (modifiers.shift) {
        dx -= dy;
        dy = 0;
    }
    auto hit = window.hitTest(window.convertPointFrom(pointer, nullptr), nullptr);
    const WheelTarget target = wheelTargetFor(hit.get(), dx, dy);
    ui::ScrollView* sv = target.scrollView;
    if (!sv) return false;
    Point offset = sv->contentOffset();
    if (sv->pagingEnabled) {
        const graphics::Size page = sv->bounds().size;
        const auto pages = [](double move) { return move > 0 ? 1.0 : move < 0 ? -1.0 : 0.0; };
        offset.x = (std::round(offset.x / std::max(1.0, page.width)) + pages(target.move.x)) * page.width;
        offset.y = (std::round(offset.y / std::max(1.0, page.height)) + pages(target.move.y)) * page.height;
        sv->setContentOffset(sv->clampedOffset(offset), true);
        return true;
    }
    offset.x += target.move.x * kWheelStep;
    offset.y += target.move.y * kWheelStep;
    sv->setContentOffset(sv->clampedOffset(offset));
    return true;
}

bool DesktopInput::key(ui::Window& window, DesktopKey key, KeyModifiers modifiers) const {
    if (key == DesktopKey::Escape && !modifiers.ctrl) {
        if (auto control = backControl(window)) return tap(window, *control);
        // A notice without buttons (one that goes by itself after a while) goes at once.
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(topController(window));
        if (!alert || !alert->actions().empty() || alert->isBeingDismissed()) return false;
        auto* presenter = alert->presentingViewController();
        if (!presenter || presenter->presentedViewController() != alert) return false;
        presenter->dismissViewController(true);
        return true;
    }
    // Return answers an alert (even one whose text field has the keyboard); elsewhere it is typed.
    if (key == DesktopKey::Return && !modifiers.ctrl) {
        auto button = defaultAlertButton(window);
        return button && tap(window, *button);
    }
    // Editing keys belong to the field being edited.
    auto* responder = ui::Responder::currentFirstResponder();
    auto* editing = dynamic_cast<ui::TextEditing*>(responder);
    if (editing && editing->isEditing()) {
        auto move = [&](ui::CaretMotion motion) {
            editing->moveCaret(motion, modifiers.shift);
            return true;
        };
        switch (key) {
        case DesktopKey::Left:
            return move(ui::CaretMotion::Left);
        case DesktopKey::Right:
            return move(ui::CaretMotion::Right);
        case DesktopKey::Up:
            return move(ui::CaretMotion::Up);
        case DesktopKey::Down:
            return move(ui::CaretMotion::Down);
        case DesktopKey::Home:
            return move(modifiers.ctrl ? ui::CaretMotion::Start : ui::CaretMotion::LineStart);
        case DesktopKey::End:
            return move(modifiers.ctrl ? ui::CaretMotion::End : ui::CaretMotion::LineEnd);
        case DesktopKey::Delete:
            editing->deleteForward();
            return true;
        default:
            break;
        }
        if (modifiers.ctrl) {
            auto* field = dynamic_cast<ui::TextField*>(responder);
            const bool secret = field && field->secureTextEntry;
            const std::string selected = editing->selectedText();
            switch (key) {
            case DesktopKey::A:
                editing->selectAll();
                return true;
            case DesktopKey::V:
                if (readClipboard)
                    if (auto pasted = readClipboard(); pasted && !pasted->empty())
                        responder->insertText(*pasted);
                return true;
            case DesktopKey::C:
                // A password never leaves its field.
                if (writeClipboard && !selected.empty() && !secret) writeClipboard(selected);
                return true;
            case DesktopKey::X:
                if (selected.empty() || secret) return true;
                if (writeClipboard) writeClipboard(selected);
                responder->deleteBackward(); // deletes the selection, as the delegate allows
                return true;
            default:
                break;
            }
        }
    }
    if (!modifiers.ctrl) return false;
    if (key == DesktopKey::Q) {
        if (quit) quit();
        return static_cast<bool>(quit);
    }
    if (key == DesktopKey::Z || key == DesktopKey::Y) {
        const bool redo = key == DesktopKey::Y || modifiers.shift;
        if (auto control = undoControl(window, redo)) return tap(window, *control);
    }
    return false;
}

} // namespace platform::host
