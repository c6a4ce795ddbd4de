/*
 * Animates view properties whose model values already hold the final state. While a block passed
 * to run executes, propertyWillChange notes each old value, so it has to be called before the
 * model is written; run then makes a track from old to new value for each change. Tracks belong to
 * a group, which holds the timing, the completion and the end timer. applyPresentation computes
 * the values for the current time from the tracks and layer animations, while a ticker keeps
 * marking the affected areas dirty. finishGroup removes a group's bookkeeping before it calls the
 * completion.
 */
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

namespace {
// Seconds between ticks. Values are computed from the clock, not counted in ticks, so a late tick
// skips ahead and does not slow an animation.
constexpr double kFrame = 1.0 / 60.0;
TimingFunction curveOf(unsigned options) {
    switch (options & kAnimationCurveMask) {
    case AnimationOptionCurveEaseIn:
        return TimingFunction::EaseIn;
    case AnimationOptionCurveEaseOut:
        return TimingFunction::EaseOut;
    case AnimationOptionCurveLinear:
        return TimingFunction::Linear;
    // Any curve bits not listed above mean ease in and out.
    default:
        return TimingFunction::EaseInEaseOut;
    }
}
// Writes one track value into a presentation. A value of another type than the property's is
// ignored, and limits are applied here because a spring may overshoot: an alpha of 1.1 becomes 1.
void setProperty(View::Presentation& p, int property, const AnimationValue& v) {
    switch (property) {
    case AnimationEngine::Bounds:
        if (auto* r = std::get_if<Rect>(&v)) p.bounds = *r;
        break;
    case AnimationEngine::Center:
        if (auto* c = std::get_if<Point>(&v)) p.center = *c;
        break;
    case AnimationEngine::Transform:
        if (auto* t = std::get_if<AffineTransform>(&v)) p.transform = *t;
        break;
    case AnimationEngine::Alpha:
        if (auto* d = std::get_if<double>(&v)) p.alpha = std::clamp(*d, 0.0, 1.0);
        break;
    case AnimationEngine::BackgroundColor:
        if (auto* c = std::get_if<Color>(&v)) p.backgroundColor = *c;
        break;
    case AnimationEngine::CornerRadius:
        if (auto* d = std::get_if<double>(&v)) p.cornerRadius = std::max(0.0, *d);
        break;
    case AnimationEngine::BorderWidth:
        if (auto* d = std::get_if<double>(&v)) p.borderWidth = std::max(0.0, *d);
        break;
    case AnimationEngine::BorderColor:
        if (auto* c = std::get_if<Color>(&v)) p.borderColor = *c;
        break;
    default:
        break;
    }
}
} // namespace

AnimationEngine& AnimationEngine::shared() {
    // Never destroyed: views released during static destruction still report to it.
    static AnimationEngine* engine = new AnimationEngine();
    return *engine;
}

// The value type returned for a property is the one setProperty expects for it; both switches have
// to change together.
AnimationValue AnimationEngine::modelValue(const View* v, int property) {
    switch (property) {
    case Bounds:
        return v->m_bounds;
    case Center:
        return v->m_center;
    case Transform:
        return v->m_transform;
    case Alpha:
        return v->m_alpha;
    case BackgroundColor:
        // A missing background counts as clear, so there is a colour to interpolate from or to.
        return v->m_backgroundColor.value_or(Color::clear());
    case CornerRadius:
        return v->m_cornerRadius;
    case BorderWidth:
        return v->m_borderWidth;
    case BorderColor:
        return v->m_borderColor;
    default:
        return 0.0;
    }
}

// ---------------------------------------------------------------- block animations

