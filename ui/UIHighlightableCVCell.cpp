/*
 * Passes each touch event to the base cell first, then shrinks the cell on touch down and restores
 * it on end or cancel. A move clears shouldTriggerDelegate but leaves the cell pressed.
 */
#include "ui/UIHighlightableCVCell.h"

namespace tintora {

using namespace platform::ui;

void UIHighlightableCVCell::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    CollectionViewCell::touchesBegan(touches, event);
    shouldTriggerDelegate = true;
    // shared_from_this requires the cell to be owned by a shared_ptr.
    press(shared_from_this());
}

void UIHighlightableCVCell::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    CollectionViewCell::touchesMoved(touches, event);
    shouldTriggerDelegate = false;
}

void UIHighlightableCVCell::touchesEnded(const std::set<Touch*>& touches, const Event* event) {
    CollectionViewCell::touchesEnded(touches, event);
    release(shared_from_this());
    // Cleared after release, so during that call the flag still tells whether the finger moved.
    shouldTriggerDelegate = false;
}

void UIHighlightableCVCell::touchesCancelled(const std::set<Touch*>& touches, const Event* event) {
    CollectionViewCell::touchesCancelled(touches, event);
    release(shared_from_this());
}

} // namespace tintora
