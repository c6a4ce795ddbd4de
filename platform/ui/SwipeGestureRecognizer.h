/*
 * Declares the swipe recogniser with its tunable limits and the small state it keeps during one
 * attempt. The limits are public fields read as touches arrive, so a change applies from the next
 * touch event.
 */
#pragma once
// A quick stroke in one of the allowed directions: recognised once the fingers travel
// `minimumDistance` points mostly along that direction within `maximumDuration` seconds.

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// One bit per direction, so several can be combined with | into the recogniser's mask.
enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    SwipeGestureRecognizer() = default;
    explicit SwipeGestureRecognizer(std::function<void(SwipeGestureRecognizer&)> action);
    static std::shared_ptr<SwipeGestureRecognizer>
    create(std::function<void(SwipeGestureRecognizer&)> action = {});
    std::string className() const override { return "UISwipeGestureRecognizer"; }

    // A mask of SwipeDirection bits; Left | Right, which is 3, accepts both horizontal strokes.
    unsigned direction = SwipeDirectionRight;
    int numberOfTouchesRequired = 1;
    double minimumDistance = 50;
    double maximumDuration = 0.5;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    Point centroid() const;
    Point m_start;
    double m_startTime = 0;
    // Highest number of fingers seen in this attempt; zero means none has begun and the start time
    // is not set.
    int m_maxFingers = 0;
};

} // namespace platform::ui