void AnimationEngine::run(const Spec& spec, const std::function<void()>& animations,
                          std::function<void(bool)> completion) {
    bool animate = m_enabled && m_withoutAnimation == 0 && spec.duration > 0;
    if (!animate) {
        if (animations) {
            // Raised so that changes made here are not captured by an animation block that may
            // surround this call.
            ++m_withoutAnimation;
            animations();
            --m_withoutAnimation;
        }
        int ticket = AnimationTransaction::retainForCurrent();
        // The completion runs from the run loop even when nothing animates, so callers see the
        // same order either way. A delay holds back only the completion; the changes are already
        // made. The ticket is released after the completion has run.
        auto done = [completion = std::move(completion), ticket] {
            if (completion) completion(true);
            AnimationTransaction::release(ticket);
        };
        if (spec.delay > 0)
            RunLoop::main().schedule(spec.delay, done);
        else
            RunLoop::main().post(done);
        return;
    }

    // Captures form a stack: a run nested in the animations collects its own changes under its own
    // spec, and the outer block goes on collecting afterwards.
    m_captures.push_back(Capture{});
    m_captures.back().spec = spec;
    if (animations) animations();
    Capture cap = std::move(m_captures.back());
    m_captures.pop_back();

    auto group = std::make_unique<Group>();
    Group* g = group.get();
    g->id = m_nextGroup++;
    g->spec = spec;
    // During a delay the start lies in the future and progress is 0, so the view keeps showing the
    // old value although the model has changed.
    g->start = RunLoop::main().now() + std::max(0.0, spec.delay);
    g->completion = std::move(completion);
    g->ticket = AnimationTransaction::retainForCurrent();
    m_groups[g->id] = std::move(group);

    for (std::size_t i = 0; i < cap.order.size(); ++i) {
        auto key = cap.order[i];
        // order and views run in parallel. Only weak references are held, so a view released
        // during the block is passed over.
        auto view = cap.views[i].lock();
        if (!view) continue;
        View* v = view.get();
        auto t = std::make_shared<Track>();
        t->view = v;
        t->property = key.second;
        t->from = cap.from[key];
        // Read after the block, so repeated changes make one track: alpha going 1, 0.5, 0 inside
        // the block animates from 1 to 0.
        t->to = modelValue(v, key.second);
        if (spec.keyframes) {
            auto it = cap.frames.find(key);
            if (it != cap.frames.end()) {
                t->keyframes = it->second;
                // trackValue walks the keyframes by start time. The stable sort leaves those with
                // equal starts in the order they were added.
                std::stable_sort(t->keyframes.begin(), t->keyframes.end(), [](const auto& a, const auto& b) {
                    return std::get<0>(a) < std::get<0>(b);
                });
            }
            // A change made outside any keyframe spans the whole animation.
            if (t->keyframes.empty()) t->keyframes.emplace_back(0.0, 1.0, t->from, t->to);
        }
        t->group = g;
        // The older track of the property goes first; after the push this call would remove the
        // new one too. With BeginFromCurrentState the interrupted group is not marked unfinished
        // and ends on its own timer.
        removeTrack(v, key.second, !(spec.options & AnimationOptionBeginFromCurrentState));
        m_tracks[v].push_back(t);
        g->tracks.push_back(t);
        // A view enters the list once per group however many of its properties animate, so its
        // count rises by one and finishGroup lowers it by one.
        if (!(spec.options & AnimationOptionAllowUserInteraction) &&
            std::find(g->blocking.begin(), g->blocking.end(), v) == g->blocking.end()) {
            g->blocking.push_back(v);
            v->m_blockingAnimations++;
        }
        if (v->m_window) v->m_window->addDirtyRect(v->visualRectInWindow());
    }

    // A repeating group has no end timer and lasts until its tracks are replaced or removed.
    // Otherwise a 0.3 s animation with autoreverse and a 0.2 s delay ends after 0.8 s. A block
    // that changed nothing still waits out its duration before completing.
    if (!(spec.options & AnimationOptionRepeat)) {
        double length = spec.duration * ((spec.options & AnimationOptionAutoreverse) ? 2 : 1);
        int id = g->id;
        g->endTimer = RunLoop::main().schedule(g->start + length - RunLoop::main().now(),
                                               [this, id] { finishGroup(id, true); });
    }
    ensureTicking();
}

