/*
 * Draws three balls that shrink and grow in turn. Starting stores the clock time and a repeating
 * timer whose ticks only ask for a redraw; drawing then works out each ball's size from the time
 * elapsed. No size is kept between frames, so a late tick skips ahead instead of slowing the
 * pulse. The timer pointer doubles as the running flag.
 */
#include "ui/ActivityIndicatorAnimationView.h"

#include "platform/graphics/DrawingContext.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::foundation::RunLoop;

namespace {
constexpr int kBalls = 3;
constexpr double kSpacing = 2;
constexpr double kFrame = 1.0 / 60;
// Where in a pulse the ball is smallest.
constexpr double kSmallestAt = 0.3;
} // namespace

ActivityIndicatorAnimationView::ActivityIndicatorAnimationView(const ui::Rect& frame, Type type,
                                                               ui::Color color)
    : View(frame), type(type), color(color) {
    setHidden(true);
    userInteractionEnabled = false;
    setBackgroundColor(ui::Color::clear());
}

ActivityIndicatorAnimationView::~ActivityIndicatorAnimationView() {
    if (m_timer) m_timer->invalidate();
}

void ActivityIndicatorAnimationView::startAnimating() {
    setHidden(false);
    // A second start keeps the running timer and its start time, so the pulse does not jump.
    if (m_timer) return;
    m_started = RunLoop::main().now();
    // A strong pointer would form a cycle from view to timer to block, and the destructor would
    // not run.
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = RunLoop::main().schedule(
        kFrame,
        [weak] {
            if (auto v = weak.lock()) v->setNeedsDisplay();
        },
        kFrame);
    setNeedsDisplay();
}

void ActivityIndicatorAnimationView::stopAnimating() {
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
    setHidden(true);
}

double ActivityIndicatorAnimationView::ballScale(int index) const {
    if (!m_timer) return 1;
    const double t = RunLoop::main().now() - m_started - kBallDelay * (index + 1);
    if (t <= 0) return 1;
    // Down to the smallest over the first part of the pulse, back up over the rest.
    const double p = std::fmod(t, kPulseDuration) / kPulseDuration;
    // Ball 0 at 0.345 s has t = 0.225 and p = 0.3, so f peaks at 1 and the scale is 0.3.
    const double f = p < kSmallestAt ? p / kSmallestAt : 1 - (p - kSmallestAt) / (1 - kSmallestAt);
    return 1 - (1 - kSmallestScale) * f;
}

void ActivityIndicatorAnimationView::draw(platform::graphics::DrawingContext& ctx, const ui::Rect& rect) {
    View::draw(ctx, rect);
    const auto b = bounds();
    // Bounds of 40 by 40 give (40 - 4) / 3 = 12 per ball.
    const double side = std::max(0.0, (std::min(b.width(), b.height()) - kSpacing * (kBalls - 1)) / kBalls);
    if (side <= 0) return;
    const double left = b.midX() - (side * kBalls + kSpacing * (kBalls - 1)) / 2;
    ctx.setFillColor(color);
    for (int i = 0; i < kBalls; ++i) {
        const double s = side * ballScale(i);
        const double cx = left + side / 2 + i * (side + kSpacing);
        ctx.fillEllipse(ui::Rect(cx - s / 2, b.midY() - s / 2, s, s));
    }
}

} // namespace tintora
