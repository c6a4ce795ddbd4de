/*
 * Draws a centred row of page dots and turns a tap into a step of one page. The setters and the
 * tap all change the current page through setCurrentPage, which keeps it within the pages; the tap
 * then sends the event itself.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

void PageControl::setNumberOfPages(int n) {
    m_pages = std::max(0, n);
    // Clamps again against the new count: going from 5 pages to 3 moves page 4 to 2.
    setCurrentPage(m_current);
    updateHidden();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int p) {
    p = std::clamp(p, 0, std::max(0, m_pages - 1));
    if (p == m_current) return;
    m_current = p;
    setNeedsDisplay();
}

void PageControl::updateHidden() {
    if (hidesForSinglePage) setHidden(m_pages <= 1);
}

Size PageControl::sizeForNumberOfPages(int n) const {
    if (n <= 0) return {0, 0};
    // Three dots are 3 * 7 + 2 * 9 = 39 wide.
    return {n * kDotSize + (n - 1) * kDotSpacing, 37};
}

void PageControl::endTracking(Touch* touch, const Event*) {
    if (!touchIsInside(touch) || m_pages <= 1) return;
    Point p = touch->locationInView(this);
    int next = p.x < bounds().midX() ? m_current - 1 : m_current + 1;
    // A step past either end changes nothing, so it sends no event.
    if (next < 0 || next >= m_pages) return;
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::draw(graphics::DrawingContext& ctx, const Rect&) {
    Size s = sizeForNumberOfPages(m_pages);
    double x = bounds().midX() - s.width / 2;
    double y = bounds().midY() - kDotSize / 2;
    for (int i = 0; i < m_pages; ++i) {
        ctx.setFillColor(i == m_current ? currentPageIndicatorTintColor.value_or(Color::white())
                                        : pageIndicatorTintColor.value_or(Color::white(1, 0.3)));
        ctx.fillEllipse(Rect(x + i * (kDotSize + kDotSpacing), y, kDotSize, kDotSize));
    }
}

} // namespace platform::ui