void AnimationEngine::addKeyframe(double relativeStart, double relativeDuration,
                                  const std::function<void()>& animations) {
    // Outside a keyframe run the changes are made directly, and an enclosing ordinary animation
    // captures them as its own.
    if (m_captures.empty() || !m_captures.back().spec.keyframes) {
        if (animations) animations();
        return;
    }
    auto& cap = m_captures.back();
    cap.inKeyframe = true;
    // frameFrom holds the values as this keyframe found them, which is where the previous keyframe
    // left the model. That is how keyframes chain.
    cap.frameFrom.clear();
    if (animations) animations();
    auto& capAfter = m_captures.back(); // animations may not nest keyframe runs, but stay safe
    for (auto& [key, from] : capAfter.frameFrom) {
        // propertyWillChange lists a key in order before it puts it in frameFrom, so this search
        // finds it, and the position also selects the matching view.
        auto it = std::find(capAfter.order.begin(), capAfter.order.end(), key);
        auto view = capAfter.views[std::size_t(it - capAfter.order.begin())].lock();
        if (!view) continue;
        // Start and duration are fractions of the whole run: in a 2 s animation, 0.25 and 0.5
        // cover the time from 0.5 s to 1.5 s.
        capAfter.frames[key].emplace_back(std::clamp(relativeStart, 0.0, 1.0),
                                          std::max(0.0, relativeDuration), from,
                                          modelValue(view.get(), key.second));
    }
    capAfter.inKeyframe = false;
    capAfter.frameFrom.clear();
}

void AnimationEngine::withoutAnimation(const std::function<void()>& actions) {
    ++m_withoutAnimation;
    if (actions) actions();
    --m_withoutAnimation;
}

void AnimationEngine::propertyWillChange(View* view, int property) {
    // Outside an animation block the model simply changes; a running animation of the
    // property keeps going and the view shows the new value when it ends.
    if (m_captures.empty() || m_withoutAnimation > 0 || !m_enabled) return;
    auto weak = view->weak_from_this();
    if (weak.expired()) return; // not a shared view: the change simply happens
    auto& cap = m_captures.back();
    auto key = std::make_pair(view, property);
    // Only the first change of a property in a block sets its starting value; later ones move just
    // the end.
    if (!cap.from.count(key)) {
        AnimationValue from = modelValue(view, property);
        if (cap.spec.options & AnimationOptionBeginFromCurrentState) {
            // Starts from what is on screen. If alpha is animating from 0 to 1 and shows 0.4 when
            // a new block sets it to 0, the new track begins at 0.4, not at the model's 1.
            View::Presentation p = view->presentation();
            switch (property) {
            case Bounds:
                from = p.bounds;
                break;
            case Center:
                from = p.center;
                break;
            case Transform:
                from = p.transform;
                break;
            case Alpha:
                from = p.alpha;
                break;
            case BackgroundColor:
                from = p.backgroundColor.value_or(Color::clear());
                break;
            case CornerRadius:
                from = p.cornerRadius;
                break;
            case BorderWidth:
                from = p.borderWidth;
                break;
            case BorderColor:
                from = p.borderColor;
                break;
            default:
                break;
            }
        }
        cap.from[key] = from;
        cap.order.push_back(key);
        cap.views.push_back(weak);
    }
    if (cap.inKeyframe && !cap.frameFrom.count(key)) cap.frameFrom[key] = modelValue(view, property);
}

// Fraction of the way covered at time t, running from 0 to 1 and passing 1 on the way when damping
// is below 1. The slope at t = 0 equals velocity, in fractions of the way per second.
double AnimationEngine::springValue(double t, double duration, double damping, double velocity) {
    if (duration <= 0 || t >= duration) return 1;
    if (t <= 0) return 0;
    // The lower bound keeps w finite for a damping of 0 or less. Any damping of 1 or more takes
    // the branch without oscillation.
    double z = std::max(0.05, damping);
    if (z >= 1) {
        double w = 9.2 / duration;
        return 1 - std::exp(-w * t) * (1 + (w - velocity) * t);
    }
    // z * w is 6.9 / duration whatever the damping, so at the end the decay factor is exp(-6.9),
    // about 0.001, and the jump to exactly 1 is hardly visible. z is below 1 here, so wd is not 0.
    double w = 6.9 / (z * duration);
    double wd = w * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + ((z * w - velocity) / wd) * std::sin(wd * t));
}

