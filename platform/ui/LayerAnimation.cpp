/*
 * Turns an animation's settings and a time into the value to show at that moment. valueAt is the
 * way in: it scales the time by speed, folds repeats and reverses into a fraction of one run,
 * bends that fraction through ease, then picks the two values to mix and hands them to
 * interpolate. Nothing is stored between calls, so the same time and current value give the same
 * result. A speed of zero or below counts as 1.
 */
#include "platform/ui/LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using graphics::AffineTransform;
using graphics::Color;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

// x(t) and y(t) of a cubic Bézier from (0,0) to (1,1) with control points p1, p2.
double bezier(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// x(t) has no simple inverse, so t is found by halving the interval that holds it and then put
// into y(t). This needs x(t) to rise throughout, which holds while x1 and x2 lie in 0 to 1, as in
// ease's curves.
double solveBezier(double x, double x1, double y1, double x2, double y2) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        double bx = bezier(t, x1, x2);
        if (std::abs(bx - x) < 1e-7) break;
        if (bx < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return bezier(t, y1, y2);
}

// Brings an angle difference into (-π, π], so that a turn goes the short way round.
double normalizeAngle(double a) {
    while (a > M_PI)
        a -= 2 * M_PI;
    while (a <= -M_PI)
        a += 2 * M_PI;
    return a;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Sums numbers, points and sizes part by part and chains transforms. A Rect or Color has no sum
// here and different types do not mix, so in those cases `a` comes back unchanged.
AnimationValue add(const AnimationValue& a, const AnimationValue& b) {
    if (a.index() != b.index()) return a;
    if (auto* d = std::get_if<double>(&a)) return *d + std::get<double>(b);
    if (auto* p = std::get_if<Point>(&a)) return *p + std::get<Point>(b);
    if (auto* s = std::get_if<Size>(&a)) {
        auto o = std::get<Size>(b);
        return Size{s->width + o.width, s->height + o.height};
    }
    if (auto* t = std::get_if<AffineTransform>(&a)) return t->concat(std::get<AffineTransform>(b));
    return a;
}

AnimationValue subtract(const AnimationValue& a, const AnimationValue& b) {
    if (a.index() != b.index()) return a;
    if (auto* d = std::get_if<double>(&a)) return *d - std::get<double>(b);
    if (auto* p = std::get_if<Point>(&a)) return *p - std::get<Point>(b);
    if (auto* s = std::get_if<Size>(&a)) {
        auto o = std::get<Size>(b);
        return Size{s->width - o.width, s->height - o.height};
    }
    if (auto* t = std::get_if<AffineTransform>(&a)) return std::get<AffineTransform>(b).inverted().concat(*t);
    return a;
}

} // namespace

double LayerAnimation::ease(TimingFunction f, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (f) {
    case TimingFunction::Linear:
        return t;
    case TimingFunction::EaseIn:
        return solveBezier(t, 0.42, 0, 1, 1);
    case TimingFunction::EaseOut:
        return solveBezier(t, 0, 0, 0.58, 1);
    case TimingFunction::EaseInEaseOut:
        return solveBezier(t, 0.42, 0, 0.58, 1);
    case TimingFunction::Default:
        return solveBezier(t, 0.25, 0.1, 0.25, 1);
    }
    return t;
}

AnimationValue LayerAnimation::interpolate(const AnimationValue& a, const AnimationValue& b, double t) {
    // Values of different types cannot be mixed: the first holds until t reaches 1, then the
    // second takes over.
    if (a.index() != b.index()) return t < 1 ? a : b;
    if (auto* d = std::get_if<double>(&a)) return lerp(*d, std::get<double>(b), t);
    if (auto* p = std::get_if<Point>(&a)) {
        auto q = std::get<Point>(b);
        return Point{lerp(p->x, q.x, t), lerp(p->y, q.y, t)};
    }
    if (auto* s = std::get_if<Size>(&a)) {
        auto q = std::get<Size>(b);
        return Size{lerp(s->width, q.width, t), lerp(s->height, q.height, t)};
    }
    if (auto* r = std::get_if<Rect>(&a)) {
        auto q = std::get<Rect>(b);
        return Rect(lerp(r->x(), q.x(), t), lerp(r->y(), q.y(), t), lerp(r->width(), q.width(), t),
                    lerp(r->height(), q.height(), t));
    }
    if (auto* c = std::get_if<Color>(&a)) {
        auto q = std::get<Color>(b);
        return Color(lerp(c->red, q.red, t), lerp(c->green, q.green, t), lerp(c->blue, q.blue, t),
                     lerp(c->alpha, q.alpha, t));
    }
    // Transforms interpolate by their parts (scale, rotation, translation) so a turn stays
    // a turn instead of shrinking through the middle.
    const auto& m = std::get<AffineTransform>(a);
    const auto& n = std::get<AffineTransform>(b);
    auto parts = [](const AffineTransform& x, double& sx, double& sy, double& rot, double& shear) {
        sx = std::hypot(x.a, x.b);
        rot = std::atan2(x.b, x.a);
        // sx is a length and cannot be negative, so the determinant carries the sign of a mirrored
        // transform into sy. With sx at zero there is nothing to divide by, and sy becomes the
        // second row's length.
        double det = x.a * x.d - x.b * x.c;
        sy = sx != 0 ? det / sx : std::hypot(x.c, x.d);
        // shear: component of the second column along the first
        shear = sx != 0 ? (x.a * x.c + x.b * x.d) / (sx * sx) : 0;
    };
    double sx0, sy0, r0, h0, sx1, sy1, r1, h1;
    parts(m, sx0, sy0, r0, h0);
    parts(n, sx1, sy1, r1, h1);
    // Halfway from 170° to -170° this gives 180°, where a plain mix would give 0°.
    double r = r0 + normalizeAngle(r1 - r0) * t;
    double sx = lerp(sx0, sx1, t), sy = lerp(sy0, sy1, t), h = lerp(h0, h1, t);
    // M = [sx 0; sx·h sy] rotated by r, in the row-vector convention
    AffineTransform s{sx, 0, sx * h, sy, 0, 0};
    AffineTransform out = s.concat(AffineTransform::rotation(r));
    out.tx = lerp(m.tx, n.tx, t);
    out.ty = lerp(m.ty, n.ty, t);
    return out;
}

double LayerAnimation::activeDuration() const {
    double one = duration * (autoreverses ? 2 : 1);
    double total = one;
    // Endless settings are settled first. After them a repeatDuration wins over repeatCount, and
    // with neither the span is one run.
    if (std::isinf(repeatCount) || std::isinf(repeatDuration)) return INFINITY;
    if (repeatDuration > 0)
        total = repeatDuration;
    else if (repeatCount > 0)
        total = one * repeatCount;
    // A duration of 0.25 with autoreverses and a repeatCount of 2 makes 1 s, which a speed of 2
    // plays in 0.5 s.
    return total / (speed > 0 ? speed : 1);
}

AnimationValue LayerAnimation::valueAt(double localTime, const AnimationValue& current) const {
    double t = localTime * (speed > 0 ? speed : 1) + timeOffset;
    // Undoes activeDuration's division by speed, so that t and active are both in the animation's
    // own time.
    double active = activeDuration() * (speed > 0 ? speed : 1);
    double cycle = duration * (autoreverses ? 2 : 1);
    double u;
    // Tested first, as the fmod and division below need a duration above zero.
    if (duration <= 0) {
        u = 1;
    } else if (t >= active) {
        // The end state: forwards, or back at the start after an autoreverse.
        u = autoreverses ? 0 : 1;
        if (!autoreverses && !std::isinf(active)) {
            // A repeat count that is not whole stops partway: 2.5 runs of 1 s leave 0.5, so the
            // animation ends halfway. A whole count leaves about 0, and u stays 1.
            double frac = std::fmod(active, cycle) / duration;
            if (frac > 1e-9) u = frac;
        }
    } else {
        // Time before the start counts as 0. For a 1 s run that reverses, t = 3.5 gives w = 1.5,
        // past the turn, which folds back to 0.5.
        double w = std::fmod(std::max(t, 0.0), cycle);
        if (autoreverses && w > duration) w = cycle - w;
        u = w / duration;
    }
    // The curve bends the whole run, so key times are compared with eased progress, not with
    // elapsed time.
    double p = ease(timingFunction, u);

    if (kind == Kind::Keyframe) {
        if (values.empty()) return current;
        if (values.size() == 1) return values[0];
        std::vector<double> times = keyTimes;
        // Key times that do not match the values in number give way to an even spread: five values
        // get 0, 0.25, 0.5, 0.75 and 1. The return above for a single value keeps the divisor from
        // being zero.
        if (times.size() != values.size()) {
            times.clear();
            for (std::size_t i = 0; i < values.size(); ++i)
                times.push_back(double(i) / double(values.size() - 1));
        }
        if (p <= times.front()) return values.front();
        if (p >= times.back()) return values.back();
        for (std::size_t i = 0; i + 1 < values.size(); ++i) {
            // Takes the first segment that ends at or after p, so key times must rise. With times
            // 0, 0.25 and 1, p = 0.5 falls a third of the way into the second segment.
            if (p <= times[i + 1]) {
                double span = times[i + 1] - times[i];
                double f = span > 0 ? (p - times[i]) / span : 1;
                return interpolate(values[i], values[i + 1], f);
            }
        }
        return values.back();
    }

    AnimationValue from = current, to = current;
    // byValue is ignored when both ends are given. An end that is not given stays at `current`, so
    // fromValue alone runs back to the value the layer has.
    if (fromValue && toValue) {
        from = *fromValue;
        to = *toValue;
    } else if (fromValue && byValue) {
        from = *fromValue;
        to = add(*fromValue, *byValue);
    } else if (byValue && toValue) {
        to = *toValue;
        from = subtract(*toValue, *byValue);
    } else if (fromValue) {
        from = *fromValue;
    } else if (toValue) {
        to = *toValue;
    } else if (byValue) {
        to = add(current, *byValue);
    }
    AnimationValue v = interpolate(from, to, p);
    return additive ? add(current, v) : v;
}

} // namespace platform::ui
