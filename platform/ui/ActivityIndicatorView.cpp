/*
 * Animates by counting: a timer advances m_phase through 0 to 11 and asks for a redraw, and draw()
 * turns the phase into the fading of twelve fixed spokes. The timer handle doubles as the
 * animating flag, so starting, stopping and hiding all hang on it.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle s) : style(s) {
    Size sz = intrinsicContentSize();
    setFrame(Rect({0, 0}, sz));
    setHidden(true);
    userInteractionEnabled = false;
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (m_timer) m_timer->invalidate();
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    bool large = style == ActivityIndicatorStyle::Large || style == ActivityIndicatorStyle::WhiteLarge;
    return large ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    m_hidesWhenStopped = h;
    // While animating, just the flag changes; stopAnimating() applies it later.
    if (!isAnimating()) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    if (m_timer) return;
    setHidden(false);
    // The timer's callback holds the view weakly, so a running animation does not keep the view
    // alive.
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = foundation::RunLoop::main().schedule(
        1.0 / 12,
        [weak] {
            if (auto v = weak.lock()) {
                auto* a = static_cast<ActivityIndicatorView*>(v.get());
                a->m_phase = (a->m_phase + 1) % 12;
                a->setNeedsDisplay();
            }
        },
        1.0 / 12);
}

void ActivityIndicatorView::stopAnimating() {
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
    if (m_hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::draw(graphics::DrawingContext& ctx, const Rect&) {
    bool white = style == ActivityIndicatorStyle::White || style == ActivityIndicatorStyle::WhiteLarge;
    Color c = color.value_or(white ? Color::white() : Color::white(0.35));
    Rect b = bounds();
    double r = std::min(b.width(), b.height()) / 2;
    ctx.setLineWidth(std::max(2.0, r / 5));
    ctx.setLineCap(graphics::LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6 - M_PI / 2;
        // Steps since spoke i was brightest: at phase 2, spoke 2 has age 0 and full alpha, spoke 1
        // age 1, and spoke 3 age 11 with about 0.21 of it. Adding 12 keeps the remainder from
        // going negative.
        int age = (m_phase - i + 12) % 12;
        ctx.setStrokeColor(c.withAlpha(c.alpha * (1.0 - age / 14.0)));
        graphics::BezierPath p;
        p.moveTo({b.midX() + std::cos(a) * r * 0.45, b.midY() + std::sin(a) * r * 0.45});
        p.lineTo({b.midX() + std::cos(a) * r * 0.9, b.midY() + std::sin(a) * r * 0.9});
        ctx.strokePath(p);
    }
}

} // namespace platform::ui
