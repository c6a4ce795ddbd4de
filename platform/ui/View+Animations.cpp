// A view's animations: the block animations, layer animations by key, and the
// presentation values the animation engine shows while they run.

#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

// ---------------------------------------------------------------- animations

void View::animateWithDuration(double duration, Animations animations, Completion completion) {
    animateWithDuration(duration, 0, AnimationOptionNone, std::move(animations), std::move(completion));
}

// The block names no views. Setters called inside `animations` report to the engine through
// animatableWillChange, and that is how an ordinary property change joins the animation. A direct
// write to a public field such as `shadow` sends no such report.
void View::animateWithDuration(double duration, double delay, unsigned options, Animations animations,
                               Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

// The overloads are told apart by their number arguments: in (0.5, 0, 0.7, 0, 0, block) the third
// number is the damping ratio, while in (0.5, 0, 0, block) it is the options mask.
void View::animateWithDuration(double duration, double delay, double dampingRatio, double initialVelocity,
                               unsigned options, Animations animations, Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    spec.spring = true;
    spec.damping = dampingRatio;
    spec.velocity = initialVelocity;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

void View::animateKeyframesWithDuration(double duration, double delay, unsigned options,
                                        Animations animations, Completion completion) {
    AnimationEngine::Spec spec;
    spec.duration = duration;
    spec.delay = delay;
    spec.options = options;
    spec.keyframes = true;
    AnimationEngine::shared().run(spec, animations, std::move(completion));
}

// The call carries no handle to its animation, so it belongs inside the block given to
// animateKeyframesWithDuration. With a duration of 2 seconds, a relative start of 0.25 and a
// relative duration of 0.5 cover 0.5 s to 1.5 s of the animation.
void View::addKeyframeWithRelativeStartTime(double relativeStart, double relativeDuration,
                                            Animations animations) {
    AnimationEngine::shared().addKeyframe(relativeStart, relativeDuration, animations);
}

void View::transitionWithView(const ViewPtr& view, double duration, unsigned options, Animations animations,
                              Completion completion) {
    AnimationEngine::shared().transition(view, duration, options, animations, std::move(completion));
}

void View::transitionFromView(const ViewPtr& from, const ViewPtr& to, double duration, unsigned options,
                              Completion completion) {
    if (!from || !to) {
        // Posted to the main run loop instead of called here, so the completion runs after this
        // function has returned, as it would after a real transition.
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    View* parent = from->superview();
    ViewPtr container = parent ? parent->shared_from_this() : nullptr;
    auto swap = [from, to, options, parent] {
        if (options & AnimationOptionShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
        } else if (parent) {
            // `to` goes in first because its slot is found from `from`: [a, from, b] becomes [a,
            // from, to, b] and then [a, to, b]. If `from` left first, insertSubviewAbove would not
            // find its sibling and would put `to` in front of b.
            parent->insertSubviewAbove(to, from);
            from->removeFromSuperview();
        }
    };
    // Without a superview there is nothing to run the transition in, so the swap happens at once.
    // It then has an effect only with the show-hide option.
    if (!container) {
        swap();
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    transitionWithView(container, duration, options, swap, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    AnimationEngine::shared().withoutAnimation(actions);
}

bool View::areAnimationsEnabled() {
    return AnimationEngine::shared().enabled();
}
void View::setAnimationsEnabled(bool enabled) {
    AnimationEngine::shared().setEnabled(enabled);
}

void View::addAnimation(const LayerAnimation& animation, const std::string& key) {
    AnimationEngine::shared().addLayerAnimation(this, animation, key);
}

void View::removeAnimation(const std::string& key) {
    AnimationEngine::shared().removeLayerAnimation(this, key);
}

const LayerAnimation* View::animationForKey(const std::string& key) const {
    return AnimationEngine::shared().layerAnimation(this, key);
}

std::vector<std::string> View::animationKeys() const {
    return AnimationEngine::shared().layerAnimationKeys(this);
}

void View::removeAllAnimations() {
    AnimationEngine::shared().removeAll(this);
}

bool View::hasRunningAnimations() const {
    return AnimationEngine::shared().isAnimating(this);
}

std::optional<AnimationValue> View::presentationValueForKeyPath(const std::string& keyPath) const {
    return AnimationEngine::valueForKeyPath(presentation(), keyPath);
}

std::optional<AnimationValue> View::valueForKeyPath(const std::string& keyPath) const {
    // Filled from the model fields alone, without m_presentation or the engine, so the answer is
    // the value last set even while an animation shows another. A property added to Presentation
    // has to be copied both here and in presentation().
    Presentation p;
    p.bounds = m_bounds;
    p.center = m_center;
    p.transform = m_transform;
    p.alpha = m_alpha;
    p.backgroundColor = m_backgroundColor;
    p.cornerRadius = m_cornerRadius;
    p.borderWidth = m_borderWidth;
    p.borderColor = m_borderColor;
    return AnimationEngine::valueForKeyPath(p, keyPath);
}

View::Presentation View::presentation() const {
    // A presentation that has been set replaces the whole result; neither the model fields nor
    // applyPresentation can change it.
    if (m_presentation) return *m_presentation;
    Presentation p;
    p.bounds = m_bounds;
    p.center = m_center;
    p.transform = m_transform;
    p.alpha = m_alpha;
    p.backgroundColor = m_backgroundColor;
    p.cornerRadius = m_cornerRadius;
    p.borderWidth = m_borderWidth;
    p.borderColor = m_borderColor;
    // The model values go in first, so whatever the engine leaves alone keeps its model value.
    AnimationEngine::shared().applyPresentation(this, p);
    return p;
}

void View::setPresentation(const std::optional<Presentation>& p) {
    // Marked on both sides of the store because markDirty measures with presentation(): the first
    // call covers where the view was shown, the second where it is shown now.
    markDirty();
    m_presentation = p;
    markDirty();
}

void View::animatableWillChange(int property) {
    // The setters call this before they store, while the old value can still be read from the
    // view.
    AnimationEngine::shared().propertyWillChange(this, property);
}

} // namespace platform::ui
