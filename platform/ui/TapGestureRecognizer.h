#pragma once
// Recognises one or more quick taps of a number of fingers. The gesture fails when a
// finger moves more than `allowableMovement` points, when more fingers touch than
// required, or when the next tap of a multi-tap does not come down within
// `maximumTapInterval` seconds of the previous lift.

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    TapGestureRecognizer() = default;
    explicit TapGestureRecognizer(std::function<void(TapGestureRecognizer&)> action);
    static std::shared_ptr<TapGestureRecognizer>
    create(std::function<void(TapGestureRecognizer&)> action = {});
    std::string className() const override { return "UITapGestureRecognizer"; }

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    double allowableMovement = 10;
    double maximumTapInterval = 0.35;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    int m_taps = 0;
    int m_maxFingers = 0;
    int m_down = 0;
    std::vector<std::pair<Touch*, Point>> m_starts;
    Point m_firstTapLocation;
};

} // namespace platform::ui
