/*
 * Turns the window positions of the tracked fingers into a drag with a translation, a velocity and
 * matching state changes. A move updates the centroid, takes a sample and then changes the state,
 * so whoever reads the figures on that change gets current ones. The translation is last centroid
 * minus start plus an offset, which absorbs finger changes and translations set by callers. reset
 * has to run between gestures, because an empty sample list is part of how the first touch is told
 * from a later one.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

namespace {
// Velocity is measured over the most recent movement only.
constexpr double kVelocityWindow = 0.1;

Point centroidOf(const std::vector<Touch*>& touches, const std::vector<Touch*>& except) {
    Point sum;
    int n = 0;
    for (auto* t : touches) {
        if (std::find(except.begin(), except.end(), t) != except.end()) continue;
        sum = sum + t->windowLocation();
        ++n;
    }
    return n ? sum * (1.0 / n) : sum;
}

// A window-coordinate vector in `view`'s coordinate system.
Point vectorIn(const View* view, Point v) {
    if (!view) return v;
    // Subtracting the converted origin cancels the view's position: for an unscaled view at (50,
    // 80), (10, 0) becomes (-40, -80) minus (-50, -80), again (10, 0).
    return view->convertPointFrom(v, nullptr) - view->convertPointFrom(Point{0, 0}, nullptr);
}
Point vectorOut(const View* view, Point v) {
    if (!view) return v;
    return view->convertPointTo(v, nullptr) - view->convertPointTo(Point{0, 0}, nullptr);
}
} // namespace

PanGestureRecognizer::PanGestureRecognizer(std::function<void(PanGestureRecognizer&)> action) {
    if (action)
        addTarget([action = std::move(action)](GestureRecognizer& g) {
            action(static_cast<PanGestureRecognizer&>(g));
        });
}

std::shared_ptr<PanGestureRecognizer>
PanGestureRecognizer::create(std::function<void(PanGestureRecognizer&)> action) {
    return std::make_shared<PanGestureRecognizer>(std::move(action));
}

Point PanGestureRecognizer::centroid() const {
    return centroidOf(trackedTouches(), {});
}

Point PanGestureRecognizer::rawTranslation() const {
    return m_lastCentroid - m_start + m_offset;
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorIn(view, rawTranslation());
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    Point raw = vectorOut(view, translation);
    Point delta = raw - rawTranslation();
    // The samples shift by the same delta as the offset, so their differences, and with them the
    // velocity, don't see the jump.
    m_offset = m_offset + delta;
    for (auto& s : m_samples)
        s.second = s.second + delta;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return vectorIn(view, m_velocity);
}

void PanGestureRecognizer::sample() {
    double t = now();
    m_samples.emplace_back(t, rawTranslation());
    // The front ends as the newest sample beyond the window: at times 0, 0.05, 0.12 and 0.16 the
    // first goes, leaving a span of 0.11.
    while (m_samples.size() > 2 && t - m_samples[1].first > kVelocityWindow)
        m_samples.pop_front();
    // After a pause of over 0.2 seconds only the new sample is left, so lifting a resting finger
    // gives zero velocity.
    if (m_samples.size() >= 2 && t - m_samples.front().first > kVelocityWindow * 2) m_samples.pop_front();
    if (m_samples.size() < 2) {
        m_velocity = {};
        return;
    }
    double dt = m_samples.back().first - m_samples.front().first;
    // With no time passed there is nothing to divide by, and the previous velocity stands.
    if (dt <= 0) return;
    Point d = m_samples.back().second - m_samples.front().second;
    m_velocity = d * (1.0 / dt);
}

void PanGestureRecognizer::rebase(Point before) {
    // The centroid jumps when a finger comes or goes; the translation must not.
    Point after = m_lastCentroid;
    m_offset = m_offset + (before - after);
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    // Fingers beyond the maximum take no part.
    std::vector<Touch*> added(touches);
    // The tracked list already includes the new touches, so the surplus is taken off the end of
    // the new ones.
    while (trackedTouches().size() > maximumNumberOfTouches && !added.empty()) {
        ignoreTouch(added.back());
        added.pop_back();
    }
    if (added.empty()) return;
    if (trackedTouches().size() == added.size() && state() == GestureState::Possible && m_samples.empty()) {
        m_start = centroid();
        m_lastCentroid = m_start;
        m_offset = {};
        sample();
        return;
    }
    // With one finger at x 100 and a second landing at 200, the centroid goes from 100 to 150 and
    // the offset takes up -50.
    Point before = centroidOf(trackedTouches(), added);
    m_lastCentroid = centroid();
    rebase(before);
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch*>&, const Event&) {
    m_lastCentroid = centroid();
    sample();
    if (state() == GestureState::Possible) {
        // Movement made with too few fingers still counts: with a minimum of two, a 15-point drag
        // by one finger lets the gesture begin on the first move after the second lands.
        if (trackedTouches().size() >= minimumNumberOfTouches &&
            rawTranslation().distanceTo({0, 0}) >= hysteresis)
            setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    // Lifted fingers are still in the tracked list here, hence the subtraction.
    std::size_t remaining = trackedTouches().size() - std::min(trackedTouches().size(), touches.size());
    if (remaining == 0) {
        m_lastCentroid = centroid();
        sample();
        if (state() == GestureState::Began || state() == GestureState::Changed)
            setState(GestureState::Ended);
        else
            setState(GestureState::Failed);
        return;
    }
    Point before = centroid();
    m_lastCentroid = centroidOf(trackedTouches(), touches);
    rebase(before);
    if ((state() == GestureState::Began || state() == GestureState::Changed) &&
        remaining < minimumNumberOfTouches)
        setState(GestureState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    m_start = {};
    m_offset = {};
    m_lastCentroid = {};
    m_samples.clear();
    // The velocity stays readable after the end, as actions read it in the Ended state.
}

} // namespace platform::ui
