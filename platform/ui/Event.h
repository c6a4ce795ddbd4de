#pragma once
// A touch event: the touches on screen at one moment, the ones that changed among them,
// and the time on the run-loop clock.

#include <set>
#include <vector>

namespace platform::ui {

class Touch;
class View;
class GestureRecognizer;

class Event {
public:
    enum class Type { Touches };

    Event(double timestamp, std::vector<Touch*> allTouches)
        : m_timestamp(timestamp), m_all(std::move(allTouches)) {}

    Type type() const { return Type::Touches; }
    double timestamp() const { return m_timestamp; }
    std::set<Touch*> allTouches() const { return {m_all.begin(), m_all.end()}; }
    // Touches whose hit view is `view` or one of its descendants.
    std::set<Touch*> touchesForView(const View* view) const;
    std::set<Touch*> touchesForGestureRecognizer(const GestureRecognizer* g) const;

private:
    double m_timestamp;
    std::vector<Touch*> m_all;
};

} // namespace platform::ui
