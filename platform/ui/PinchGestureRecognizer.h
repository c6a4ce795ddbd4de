#pragma once
// Two fingers moving apart or together: scale = current distance / distance at the start
// (1 at the start), velocity in scale per second. Setting the scale rebases it.

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    PinchGestureRecognizer() = default;
    explicit PinchGestureRecognizer(std::function<void(PinchGestureRecognizer&)> action);
    static std::shared_ptr<PinchGestureRecognizer>
    create(std::function<void(PinchGestureRecognizer&)> action = {});
    std::string className() const override { return "UIPinchGestureRecognizer"; }

    double scale() const { return m_scale; }
    void setScale(double s);
    double velocity() const { return m_velocity; }
    // Points the finger distance must change before the gesture begins.
    double hysteresis = 4;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;
    double m_startDistance = 0;
    double m_scale = 1;
    double m_velocity = 0;
    double m_lastTime = 0;
};

} // namespace platform::ui
