/*
 * Flips the on state when a touch is lifted inside, then reports it, and draws the track and thumb
 * for that state.
 */
#include "platform/ui/Switch.h"

namespace platform::ui {

void Switch::setOn(bool on, bool) {
    if (m_on == on) return;
    m_on = on;
    setNeedsDisplay();
}

void Switch::endTracking(Touch* touch, const Event*) {
    if (!touchIsInside(touch)) return;
    setOn(!m_on);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect b = bounds();
    double r = b.height() / 2;
    Color track = m_on ? onTintColor.value_or(Color(0.2, 0.78, 0.35)) : Color::white(0.9);
    ctx.setFillColor(track);
    ctx.fillPath(graphics::BezierPath::roundedRect(b, r));
    // Leaves a gap of 2 around the thumb: at 51 by 31 it is 27 wide, with its left edge at 2 when
    // off and 22 when on.
    double d = b.height() - 4;
    Rect thumb(m_on ? b.maxX() - 2 - d : b.x() + 2, b.y() + 2, d, d);
    ctx.setFillColor(thumbTintColor.value_or(Color::white()));
    ctx.fillEllipse(thumb);
}

} // namespace platform::ui
