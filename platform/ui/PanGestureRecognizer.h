#pragma once
// A drag: begins when the centroid of the fingers has moved `hysteresis` (10) points,
// then reports the translation since the start and the velocity (points per second on
// the run-loop clock). Adding or lifting a finger does not make the translation jump.

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace platform::ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    PanGestureRecognizer() = default;
    explicit PanGestureRecognizer(std::function<void(PanGestureRecognizer&)> action);
    static std::shared_ptr<PanGestureRecognizer>
    create(std::function<void(PanGestureRecognizer&)> action = {});
    std::string className() const override { return "UIPanGestureRecognizer"; }

    std::size_t minimumNumberOfTouches = 1;
    std::size_t maximumNumberOfTouches = static_cast<std::size_t>(-1);
    double hysteresis = 10;

    // In the coordinate system of `view` (the window's for nullptr).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;

protected:
    // Window-coordinate translation since the start.
    Point rawTranslation() const;

private:
    Point centroid() const;
    void sample();
    void rebase(Point before);
    Point m_start;  // window coordinates
    Point m_offset; // added to centroid − start (setTranslation, finger changes)
    Point m_lastCentroid;
    std::deque<std::pair<double, Point>> m_samples; // (time, raw translation)
    Point m_velocity;
};

} // namespace platform::ui
