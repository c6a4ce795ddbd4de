/*
 * Stores a clamped progress and fills that share of the width over the track, redrawing only when
 * the value changes.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void ProgressView::setProgress(double p, bool) {
    // NaN counts as 0, as clamp would pass it on.
    p = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
    if (p == m_progress) return;
    m_progress = p;
    setNeedsDisplay();
}

void ProgressView::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(trackTintColor.value_or(Color::white(0.85)));
    ctx.fillRect(b);
    ctx.setFillColor(progressTintColor.value_or(effectiveTintColor()));
    ctx.fillRect(Rect(b.x(), b.y(), b.width() * m_progress, b.height()));
}

} // namespace platform::ui
