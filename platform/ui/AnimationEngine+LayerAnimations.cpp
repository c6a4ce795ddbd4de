// The engine's explicit layer animations: added under a key, read, ended and removed.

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

// ---------------------------------------------------------------- layer animations

void AnimationEngine::addLayerAnimation(View* view, const LayerAnimation& a, const std::string& key) {
    if (!view) return;
    std::string k = key;
    if (k.empty()) {
        // The counter gives each unnamed animation a key of its own, so that adding a second one
        // does not replace the first.
        static int anonymous = 0;
        k = "__animation" + std::to_string(++anonymous);
    }
    // One animation per key: the earlier holder ends as unfinished. This must come before the push
    // below, or the search by key could end the new entry.
    endLayerAnimation(view, k, false);
    LayerEntry e;
    e.key = k;
    e.animation = a;
    e.begin = RunLoop::main().now() + std::max(0.0, a.beginTime);
    e.ticket = AnimationTransaction::retainForCurrent();
    double active = a.activeDuration();
    // An endless animation gets no timer and stays until it is removed or replaced, or its view
    // goes away. Otherwise a beginTime of 0.5 and an active duration of 2 end it after 2.5
    // seconds.
    if (!std::isinf(active)) {
        e.endTimer = RunLoop::main().schedule(e.begin + active - RunLoop::main().now(),
                                              [this, view, k] { endLayerAnimation(view, k, true); });
    }
    m_layer[view].push_back(std::move(e));
    view->markDirty();
    ensureTicking();
}

void AnimationEngine::endLayerAnimation(View* view, const std::string& key, bool finished) {
    auto it = m_layer.find(view);
    if (it == m_layer.end()) return;
    auto& list = it->second;
    auto e = std::find_if(list.begin(), list.end(), [&](const LayerEntry& x) { return x.key == key; });
    if (e == list.end()) return;
    if (e->endTimer) e->endTimer->invalidate();
    // Callback and ticket are taken out first because the erase below destroys the entry. Zeroing
    // the ticket keeps an entry that stays in the list from giving it back twice.
    auto didStop = e->animation.didStop;
    int ticket = e->ticket;
    e->ticket = 0;
    e->endTimer.reset();
    // An animation that is not removed on completion keeps showing its end value.
    bool keep = finished && !e->animation.removedOnCompletion;
    if (!keep) {
        // Marked before and after the erase, since the view may look different with and without
        // the animation.
        if (view->m_window) view->markDirty();
        list.erase(e);
        // isAnimating tests only whether the view has an entry, so an empty list must not remain.
        if (list.empty()) m_layer.erase(it);
        if (view->m_window) view->markDirty();
    }
    if (didStop) {
        // A natural end calls back at once; a removal posts the call, so the code that removes an
        // animation is not re-entered.
        if (finished)
            didStop(true);
        else
            RunLoop::main().post([didStop] { didStop(false); });
    }
    AnimationTransaction::release(ticket);
}

void AnimationEngine::removeLayerAnimation(View* view, const std::string& key) {
    endLayerAnimation(view, key, false);
}

// The pointer leads into the view's list and holds only until an animation is added to or removed
// from it.
const LayerAnimation* AnimationEngine::layerAnimation(const View* view, const std::string& key) const {
    auto it = m_layer.find(view);
    if (it == m_layer.end()) return nullptr;
    for (auto& e : it->second)
        if (e.key == key) return &e.animation;
    return nullptr;
}

std::vector<std::string> AnimationEngine::layerAnimationKeys(const View* view) const {
    std::vector<std::string> keys;
    auto it = m_layer.find(view);
    if (it != m_layer.end())
        for (auto& e : it->second)
            keys.push_back(e.key);
    return keys;
}

} // namespace platform::ui