// Folds the time since the start into one pass, then applies the spring or curve. With a duration
// of 1 and a repeating autoreverse, 3.3 s falls at 1.3 in a cycle of 2 and runs back to 0.7.
double AnimationEngine::progress(const Group& g, double now) const {
    double d = g.spec.duration;
    double local = now - g.start;
    if (local <= 0 || d <= 0) return d <= 0 ? 1 : 0;
    bool reverse = g.spec.options & AnimationOptionAutoreverse;
    if (g.spec.options & AnimationOptionRepeat) {
        double cycle = reverse ? 2 * d : d;
        local = std::fmod(local, cycle);
        if (reverse && local > d) local = cycle - local;
    } else if (reverse) {
        // On the way back a duration of 0.4 at 0.5 s gives 0.3, that is 0.75 of the way before the
        // curve. It stays at 0 if the end timer comes late.
        if (local > d) local = std::max(0.0, 2 * d - local);
    } else {
        local = std::min(local, d);
    }
    if (g.spec.spring) return springValue(local, d, g.spec.damping, g.spec.velocity);
    // Keyframes are laid out on plain time, so the curve from the options is not applied to them.
    if (g.spec.keyframes) return local / d;
    return LayerAnimation::ease(curveOf(g.spec.options), local / d);
}

AnimationValue AnimationEngine::trackValue(const Track& t, double now) const {
    double p = progress(*t.group, now);
    if (t.keyframes.empty()) return LayerAnimation::interpolate(t.from, t.to, p);
    // Before the first keyframe its starting value shows, and in a gap the end of the previous
    // one. With keyframes over 0 to 0.25 and 0.5 to 1, a progress of 0.4 shows the end of the
    // first, and 0.75 is halfway through the second.
    AnimationValue value = std::get<2>(t.keyframes.front());
    for (const auto& [start, span, from, to] : t.keyframes) {
        if (p >= start + span) {
            value = to;
        } else if (p > start) {
            value = LayerAnimation::interpolate(from, to, span > 0 ? (p - start) / span : 1);
            break;
        } else {
            break;
        }
    }
    return value;
}

void AnimationEngine::removeTrack(View* view, int property, bool markUnfinished) {
    auto it = m_tracks.find(view);
    if (it == m_tracks.end()) return;
    auto& list = it->second;
    for (auto t = list.begin(); t != list.end();) {
        if ((*t)->property != property) {
            ++t;
            continue;
        }
        Group* g = (*t)->group;
        auto& gt = g->tracks;
        // The track is shared by the view's list and its group's list and has to leave both.
        gt.erase(std::remove(gt.begin(), gt.end(), *t), gt.end());
        t = list.erase(t);
        if (markUnfinished) {
            // The mark stays: a group with tracks left plays on but reports false at its end. One
            // without tracks is finished early.
            g->finished = false;
            if (gt.empty()) {
                int id = g->id;
                // The completion of a removed animation follows on the next turn.
                g->endTimer = RunLoop::main().schedule(0, [this, id] { finishGroup(id, false); });
            }
        }
    }
    if (list.empty()) m_tracks.erase(it);
    if (view->m_window) view->m_window->addDirtyRect(view->visualRectInWindow());
}

