/*
 * Uses the direct children only to decide whether the container takes part in a touch; the base
 * hitTest then chooses the receiving view. With no match, the null result lets the search go on
 * behind the container.
 */
#include "ui/TouchIgnorableView.h"

#include "platform/foundation/Log.h"

namespace tintora {

using namespace platform::ui;

ViewPtr TouchIgnorableView::hitTest(Point p, const Event* event) {
    const auto& children = subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const ViewPtr& child = *it;
        const Point inChild = child->convertPointFrom(p, this);
        // Bounds are in the child's own coordinates, so the point has to be converted before this
        // test.
        if (child->bounds().contains(inChild) && child->userInteractionEnabled && !child->isHidden()) {
            ViewPtr hit = View::hitTest(p, event);
            platform::foundation::log::debug("TouchIgnorableView: touch goes to " +
                                             (hit ? hit->className() : std::string("nothing")));
            return hit;
        }
    }
    platform::foundation::log::debug("TouchIgnorableView: touch passes through");
    return nullptr;
}

} // namespace tintora
