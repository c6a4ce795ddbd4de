// Reading and writing a presentation's animatable values by key path ("position.x",
// "transform.scale", ...).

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
// A transform split into scales, a rotation in radians and a translation, so that one part can be
// replaced while the others stay. There is no field for shear, so a sheared matrix changes when it
// is split and composed again.
struct Parts {
    double sx, sy, rot, tx, ty;
};
// Reads (a, b) as the x axis after scaling and turning: its length is sx, its angle the rotation.
// For a=0, b=2, c=-3, d=0 that gives sx 2, rot pi/2 and sy (0 + 6) / 2 = 3.
Parts decompose(const AffineTransform& t) {
    Parts p;
    p.sx = std::hypot(t.a, t.b);
    p.rot = std::atan2(t.b, t.a);
    // The determinant divided by sx keeps the sign of a mirrored matrix, and sy carries it because
    // sx is a length. A flip in x (a=-1, d=1) therefore reads as rot pi with sy -1. With sx 0 the
    // division is impossible, so the length of (c, d) stands in.
    p.sy = p.sx != 0 ? (t.a * t.d - t.b * t.c) / p.sx : std::hypot(t.c, t.d);
    p.tx = t.tx;
    p.ty = t.ty;
    return p;
}
AffineTransform compose(const Parts& p) {
    // Scale goes before rotation because decompose reads a and b as sharing the factor sx. The
    // translation is filled in afterwards, so neither of them alters it.
    AffineTransform t = AffineTransform::scale(p.sx, p.sy).concat(AffineTransform::rotation(p.rot));
    t.tx = p.tx;
    t.ty = p.ty;
    return t;
}
} // namespace

// ---------------------------------------------------------------- key paths

std::optional<AnimationValue> AnimationEngine::valueForKeyPath(const View::Presentation& p,
                                                               const std::string& kp) {
    // Each path yields the same value type that setValueForKeyPath accepts for it, so a value read
    // here can be interpolated and written back.
    if (kp == "opacity") return p.alpha;
    if (kp == "position") return p.center;
    if (kp == "position.x") return p.center.x;
    if (kp == "position.y") return p.center.y;
    if (kp == "bounds") return p.bounds;
    if (kp == "bounds.size") return p.bounds.size;
    if (kp == "bounds.size.width") return p.bounds.size.width;
    if (kp == "bounds.size.height") return p.bounds.size.height;
    if (kp == "bounds.origin") return p.bounds.origin;
    if (kp == "transform") return p.transform;
    if (kp == "backgroundColor") return p.backgroundColor.value_or(Color::clear());
    if (kp == "cornerRadius") return p.cornerRadius;
    if (kp == "borderWidth") return p.borderWidth;
    if (kp == "borderColor") return p.borderColor;
    // A prefix test: rfind limited to position 0 matches at the start of the string or not at all.
    if (kp.rfind("transform.", 0) == 0) {
        Parts parts = decompose(p.transform);
        if (kp == "transform.rotation" || kp == "transform.rotation.z") return parts.rot;
        // The uniform scale is read from x alone: a 2 by 3 scale reads as 2, while writing this
        // path sets both axes.
        if (kp == "transform.scale") return parts.sx;
        if (kp == "transform.scale.x") return parts.sx;
        if (kp == "transform.scale.y") return parts.sy;
        if (kp == "transform.translation") return Size{parts.tx, parts.ty};
        if (kp == "transform.translation.x") return parts.tx;
        if (kp == "transform.translation.y") return parts.ty;
    }
    // Unknown paths end here, and applyPresentation then skips the animation.
    return std::nullopt;
}

void AnimationEngine::setValueForKeyPath(View::Presentation& p, const std::string& kp,
                                         const AnimationValue& v) {
    // Empty unless the value holds a double. A value of the wrong type leaves its field as it was.
    auto num = [&v]() -> std::optional<double> {
        if (auto* d = std::get_if<double>(&v)) return *d;
        return std::nullopt;
    };
    if (kp == "opacity") {
        if (auto d = num()) p.alpha = std::clamp(*d, 0.0, 1.0);
    } else if (kp == "position") {
        if (auto* c = std::get_if<Point>(&v)) p.center = *c;
    } else if (kp == "position.x") {
        if (auto d = num()) p.center.x = *d;
    } else if (kp == "position.y") {
        if (auto d = num()) p.center.y = *d;
    } else if (kp == "bounds") {
        if (auto* r = std::get_if<Rect>(&v)) p.bounds = *r;
    } else if (kp == "bounds.size") {
        if (auto* s = std::get_if<Size>(&v)) p.bounds.size = *s;
    } else if (kp == "bounds.size.width") {
        if (auto d = num()) p.bounds.size.width = *d;
    } else if (kp == "bounds.size.height") {
        if (auto d = num()) p.bounds.size.height = *d;
    } else if (kp == "bounds.origin") {
        if (auto* o = std::get_if<Point>(&v)) p.bounds.origin = *o;
    } else if (kp == "transform") {
        if (auto* t = std::get_if<AffineTransform>(&v)) p.transform = *t;
    } else if (kp == "backgroundColor") {
        if (auto* c = std::get_if<Color>(&v)) p.backgroundColor = *c;
    } else if (kp == "cornerRadius") {
        if (auto d = num()) p.cornerRadius = std::max(0.0, *d);
    } else if (kp == "borderWidth") {
        if (auto d = num()) p.borderWidth = std::max(0.0, *d);
    } else if (kp == "borderColor") {
        if (auto* c = std::get_if<Color>(&v)) p.borderColor = *c;
    } else if (kp.rfind("transform.", 0) == 0) {
        // The other parts come from the transform as it stands, so animations of rotation and of
        // translation on one view add up instead of replacing each other.
        Parts parts = decompose(p.transform);
        if (kp == "transform.rotation" || kp == "transform.rotation.z") {
            if (auto d = num()) parts.rot = *d;
        } else if (kp == "transform.scale") {
            if (auto d = num()) parts.sx = parts.sy = *d;
        } else if (kp == "transform.scale.x") {
            if (auto d = num()) parts.sx = *d;
        } else if (kp == "transform.scale.y") {
            if (auto d = num()) parts.sy = *d;
        } else if (kp == "transform.translation") {
            if (auto* s = std::get_if<Size>(&v)) {
                parts.tx = s->width;
                parts.ty = s->height;
            }
        } else if (kp == "transform.translation.x") {
            if (auto d = num()) parts.tx = *d;
        } else if (kp == "transform.translation.y") {
            if (auto d = num()) parts.ty = *d;
        } else {
            // Leaves before compose, so an unknown path does not rewrite the matrix.
            return;
        }
        p.transform = compose(parts);
    }
}

} // namespace platform::ui
