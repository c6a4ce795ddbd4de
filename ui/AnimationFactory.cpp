/*
 * Picks the loading drawer for a type number and builds the round dot and the looping colour
 * change for drawers.
 */
#include "ui/AnimationFactory.h"

#include "ui/RotatingCircle.h"
#include "ui/SpinningDot.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;

std::shared_ptr<VRLoadingAnimationDelegate> AnimationFactory::animationForType(long type) {
    if (type == 0) return std::make_shared<RotatingCircle>();
    if (type == 1) return std::make_shared<SpinningDot>();
    return nullptr;
}

ViewPtr AnimationFactory::makeDot(const Color& color, double d, Point origin) {
    auto dot = View::create(Rect(origin.x, origin.y, d, d));
    dot->setBackgroundColor(color);
    dot->setCornerRadius(d / 2);
    dot->userInteractionEnabled = false;
    return dot;
}

std::optional<LayerAnimation> AnimationFactory::colorAnimation(const std::vector<Color>& colors) {
    // One colour has nothing to change to, so callers must handle getting no animation.
    if (colors.size() < 2) return std::nullopt;
    auto a = LayerAnimation::keyframe("backgroundColor");
    for (auto& c : colors)
        a.values.emplace_back(c);
    a.duration = 2;
    // Running back over the same 2 seconds avoids a jump from the last colour to the first; a full
    // cycle takes 4.
    a.autoreverses = true;
    a.repeatCount = INFINITY;
    return a;
}

} // namespace tintora
