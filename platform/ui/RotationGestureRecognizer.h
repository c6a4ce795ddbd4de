#pragma once
// Two fingers turning: rotation in radians since the start (clockwise positive on the
// y-down screen), velocity in radians per second. Setting the rotation rebases it.

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

class RotationGestureRecognizer : public GestureRecognizer {
public:
    RotationGestureRecognizer() = default;
    explicit RotationGestureRecognizer(std::function<void(RotationGestureRecognizer&)> action);
    static std::shared_ptr<RotationGestureRecognizer>
    create(std::function<void(RotationGestureRecognizer&)> action = {});
    std::string className() const override { return "UIRotationGestureRecognizer"; }

    double rotation() const { return m_rotation; }
    void setRotation(double radians);
    double velocity() const { return m_velocity; }
    // Radians the fingers must turn before the gesture begins.
    double hysteresis = 0.07;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

private:
    double angle() const;
    double m_lastAngle = 0; // unwrapped
    double m_turned = 0;    // total turn since the start
    double m_base = 0;      // m_rotation = m_turned − m_base
    double m_rotation = 0;
    double m_velocity = 0;
    double m_lastTime = 0;
};

} // namespace platform::ui
