#pragma once
// Begins once the required fingers have stayed down for `minimumPressDuration` seconds
// without moving more than `allowableMovement` points; reports Changed as they move and
// Ended when they lift. With `numberOfTapsRequired` > 0 that many quick taps come first.

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    LongPressGestureRecognizer() = default;
    explicit LongPressGestureRecognizer(std::function<void(LongPressGestureRecognizer&)> action);
    static std::shared_ptr<LongPressGestureRecognizer>
    create(std::function<void(LongPressGestureRecognizer&)> action = {});
    std::string className() const override { return "UILongPressGestureRecognizer"; }

    double minimumPressDuration = 0.5;
    int numberOfTouchesRequired = 1;
    int numberOfTapsRequired = 0;
    double allowableMovement = 10;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    void pressed();
    int m_taps = 0;
    bool m_pressing = false;
    std::vector<std::pair<Touch*, Point>> m_starts;
};

} // namespace platform::ui
