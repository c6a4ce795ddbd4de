// The engine's view transitions: a snapshot of the old content animated against the new.

#include "platform/ui/AnimationEngine.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationTransaction.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using foundation::RunLoop;
using graphics::Color;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

// ---------------------------------------------------------------- transitions

void AnimationEngine::transition(const ViewPtr& view, double duration, unsigned options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    // Without animation the changes are still made, even for a null view, and run delivers the
    // completion later from the run loop, not inside this call.
    if (!view || duration <= 0 || !m_enabled || m_withoutAnimation > 0) {
        Spec s;
        run(s, animations, std::move(completion));
        return;
    }
    // A view has one transition at a time. The earlier one ends here, its completion called with
    // false, before the snapshot is taken.
    if (auto old = m_transitions.find(view.get()); old != m_transitions.end())
        finishGroup(old->second, false);
    double scale = view->window() ? view->window()->screenScale() : 2.0;
    // Must precede the animations, which replace the content this image has to show.
    graphics::ImagePtr before = ViewRenderer::snapshot(*view, scale);
    // Here the changes animate in a group of their own, without a completion; the caller's
    // completion belongs to the transition group below. In the other branch the new content is in
    // place at once.
    if (options & AnimationOptionAllowAnimatedContent) {
        Spec s;
        s.duration = duration;
        s.options = options;
        run(s, animations, {});
    } else {
        withoutAnimation(animations);
    }
    auto group = std::make_unique<Group>();
    Group* g = group.get();
    g->id = m_nextGroup++;
    g->spec.duration = duration;
    g->spec.options = options;
    g->start = RunLoop::main().now();
    g->completion = std::move(completion);
    g->ticket = AnimationTransaction::retainForCurrent();
    g->transitionView = view;
    g->before = before;
    if (!(options & AnimationOptionAllowUserInteraction)) {
        // finishGroup lowers the count for each view listed here, so the list entry and the
        // increment belong together.
        g->blocking.push_back(view.get());
        view->m_blockingAnimations++;
    }
    m_transitions[view.get()] = g->id;
    int id = g->id;
    // The timer holds the id, not the pointer: finishGroup ignores an id whose group is already
    // gone.
    g->endTimer = RunLoop::main().schedule(duration, [this, id] { finishGroup(id, true); });
    m_groups[id] = std::move(group);
    view->markDirty();
    ensureTicking();
}

// Progress is worked out for the moment of the call: 0.1 s into a 0.4 s transition is 0.25 before
// the curve is applied.
std::optional<AnimationEngine::TransitionState> AnimationEngine::transitionFor(const View* view) const {
    auto it = m_transitions.find(view);
    if (it == m_transitions.end()) return std::nullopt;
    auto g = m_groups.find(it->second);
    if (g == m_groups.end()) return std::nullopt;
    TransitionState s;
    s.before = g->second->before;
    s.style = g->second->spec.options & kAnimationTransitionMask;
    s.progress = progress(*g->second, RunLoop::main().now());
    return s;
}

} // namespace platform::ui
