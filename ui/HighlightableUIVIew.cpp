/*
 * Turns touches into a press animation and a tap report. Touching down sets a flag, any move
 * clears it, and lifting starts the spring-back, whose completion reads the flag before calling
 * the delegate.
 */
#include "ui/HighlightableUIVIew.h"

namespace tintora {

using namespace platform::ui;

void HighlightableUIVIew::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    View::touchesBegan(touches, event);
    shouldTriggerDelegate = true;
    press(shared_from_this());
}

void HighlightableUIVIew::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    View::touchesMoved(touches, event);
    // Any movement, however small, makes this a drag rather than a tap.
    shouldTriggerDelegate = false;
}

void HighlightableUIVIew::touchesEnded(const std::set<Touch*>& touches, const Event* event) {
    View::touchesEnded(touches, event);
    // Weak, so that the waiting callback does not itself keep the view alive.
    std::weak_ptr<View> weak = weak_from_this();
    release(shared_from_this(), [weak] {
        auto self = std::static_pointer_cast<HighlightableUIVIew>(weak.lock());
        if (!self || !self->shouldTriggerDelegate) return;
        // Cleared before the delegate is called, so one press cannot be reported twice.
        self->shouldTriggerDelegate = false;
        if (auto d = self->delegate.lock()) d->highlightableViewDidTap(*self);
    });
}

void HighlightableUIVIew::touchesCancelled(const std::set<Touch*>& touches, const Event* event) {
    View::touchesCancelled(touches, event);
    // Passes no completion, so a cancelled touch springs back without reporting a tap.
    release(shared_from_this());
}

} // namespace tintora
