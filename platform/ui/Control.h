#pragma once
// The base of buttons, sliders, switches and text fields: enabled / selected / highlighted
// state and target-action events. A touch is tracked from touch-down to lift; it counts as
// inside while it stays within the bounds grown by `kTrackingMargin` on every side, as the
// platform does, so a finger that slips a little off a button still taps it.

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform::ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventPrimaryActionTriggered = 1u << 13,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using View::View;
    using Action = std::function<void(Control& sender)>;
    std::string className() const override { return "UIControl"; }

    // Returns a token for `removeTarget`.
    int addTarget(Action action, unsigned events);
    // Removes the action with this token for these events (all of its events by default).
    void removeTarget(int token, unsigned events = ControlEventAllEvents);
    void removeAllTargets();
    // The events some action listens to.
    unsigned allControlEvents() const;
    // Calls the actions of these events in the order they were added.
    virtual void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h);
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    static constexpr double kTrackingMargin = 70;

    // Tracking hooks for subclasses; return false from begin/continue to stop tracking.
    virtual bool beginTracking(Touch* touch, const Event* event);
    virtual bool continueTracking(Touch* touch, const Event* event);
    virtual void endTracking(Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    void touchesBegan(const std::set<Touch*>& touches, const Event* event) override;
    void touchesMoved(const std::set<Touch*>& touches, const Event* event) override;
    void touchesEnded(const std::set<Touch*>& touches, const Event* event) override;
    void touchesCancelled(const std::set<Touch*>& touches, const Event* event) override;
    // A touch this control tracks is its own: an ancestor's single-finger, single-tap
    // recogniser fails for it (so a button inside a tappable canvas still answers). Pans,
    // pinches, multi-taps and the control's own recognisers are not affected.
    bool gestureRecognizerShouldBegin(GestureRecognizer* g) override;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool touchIsInside(Touch* touch) const;

private:
    struct Target {
        int token;
        unsigned events;
        Action action;
    };
    std::vector<Target> m_targets;
    int m_nextToken = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    Touch* m_trackedTouch = nullptr;
};

} // namespace platform::ui
