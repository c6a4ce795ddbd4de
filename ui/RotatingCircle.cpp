/*
 * Adds a replicator view to the given layer and drives it with two levels of endless animation.
 * Each dot moves, shrinks and optionally changes colour on its own, while the replicator that
 * holds them all turns as one.
 */
#include "ui/RotatingCircle.h"

#include "ui/AnimationFactory.h"
#include "ui/ReplicatorView.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;

void RotatingCircle::setupLayer(View& layer, Size size, const std::vector<Color>& colors) {
    // Dots are a tenth of the requested width, but are centred on the layer's bounds: width 50 in
    // a layer 100 wide gives d = 5 and x = 47.5.
    const double d = size.width / 10;
    const double W = layer.bounds().width(), H = layer.bounds().height();
    const Color first = colors.empty() ? Color::black() : colors.front();
    const Point origin{(W - d) / 2, (H - d) / 2};

    auto replicator = ReplicatorView::create(layer.bounds());
    replicator->accessibilityIdentifier = "replicator";
    replicator->instanceCount = 4;
    replicator->instanceDelay = 0.1;
    // A quarter turn per instance spreads the four evenly.
    replicator->instanceRotation = 2 * M_PI / 4;
    layer.addSubview(replicator);

    auto bounce = LayerAnimation::basic("position.y");
    bounce.toValue = origin.y + 50;
    bounce.duration = 0.5;
    // Half a second out and half back make a one-second cycle. With the 0.1 delay, the last dot
    // runs 0.3 seconds behind the first.
    bounce.autoreverses = true;
    bounce.timingFunction = TimingFunction::EaseInEaseOut;
    bounce.repeatCount = INFINITY;
    auto scale = LayerAnimation::basic("transform.scale");
    scale.toValue = 0.8;
    scale.duration = 0.5;
    scale.autoreverses = true;
    scale.timingFunction = TimingFunction::EaseInEaseOut;
    scale.repeatCount = INFINITY;
    std::vector<std::pair<std::string, LayerAnimation>> dotAnimations = {{"animation", bounce},
                                                                         {"scaleAnimation", scale}};
    if (auto c = AnimationFactory::colorAnimation(colors)) dotAnimations.emplace_back("colorAnimation", *c);
    replicator->replicate([=] { return AnimationFactory::makeDot(first, d, origin); }, dotAnimations);

    auto rotation = LayerAnimation::basic("transform.rotation");
    // Negative, so it turns against the direction in which the instances are laid out, once every
    // six seconds.
    rotation.toValue = -2 * M_PI;
    rotation.duration = 6;
    rotation.timingFunction = TimingFunction::EaseInEaseOut;
    rotation.repeatCount = INFINITY;
    replicator->addAnimation(rotation, "rotationAnimation");
}

} // namespace tintora
