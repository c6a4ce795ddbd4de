/*
 * Turns raw touches into control events and calls the targets registered for them. A control
 * follows one touch at a time, from touchesBegan until it ends or is cancelled, and ignores others
 * meanwhile. The tracking hooks let a subclass react to the drag, while m_touchInside remembers
 * the last position to detect crossings of the edge. While InteractionProbe is active, events are
 * only noted and no target runs.
 */
#include "platform/ui/Control.h"

#include "platform/ui/InteractionProbe.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

// Each call gets a new token, so the same action added twice runs twice and is removed separately.
int Control::addTarget(Action action, unsigned events) {
    int token = m_nextToken++;
    m_targets.push_back({token, events, std::move(action)});
    return token;
}

void Control::removeTarget(int token, unsigned events) {
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (it->token == token) {
            // Clears only the given events; a target registered for touch down and touch up inside
            // keeps the second when the first is removed. The entry goes once no events remain.
            it->events &= ~events;
            if (it->events == 0) {
                it = m_targets.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Control::removeAllTargets() {
    m_targets.clear();
}

unsigned Control::allControlEvents() const {
    unsigned e = 0;
    for (auto& t : m_targets)
        e |= t.events;
    return e;
}

void Control::sendActionsForControlEvents(unsigned events) {
    if (InteractionProbe::active()) {
        if (allControlEvents() & events) InteractionProbe::noteControlEvent(this);
        return;
    }
    // Copy first: an action may add or remove targets, or release this control.
    auto targets = m_targets;
    auto keep = weak_from_this().lock();
    // Because the copy is walked, a target removed by an earlier action still runs in this round.
    for (auto& t : targets)
        if (t.events & events) t.action(*this);
}

void Control::setEnabled(bool e) {
    if (m_enabled == e) return;
    m_enabled = e;
    // The base cancelTracking forgets the touch, so its later moves and end are ignored. No
    // ControlEventTouchCancel is sent on this path.
    if (!e && m_tracking) cancelTracking(nullptr);
    stateDidChange();
}

void Control::setSelected(bool s) {
    if (m_selected == s) return;
    m_selected = s;
    stateDidChange();
}

void Control::setHighlighted(bool h) {
    if (m_highlighted == h) return;
    m_highlighted = h;
    stateDidChange();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (m_highlighted) s |= ControlStateHighlighted;
    if (!m_enabled) s |= ControlStateDisabled;
    if (m_selected) s |= ControlStateSelected;
    return s;
}

bool Control::beginTracking(Touch*, const Event*) {
    return true;
}
bool Control::continueTracking(Touch*, const Event*) {
    return true;
}
void Control::endTracking(Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {
    m_tracking = false;
    m_trackedTouch = nullptr;
    setHighlighted(false);
}

bool Control::touchIsInside(Touch* touch) const {
    Point p = touch->locationInView(this);
    // Negative insets enlarge the bounds by the margin on each side, so a finger may slide
    // slightly off and still count as inside.
    return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(p);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer* g) {
    auto* tap = dynamic_cast<TapGestureRecognizer*>(g);
    // Keeps an ancestor's single-finger single tap from beginning on an enabled control.
    // Recognizers attached to the control itself, and those needing more taps or fingers, go to
    // the View rule.
    if (tap && m_enabled && userInteractionEnabled && tap->numberOfTapsRequired == 1 &&
        tap->numberOfTouchesRequired == 1 && g->view() && g->view() != this && isDescendantOf(g->view()))
        return false;
    return View::gestureRecognizerShouldBegin(g);
}

void Control::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    if (!m_enabled || m_trackedTouch || touches.empty()) return;
    // Holds the control alive to the end of the method, since a hook or action may release it.
    auto keep = weak_from_this().lock();
    Touch* t = *touches.begin();
    m_trackedTouch = t;
    m_touchInside = true;
    // A false answer only turns off the later continueTracking and endTracking calls; highlighting
    // and events go on as usual.
    m_tracking = beginTracking(t, event);
    setHighlighted(true);
    unsigned ev = ControlEventTouchDown;
    if (t->tapCount() > 1) ev |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(ev);
}

void Control::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    if (!m_trackedTouch || !touches.count(m_trackedTouch)) return;
    auto keep = weak_from_this().lock();
    Touch* t = m_trackedTouch;
    bool inside = touchIsInside(t);
    bool wasInside = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    if (m_tracking) m_tracking = continueTracking(t, event);
    unsigned ev = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge adds enter or exit to the drag event in one send, so a target registered
    // for both runs once.
    if (inside != wasInside) ev |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(ev);
}

void Control::touchesEnded(const std::set<Touch*>& touches, const Event* event) {
    if (!m_trackedTouch || !touches.count(m_trackedTouch)) return;
    auto keep = weak_from_this().lock();
    Touch* t = m_trackedTouch;
    bool inside = touchIsInside(t);
    m_touchInside = inside;
    if (InteractionProbe::active()) {
        // What the control would do on lift (toggle, take the keyboard, move) is withheld.
        if (m_tracking && inside) InteractionProbe::noteControlTracked(this);
    } else if (m_tracking) {
        endTracking(t, event);
    }
    // The touch is let go before the actions run, so they find the control no longer tracking or
    // highlighted.
    m_tracking = false;
    m_trackedTouch = nullptr;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? (ControlEventTouchUpInside | ControlEventPrimaryActionTriggered)
                                       : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::set<Touch*>& touches, const Event* event) {
    if (!m_trackedTouch || !touches.count(m_trackedTouch)) return;
    auto keep = weak_from_this().lock();
    cancelTracking(event);
    // Reset here as well, so the outcome does not depend on what a subclass's cancelTracking
    // clears.
    m_trackedTouch = nullptr;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace platform::ui
