/*
 * Registers a recogniser with the base class first, then files it by its dynamic type into one of
 * three slots; a recogniser of another kind is registered but not remembered.
 */
#include "ui/ImageContainerView.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"

namespace tintora {

using namespace platform::ui;

void ImageContainerView::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    View::addGestureRecognizer(g);
    if (std::dynamic_pointer_cast<PanGestureRecognizer>(g))
        panGesture = g;
    else if (std::dynamic_pointer_cast<PinchGestureRecognizer>(g))
        pinchGesture = g;
    else if (std::dynamic_pointer_cast<RotationGestureRecognizer>(g))
        rotationGesture = g;
}

} // namespace tintora
