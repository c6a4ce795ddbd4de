/*
 * Creates a touch and converts its window position into a view's coordinates.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace platform::ui {

// The previous location starts equal to the current one, so the first difference between them is
// zero rather than a jump.
Touch::Touch(int fingerId, Window* window, Point windowLocation, double timestamp)
    : m_fingerId(fingerId), m_window(window), m_location(windowLocation), m_previous(windowLocation),
      m_timestamp(timestamp) {}

Point Touch::locationInView(const View* view) const {
    if (!view) return m_location;
    return view->convertPointFrom(m_location, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
    if (!view) return m_previous;
    return view->convertPointFrom(m_previous, nullptr);
}

} // namespace platform::ui
