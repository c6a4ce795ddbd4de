/*
 * Builds and runs an overlay with a bezel, an indicator and two labels, fading it in and out.
 * Showing, hiding and the fades all turn on m_shown: it changes before a fade starts, and fade
 * steps check it so that an outdated fade has no effect. A delayed hide goes through a timer that
 * a later show or hide cancels. The end of a hide goes through done, which hides the view, may
 * detach it and runs the completion. The status overlay is an ordinary instance found again
 * through a weak global, so its window keeps it alive.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/ui/Application.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// The ring or bar that shows determinate progress; it reads the overlay's progress.
class ProgressIndicatorView : public View {
public:
    ProgressIndicatorView(ProgressHUD* hud, bool bar)
        : View(Rect(0, 0, bar ? 120 : 37, bar ? 10 : 37)), m_hud(hud), m_bar(bar) {
        userInteractionEnabled = false;
    }
    void draw(graphics::DrawingContext& ctx, const Rect&) override {
        Rect b = bounds();
        Color c = m_hud->contentColor();
        double p = m_hud->progress();
        ctx.setStrokeColor(c);
        ctx.setLineWidth(2);
        if (m_bar) {
            // The inset of 1 is half the line width, which keeps the outline within the bounds.
            // The fill is inset by 3, so a 120-point bar at 0.5 fills 57 of 114 points.
            ctx.strokePath(graphics::BezierPath::roundedRect(b.insetBy(1, 1), b.height() / 2 - 1));
            ctx.setFillColor(c);
            Rect fill = b.insetBy(3, 3);
            fill.size.width *= p;
            if (fill.width() > 0) ctx.fillPath(graphics::BezierPath::roundedRect(fill, fill.height() / 2));
            return;
        }
        double r = std::min(b.width(), b.height()) / 2 - 2;
        ctx.strokeEllipse(Rect(b.midX() - r, b.midY() - r, 2 * r, 2 * r));
        if (p > 0) {
            // The sector starts at the top, and the line back to the centre makes it a pie slice:
            // on a 37-point view the ring has radius 16.5 and the slice 13.5.
            auto arc =
                graphics::BezierPath::arc(b.center(), r - 3, -M_PI / 2, -M_PI / 2 + 2 * M_PI * p, true);
            arc.lineTo(b.center());
            arc.close();
            ctx.setFillColor(c);
            ctx.fillPath(arc);
        }
    }

private:
    // Not owning: the overlay holds this view and passes itself in.
    ProgressHUD* m_hud;
    bool m_bar;
};

std::weak_ptr<ProgressHUD> g_status;

} // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    autoresizingMask = FlexibleWidth | FlexibleHeight;
}

ProgressHUD::~ProgressHUD() {
    // A pending hide has no use once the overlay is gone.
    if (m_hideTimer) m_hideTimer->invalidate();
}

void ProgressHUD::didCreate() {
    m_backgroundView = View::create(bounds());
    m_backgroundView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    m_backgroundView->setBackgroundColor(Color::clear());
    m_backgroundView->userInteractionEnabled = false;
    // Added before the bezel, so the dimming lies beneath it.
    addSubview(m_backgroundView);
    m_bezel = View::create();
    m_bezel->setBackgroundColor(Color::white(0.9, 0.95));
    m_bezel->setCornerRadius(5);
    m_bezel->userInteractionEnabled = false;
    addSubview(m_bezel);
    m_spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    m_spinner->setHidesWhenStopped(true);
    m_bezel->addSubview(m_spinner);
    m_label = Label::create();
    m_label->setFont(Font::boldSystemFont(16));
    m_label->setTextAlignment(TextAlignment::Center);
    m_detailsLabel = Label::create();
    m_detailsLabel->setFont(Font::boldSystemFont(12));
    m_detailsLabel->setTextAlignment(TextAlignment::Center);
    m_detailsLabel->setNumberOfLines(0);
    m_bezel->addSubview(m_label);
    m_bezel->addSubview(m_detailsLabel);
    // Has to follow the creation of the labels and spinner, as it skips those that don't exist
    // yet.
    setContentColor(m_contentColor);
    setAlpha(0);
    setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::create(View* view) {
    auto hud = make<ProgressHUD>(view ? view->bounds() : Rect());
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::create(View* view, const std::string& text) {
    auto hud = create(view);
    hud->setMode(ProgressHUDMode::Indeterminate);
    hud->backgroundView()->setBackgroundColor(Color::white(0, 0.2));
    hud->bezelView()->setBackgroundColor(Color(28 / 255.0, 28 / 255.0, 28 / 255.0, 1));
    hud->setContentColor(Color::white());
    hud->label()->setText(text);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
    if (!view) return nullptr;
    auto hud = create(view);
    // Added before showing, because showAnimated takes its frame from the superview and brings the
    // overlay to the front there.
    view->addSubview(hud);
    hud->showAnimated(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View* view) {
    if (!view) return nullptr;
    const auto& subs = view->subviews();
    // Walks backwards because later subviews lie on top. Only direct subviews are looked at, shown
    // or not.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
    return nullptr;
}

bool ProgressHUD::hideHUDForView(View* view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Overrides the overlay's own setting, so this way of hiding also detaches it.
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimated(animated);
    return true;
}

void ProgressHUD::setMode(ProgressHUDMode m) {
    m_mode = m;
    updateIndicator();
}

void ProgressHUD::setProgress(double p) {
    // NaN needs its own test, since clamp would let it through.
    m_progress = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
    if (m_progressIndicator) m_progressIndicator->setNeedsDisplay();
}

void ProgressHUD::setCustomView(const ViewPtr& v) {
    if (m_customView) m_customView->removeFromSuperview();
    m_customView = v;
    updateIndicator();
}

void ProgressHUD::setContentColor(const Color& c) {
    m_contentColor = c;
    if (m_label) m_label->setTextColor(c);
    if (m_detailsLabel) m_detailsLabel->setTextColor(c);
    if (m_spinner) m_spinner->color = c;
    if (m_progressIndicator) m_progressIndicator->setNeedsDisplay();
}

void ProgressHUD::updateIndicator() {
    // Before didCreate there is no bezel to put an indicator in.
    if (!m_bezel) return;
    bool indeterminate = m_mode == ProgressHUDMode::Indeterminate;
    // The spinner runs only while the overlay is shown; showAnimated sets m_shown and then calls
    // this to start it.
    if (indeterminate && m_shown) m_spinner->startAnimating();
    if (!indeterminate) m_spinner->stopAnimating();
    // Ring and bar differ in size and drawing, so a mode change replaces the view instead of
    // altering it.
    if (m_progressIndicator) {
        m_progressIndicator->removeFromSuperview();
        m_progressIndicator = nullptr;
    }
    if (m_mode == ProgressHUDMode::Determinate || m_mode == ProgressHUDMode::AnnularDeterminate ||
        m_mode == ProgressHUDMode::DeterminateHorizontalBar) {
        m_progressIndicator =
            make<ProgressIndicatorView>(this, m_mode == ProgressHUDMode::DeterminateHorizontalBar);
        m_bezel->addSubview(m_progressIndicator);
    }
    // Outside its mode the custom view is detached but still held, so switching back brings it in
    // again.
    if (m_customView) {
        if (m_mode == ProgressHUDMode::CustomView)
            m_bezel->addSubview(m_customView);
        else
            m_customView->removeFromSuperview();
    }
    setNeedsLayout();
}

void ProgressHUD::layoutSubviews() {
    if (auto* s = superview()) {
        if (bounds().size != s->bounds().size) setFrame(s->bounds());
    }
    m_backgroundView->setFrame(bounds());
    ViewPtr indicator;
    if (m_mode == ProgressHUDMode::Indeterminate)
        indicator = m_spinner;
    else if (m_mode == ProgressHUDMode::CustomView)
        indicator = m_customView;
    else if (m_mode != ProgressHUDMode::Text)
        indicator = m_progressIndicator;
    // The 80 points are 20 of margin inside the bezel and 20 outside it on both sides: a 320-point
    // overlay allows 240 points of text and a 280-point bezel.
    double maxText = std::max(0.0, bounds().width() - 80);
    Size ls = m_label->sizeThatFits({maxText, 0});
    ls.width = std::min(ls.width, maxText);
    Size ds = m_detailsLabel->sizeThatFits({maxText, 0});
    ds.width = std::min(ds.width, maxText);
    Size is = indicator ? indicator->bounds().size : Size{};
    double margin = 20, gap = 4;
    double w = std::max({is.width, ls.width, ds.width}) + 2 * margin;
    // Empty texts add neither height nor gap. A 37-point square indicator over a 60 by 20 label
    // gives a width of 100 and a height of 40 + 37 + 4 + 20 = 101, so the bezel becomes 101 square
    // with the label at y 61.
    double h = margin * 2 + is.height + (ls.height > 0 ? gap + ls.height : 0) +
               (ds.height > 0 ? gap + ds.height : 0);
    w = std::max(w, h); // a square bezel at the least
    Point c = m_center.value_or(Point{bounds().midX(), bounds().midY()});
    m_bezel->setFrame(Rect(c.x - w / 2, c.y - h / 2, w, h));
    double y = margin;
    if (indicator) {
        indicator->setFrame(Rect((w - is.width) / 2, y, is.width, is.height));
        y += is.height;
    }
    if (ls.height > 0) {
        m_label->setFrame(Rect((w - ls.width) / 2, y + gap, ls.width, ls.height));
        y += gap + ls.height;
    }
    if (ds.height > 0) m_detailsLabel->setFrame(Rect((w - ds.width) / 2, y + gap, ds.width, ds.height));
}

void ProgressHUD::showAnimated(bool animated) {
    // A hide scheduled earlier must not close the overlay that is being shown now.
    if (m_hideTimer) {
        m_hideTimer->invalidate();
        m_hideTimer = nullptr;
    }
    m_shown = true;
    setHidden(false);
    if (auto* s = superview()) {
        setFrame(s->bounds());
        s->bringSubviewToFront(std::static_pointer_cast<View>(shared_from_this()));
    }
    updateIndicator();
    layoutIfNeeded();
    if (!animated) {
        setAlpha(1);
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    // Starting from the current alpha avoids a jump when a fade-out is interrupted: from 0.4, the
    // halfway point is 0.7.
    double from = alpha();
    Tween::run(kFadeDuration, [weak, from](double t) {
        if (auto v = weak.lock())
            if (static_cast<ProgressHUD*>(v.get())->m_shown) v->setAlpha(from + (1 - from) * t);
    });
}

void ProgressHUD::hideAnimated(bool animated) {
    if (m_hideTimer) {
        m_hideTimer->invalidate();
        m_hideTimer = nullptr;
    }
    // A repeated hide stops here, after cancelling any timer, and starts no second fade.
    if (!m_shown) return;
    m_shown = false;
    auto keep = weak_from_this().lock();
    if (!animated) {
        done();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    double from = alpha();
    Tween::run(
        kFadeDuration,
        [weak, from](double t) {
            if (auto v = weak.lock())
                if (!static_cast<ProgressHUD*>(v.get())->m_shown) v->setAlpha(from * (1 - t));
        },
        [weak](bool) {
            if (auto v = weak.lock()) {
                auto* hud = static_cast<ProgressHUD*>(v.get());
                // If the overlay was shown again during the fade, it must stay up, so done is
                // skipped.
                if (!hud->m_shown) hud->done();
            }
        });
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
    // The latest delay replaces an earlier one.
    if (m_hideTimer) m_hideTimer->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    m_hideTimer = foundation::RunLoop::main().schedule(afterDelay, [weak, animated] {
        if (auto v = weak.lock()) {
            auto* hud = static_cast<ProgressHUD*>(v.get());
            // Cleared first, so that hideAnimated doesn't invalidate the timer that is just
            // firing.
            hud->m_hideTimer = nullptr;
            hud->hideAnimated(animated);
        }
    });
}

void ProgressHUD::done() {
    // Detaching may release the last other reference; this one keeps the object alive until the
    // completion has run.
    auto keep = weak_from_this().lock();
    setAlpha(0);
    setHidden(true);
    m_spinner->stopAnimating();
    if (removeFromSuperViewOnHide) removeFromSuperview();
    if (completionBlock) {
        // Runs a copy, so the block may replace or clear completionBlock while it runs.
        auto cb = completionBlock;
        cb();
    }
}

std::string ProgressHUD::displayedText() const {
    std::string t = m_label ? m_label->text() : "";
    if (m_detailsLabel && !m_detailsLabel->text().empty())
        t += (t.empty() ? "" : " ") + m_detailsLabel->text();
    return t;
}

ViewPtr ProgressHUD::hitTest(Point p, const Event* event) {
    if (m_passThrough) return nullptr;
    if (isHidden() || !userInteractionEnabled || !pointInside(p, event)) return nullptr;
    // The whole overlay takes the touch: nothing below it can be used while it shows.
    return std::static_pointer_cast<View>(shared_from_this());
}

// ---- the status overlay

void ProgressHUD::showStatus(const std::string& status, bool allowUserInteraction) {
    Window* w = Application::shared().keyWindow();
    if (!w) return;
    auto hud = g_status.lock();
    // An overlay still on the key window is reused. If the key window has changed, the old one is
    // detached and a new one made, which starts centred again.
    if (!hud || hud->superview() != w) {
        if (hud) hud->removeFromSuperview();
        hud = create(w, status);
        // Replaces the dimming that create with a text sets up.
        hud->m_backgroundView->setBackgroundColor(Color::clear());
        w->addSubview(hud);
        g_status = hud;
    }
    hud->label()->setText(status);
    hud->m_passThrough = allowUserInteraction;
    hud->showAnimated(true);
}

void ProgressHUD::dismissStatus() {
    if (auto hud = g_status.lock()) hud->hideAnimated(true);
}

void ProgressHUD::setStatusCenter(Point center) {
    // Applies to the existing overlay only, so a centre given before showStatus has made one is
    // not kept.
    if (auto hud = g_status.lock()) {
        hud->m_center = center;
        hud->setNeedsLayout();
        hud->layoutIfNeeded();
    }
}

std::shared_ptr<ProgressHUD> ProgressHUD::statusHUD() {
    return g_status.lock();
}

} // namespace platform::ui
