/*
 * Makes the scroll view the delegate of its own pan recognizer, so that it decides which gestures
 * may run beside that pan.
 */
#include "collage/CustomScrollView.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"

namespace tintora {

using namespace platform::ui;

void CustomScrollView::didCreate() {
    ScrollView::didCreate();
    if (auto pan = panGestureRecognizer())
        pan->delegate = std::dynamic_pointer_cast<GestureRecognizerDelegate>(shared_from_this());
}

bool CustomScrollView::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    GestureRecognizer* g, GestureRecognizer* other) {
    auto pan = panGestureRecognizer();
    if (g != pan.get()) return true;
    if (other == pan.get()) return false;
    auto pinch = pinchGestureRecognizer();
    // The null test keeps a missing pinch from matching a null `other`. Turning the pan off and on
    // drops a drag in progress once the pinch has changed the scale.
    if (other == pinch.get() && pinch && pinch->scale() != 1) {
        pan->setEnabled(false);
        pan->setEnabled(true);
    }
    return true;
}

} // namespace tintora