void AnimationEngine::finishGroup(int id, bool finished) {
    auto it = m_groups.find(id);
    if (it == m_groups.end()) return;
    // Taken out of the map before anything else, so a second call for this id finds nothing, even
    // one made from the completion.
    std::unique_ptr<Group> g = std::move(it->second);
    m_groups.erase(it);
    if (g->endTimer) g->endTimer->invalidate();
    std::vector<View*> touched;
    for (auto& t : g->tracks) {
        auto tv = m_tracks.find(t->view);
        if (tv != m_tracks.end()) {
            auto& list = tv->second;
            list.erase(std::remove(list.begin(), list.end(), t), list.end());
            if (list.empty()) m_tracks.erase(tv);
        }
        touched.push_back(t->view);
    }
    for (View* v : g->blocking) {
        if (v->m_blockingAnimations > 0) v->m_blockingAnimations--;
    }
    if (auto tv = g->transitionView.lock()) {
        m_transitions.erase(tv.get());
        touched.push_back(tv.get());
    }
    // The view now falls back to its model values, so both its present area and the last one drawn
    // for the animation need repainting. The stored area is kept while something else still
    // animates the view.
    for (View* v : touched) {
        if (!v->m_window) continue;
        Rect r = v->visualRectInWindow();
        auto last = m_lastRects.find(v);
        if (last != m_lastRects.end()) r = r.unionWith(last->second);
        v->m_window->addDirtyRect(r);
        if (!isAnimating(v)) m_lastRects.erase(v);
    }
    bool ok = finished && g->finished;
    auto completion = std::move(g->completion);
    int ticket = g->ticket;
    // The group is gone before the completion runs, which is why the callback and the ticket were
    // moved out. The completion may start new animations.
    g.reset();
    if (completion) completion(ok);
    AnimationTransaction::release(ticket);
}

void AnimationEngine::applyPresentation(const View* view, View::Presentation& p) const {
    if (m_tracks.empty() && m_layer.empty()) return;
    double now = RunLoop::main().now();
    auto it = m_tracks.find(view);
    if (it != m_tracks.end())
        for (auto& t : it->second)
            setProperty(p, t->property, trackValue(*t, now));
    auto lt = m_layer.find(view);
    if (lt != m_layer.end()) {
        // Layer animations apply on top of the tracks in the order they were added, each taking
        // the result so far as its current value.
        for (auto& e : lt->second) {
            double local = now - e.begin;
            // Before its begin time an animation shows only with a backwards or both fill mode,
            // held at its time 0.
            if (local < 0 && e.animation.fillMode != LayerAnimation::FillMode::Backwards &&
                e.animation.fillMode != LayerAnimation::FillMode::Both)
                continue;
            auto current = valueForKeyPath(p, e.animation.keyPath);
            if (!current) continue;
            setValueForKeyPath(p, e.animation.keyPath, e.animation.valueAt(std::max(0.0, local), *current));
        }
    }
}

// ---------------------------------------------------------------- bookkeeping

void AnimationEngine::removeAll(View* view) {
    // The properties are copied because removeTrack changes the list being read and may erase it.
    std::vector<int> props;
    if (auto it = m_tracks.find(view); it != m_tracks.end())
        for (auto& t : it->second)
            props.push_back(t->property);
    for (int p : props)
        removeTrack(view, p, true);
    for (auto& k : layerAnimationKeys(view))
        endLayerAnimation(view, k, false);
    if (auto it = m_transitions.find(view); it != m_transitions.end()) {
        int id = it->second;
        if (auto g = m_groups.find(id); g != m_groups.end()) g->second->finished = false;
        // The view stops showing the transition at once, while the group and its completion are
        // left for a later turn.
        RunLoop::main().post([this, id] { finishGroup(id, false); });
        m_transitions.erase(it);
    }
}

bool AnimationEngine::isAnimating(const View* view) const {
    return m_tracks.count(view) || m_layer.count(view) || m_transitions.count(view);
}

// Repeating groups are skipped, as they have no end to wait for. Views outside a window do not
// count, and explicit layer animations are not considered.
bool AnimationEngine::isAnimatingAnything() const {
    for (const auto& [id, g] : m_groups) {
        if (g->spec.options & AnimationOptionRepeat) continue;
        for (const auto& t : g->tracks)
            if (t->view && t->view->window()) return true;
    }
    for (const auto& [view, id] : m_transitions)
        if (view && view->window()) return true;
    return false;
}

