/*
 * Picks out of an event's touches those that belong to a view's subtree or are still linked to a
 * given recogniser.
 */
#include "platform/ui/Event.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

std::set<Touch*> Event::touchesForView(const View* view) const {
    std::set<Touch*> out;
    for (auto* t : m_all)
        if (t->view() && (t->view() == view || t->view()->isDescendantOf(view))) out.insert(t);
    return out;
}

std::set<Touch*> Event::touchesForGestureRecognizer(const GestureRecognizer* g) const {
    std::set<Touch*> out;
    // Goes by the touch's own recogniser list, so a recogniser that ignored a touch no longer gets
    // it here.
    for (auto* t : m_all) {
        const auto& rs = t->gestureRecognizers();
        if (std::any_of(rs.begin(), rs.end(), [g](const auto& r) { return r.get() == g; })) out.insert(t);
    }
    return out;
}

} // namespace platform::ui
