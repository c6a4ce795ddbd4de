#pragma once
// Option bits of block animations, with the platform's values: behaviour flags in the low
// bits, the timing curve in bits 16–19, the transition style in bits 20–23.

namespace platform::ui {

enum AnimationOption : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1u << 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionOverrideInheritedDuration = 1u << 5,
    AnimationOptionOverrideInheritedCurve = 1u << 6,
    AnimationOptionAllowAnimatedContent = 1u << 7,
    AnimationOptionShowHideTransitionViews = 1u << 8,

    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,

    AnimationOptionTransitionNone = 0u << 20,
    AnimationOptionTransitionFlipFromLeft = 1u << 20,
    AnimationOptionTransitionFlipFromRight = 2u << 20,
    AnimationOptionTransitionCurlUp = 3u << 20,
    AnimationOptionTransitionCurlDown = 4u << 20,
    AnimationOptionTransitionCrossDissolve = 5u << 20,
    AnimationOptionTransitionFlipFromTop = 6u << 20,
    AnimationOptionTransitionFlipFromBottom = 7u << 20,
};

// Keyframe animations share the flags above; these pick how keyframes are joined.
enum KeyframeAnimationOption : unsigned {
    KeyframeAnimationOptionCalculationModeLinear = 0u << 10,
    KeyframeAnimationOptionCalculationModeDiscrete = 1u << 10,
    KeyframeAnimationOptionCalculationModePaced = 2u << 10,
    KeyframeAnimationOptionCalculationModeCubic = 3u << 10,
    KeyframeAnimationOptionCalculationModeCubicPaced = 4u << 10,
};

constexpr unsigned kAnimationCurveMask = 0xFu << 16;
constexpr unsigned kAnimationTransitionMask = 0xFu << 20;

} // namespace platform::ui