// Drops the raw pointers to a view that is going away, using its address only as a key. Its groups
// stay and still complete; removing the tracks here does not mark them unfinished.
void AnimationEngine::viewDestroyed(View* view) {
    if (m_groups.empty() && m_layer.empty()) return;
    if (auto it = m_tracks.find(view); it != m_tracks.end()) {
        for (auto& t : it->second) {
            Group* g = t->group;
            auto& gt = g->tracks;
            gt.erase(std::remove(gt.begin(), gt.end(), t), gt.end());
        }
        m_tracks.erase(it);
    }
    for (auto& [id, g] : m_groups) {
        auto& b = g->blocking;
        b.erase(std::remove(b.begin(), b.end(), view), b.end());
    }
    if (auto it = m_layer.find(view); it != m_layer.end()) {
        for (auto& e : it->second) {
            if (e.endTimer) e.endTimer->invalidate();
            // Posted, so the callback does not run while the view is being destroyed.
            if (auto didStop = e.animation.didStop) RunLoop::main().post([didStop] { didStop(false); });
            AnimationTransaction::release(e.ticket);
        }
        m_layer.erase(it);
    }
    m_transitions.erase(view);
    m_lastRects.erase(view);
}

void AnimationEngine::ensureTicking() {
    if (m_ticker && m_ticker->isValid()) return;
    m_ticker = RunLoop::main().schedule(
        kFrame, [this] { tick(); }, kFrame);
}

// Stops the ticker once there is nothing left to animate; the next ensureTicking starts a new one.
void AnimationEngine::tick() {
    if (m_groups.empty() && m_layer.empty()) {
        if (m_ticker) m_ticker->invalidate();
        m_ticker.reset();
        m_lastRects.clear();
        return;
    }
    markAnimatedAreas();
}

void AnimationEngine::markAnimatedAreas() {
    auto mark = [this](const View* cv) {
        View* v = const_cast<View*>(cv);
        if (!v->m_window) return;
        Rect r = v->visualRectInWindow();
        // Joins the previous and present areas so that a moving view leaves no trail: x from 10 to
        // 60 at the last tick and 14 to 64 now marks 10 to 64.
        Rect all = r;
        auto last = m_lastRects.find(v);
        if (last != m_lastRects.end()) all = all.unionWith(last->second);
        v->m_window->addDirtyRect(all);
        m_lastRects[v] = r;
    };
    for (auto& [v, _] : m_tracks)
        mark(v);
    for (auto& [v, _] : m_layer)
        mark(v);
    for (auto& [v, _] : m_transitions)
        mark(v);
}

void AnimationEngine::reset() {
    // The ids are copied because finishGroup erases from the map and completions may add to it.
    std::vector<int> ids;
    for (auto& [id, _] : m_groups)
        ids.push_back(id);
    for (int id : ids)
        finishGroup(id, false);
    // Completions may have started new animations: those are dropped without running, and
    // their views take touches again (their tracks go with m_tracks below, so a group kept
    // here would point at views it can no longer hear are destroyed).
    auto started = std::move(m_groups);
    m_groups.clear();
    for (auto& [id, g] : started) {
        if (g->endTimer) g->endTimer->invalidate();
        for (View* v : g->blocking)
            if (v->m_blockingAnimations > 0) v->m_blockingAnimations--;
    }
    for (auto& [id, g] : started)
        AnimationTransaction::release(g->ticket);
    // Copied for the same reason: ending a view's last layer animation erases its map entry.
    std::vector<View*> views;
    for (auto& [v, _] : m_layer)
        views.push_back(const_cast<View*>(v));
    for (View* v : views)
        for (auto& k : layerAnimationKeys(v))
            endLayerAnimation(v, k, false);
    m_tracks.clear();
    m_transitions.clear();
    m_lastRects.clear();
    if (m_ticker) m_ticker->invalidate();
    m_ticker.reset();
    // run takes its capture back off this stack when its block returns, so reset must be called
    // outside any animation block.
    m_captures.clear();
    m_withoutAnimation = 0;
    m_enabled = true;
}

} // namespace platform::ui
