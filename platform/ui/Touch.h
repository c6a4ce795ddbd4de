#pragma once
// One finger on the screen for the length of its contact: where it is, where it was,
// its phase, how many quick taps it made and when it last changed (run-loop clock).
// The window owns its touches; views and recognisers see them by pointer while they last.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace platform::ui {

using graphics::Point;
class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    Touch(int fingerId, Window* window, Point windowLocation, double timestamp);

    int fingerId() const { return m_fingerId; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    // The view hit at touch-down (kept alive while the touch lasts).
    View* view() const { return m_view.get(); }
    Window* window() const { return m_window; }

    // `view == nullptr` gives window coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point windowLocation() const { return m_location; }

    // The recognisers that take part in this touch's sequence (hit view and its ancestors).
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_recognizers;
    }

private:
    friend class Window;
    friend class GestureRecognizer;
    friend class GestureArbiter;
    int m_fingerId;
    Window* m_window;
    std::shared_ptr<View> m_view;
    TouchPhase m_phase = TouchPhase::Began;
    Point m_location;
    Point m_previous;
    double m_timestamp;
    int m_tapCount = 1;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    // Delivery to the hit view: cancelled by a recognised gesture, or held back while a
    // recogniser that delays touches is still undecided.
    bool m_viewCancelled = false;
    bool m_beganDelivered = false;
    bool m_beganHeld = false;
    bool m_endHeld = false;
};

} // namespace platform::ui
