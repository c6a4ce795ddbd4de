/*
 * Builds and drives a dark overlay with headings, a progress pie, a percentage and a Cancel
 * button. `didCreate` makes the subviews once, `layoutSubviews` places them around the vertical
 * centre, and the other methods rely on them existing. `showProgress` fades the overlay in, resets
 * it and chooses the headings; `setProgress` then moves the pie and the text together, and
 * `hideProgress` fades it out. Cancel only hides its button and tells the delegate, so the overlay
 * stays up until `hideProgress`.
 */
#include "mediapicker/PickerDownloadProgress.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

// Stored as given; `draw` limits it to the range 0 to 1.
void PickerCircularProgressView::setProgress(float p) {
    m_progress = p;
    setNeedsDisplay();
}

void PickerCircularProgressView::draw(gfx::DrawingContext& ctx, const gfx::Rect& rect) {
    View::draw(ctx, rect);
    const gfx::Rect b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    const gfx::Point c{b.width() / 2, b.height() / 2};
    ctx.setStrokeColor(trackColor);
    ctx.setLineWidth(2);
    // Inset by half the line width so the ring is not cut off: in a 96-point view the ellipse runs
    // from 1 to 95 and its stroke from 0 to 96.
    ctx.strokeEllipse(gfx::Rect(c.x - r + 1, c.y - r + 1, 2 * r - 2, 2 * r - 2));
    ctx.setFillColor(trackColor.withAlpha(trackColor.alpha * 0.3));
    // The disc has the pie's radius, r - 4, which leaves a gap of 2 inside the ring.
    ctx.fillEllipse(gfx::Rect(c.x - r + 4, c.y - r + 4, 2 * r - 8, 2 * r - 8));
    const double p = std::clamp(static_cast<double>(m_progress), 0.0, 1.0);
    if (p <= 0) return;
    gfx::BezierPath pie;
    // Starts at twelve o'clock; a progress of 0.25 ends at angle 0, three o'clock.
    const double start = -std::numbers::pi / 2;
    // Starting at the centre makes the closed path a wedge; the arc alone would close along its
    // chord.
    pie.moveTo(c);
    pie.addArc(c, r - 4, start, start + p * 2 * std::numbers::pi, true);
    pie.close();
    ctx.setFillColor(tintColor);
    ctx.fillPath(pie);
}

std::shared_ptr<PickerDownloadProgress>
PickerDownloadProgress::initWithParentView(const ui::ViewPtr& parent) {
    auto v = ui::make<PickerDownloadProgress>(parent ? parent->frame() : gfx::Rect());
    if (parent) {
        v->setCenter(parent->center());
        // The parent's bounds are in the coordinates its subviews use, so the overlay covers it
        // whole. This replaces the frame and centre set before.
        v->setFrame(parent->bounds());
        v->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
        parent->addSubview(v);
    }
    return v;
}

void PickerDownloadProgress::didCreate() {
    setBackgroundColor(gfx::Color::black().withAlpha(0.75));
    accessibilityIdentifier = "viewProgress";
    auto label = [this](const std::string& id, double size, bool bold) {
        auto l = ui::Label::create();
        l->setFont(bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size));
        l->setTextColor(gfx::Color::white());
        l->setTextAlignment(ui::TextAlignment::Center);
        l->accessibilityIdentifier = id;
        addSubview(l);
        return l;
    };
    lblHeader1 = label("lblHeader1", 22, true);
    lblHeader2 = label("lblHeader2", 15, false);
    lblDownloadProgress = label("lblDownloadProgress", 17, true);
    lblCompletionCount = label("lblCompletionCount", 13, false);
    lblCompletionCount->setHidden(true);
    lblMsg = label("lblMsg", 13, false);
    lblMsg->setText("Please keep the app open while your photos arrive.");
    viewDownloadProgress = ui::make<PickerCircularProgressView>(gfx::Rect(0, 0, 96, 96));
    viewDownloadProgress->accessibilityIdentifier = "viewDownloadProgress";
    addSubview(viewDownloadProgress);
    btnCancel = ui::Button::create(ui::ButtonType::System);
    btnCancel->setTitle("Cancel");
    btnCancel->setTitleColor(gfx::Color::white());
    btnCancel->setFont(gfx::Font::boldSystemFont(16));
    btnCancel->setBorderWidth(1.5);
    btnCancel->setBorderColor(gfx::Color::white());
    btnCancel->setCornerRadius(20);
    btnCancel->accessibilityIdentifier = "btnDownloadCancelPressed";
    // The button belongs to this view, so a strong pointer in its handler would keep both alive.
    // `weak_from_this` needs an owning shared_ptr, which does not exist yet in a constructor.
    std::weak_ptr<ui::View> weak = weak_from_this();
    btnCancel->addTarget(
        [weak](ui::Control&) {
            if (auto s = std::static_pointer_cast<PickerDownloadProgress>(weak.lock()))
                s->btnDownloadCancelPressed();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnCancel);
    initializaion();
}

void PickerDownloadProgress::layoutSubviews() {
    View::layoutSubviews();
    const gfx::Rect b = bounds();
    // The rows reach from 150 above the centre to 136 below it: in a view 800 high the first
    // heading starts at 250 and the button ends at 536.
    const double cy = b.height() / 2;
    lblHeader1->setFrame(gfx::Rect(20, cy - 150, b.width() - 40, 30));
    lblHeader2->setFrame(gfx::Rect(20, cy - 118, b.width() - 40, 22));
    viewDownloadProgress->setFrame(gfx::Rect(b.width() / 2 - 48, cy - 80, 96, 96));
    lblDownloadProgress->setFrame(gfx::Rect(20, cy + 24, b.width() - 40, 24));
    // This row and the message below it overlap (50 to 70 and 56 to 76 under the centre), so they
    // cannot both be shown; the count stays hidden.
    lblCompletionCount->setFrame(gfx::Rect(20, cy + 50, b.width() - 40, 20));
    lblMsg->setFrame(gfx::Rect(20, cy + 56, b.width() - 40, 20));
    btnCancel->setFrame(gfx::Rect(b.width() / 2 - 60, cy + 96, 120, 40));
}

void PickerDownloadProgress::initializaion() {
    // Both colours are the same, yet the pie stands out, because `draw` fills the disc behind it
    // at 0.3 of the track's opacity.
    viewDownloadProgress->tintColor = gfx::Color::white(1, 0.7);
    viewDownloadProgress->trackColor = gfx::Color::white(1, 0.7);
    viewDownloadProgress->setProgress(0);
}

std::string PickerDownloadProgress::progressText(double p) {
    // Cuts off, does not round: 0.056 gives "05 %", and 0.004 gives 0 and so "Processing...".
    // There is no upper limit here: 1.5 reads "150 %" while the pie is merely full.
    const long n = static_cast<long>(p * 100);
    if (n < 1) return "Processing...";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld %s", n, "%");
    return buf;
}

void PickerDownloadProgress::setProgress(double p) {
    viewDownloadProgress->setProgress(static_cast<float>(p));
    lblDownloadProgress->setText(progressText(p));
}

void PickerDownloadProgress::updateCompletionCount(std::int64_t done, std::int64_t total) {
    lblCompletionCount->setText(std::to_string(done) + "/" + std::to_string(total));
    lblCompletionCount->setHidden(true);
}

// Also replaces the headings, so it has to come after `showProgress` for its own to remain.
void PickerDownloadProgress::showCancelBtn() {
    btnCancel->setHidden(false);
    lblHeader1->setText("DOWNLOADING");
    lblHeader2->setText("from iCloud");
}

void PickerDownloadProgress::showProgress(std::int64_t kind) {
    ui::View::animateWithDuration(0.3, [this] { setAlpha(1); });
    setProgress(0);
    // The row number is the `kind` callers pass, so the order must stay: 3 is "RESTORING", "to
    // Main Album". A new row also needs the range check below widened.
    static const char* const kHeadings[][2] = {{"IMPORTING", "from library"}, {"MOVING", "from Album"},
                                               {"DELETING", "from Album"},    {"RESTORING", "to Main Album"},
                                               {"DELETING", "from Trash"},    {"DELETING", "Album"}};
    // An unknown kind keeps the headings of the previous run.
    if (kind >= 0 && kind <= 5) {
        lblHeader1->setText(kHeadings[kind][0]);
        lblHeader2->setText(kHeadings[kind][1]);
    }
}

void PickerDownloadProgress::hideProgress() {
    // Changes only the opacity; the view stays in its parent and can be shown again.
    ui::View::animateWithDuration(0.3, [this] { setAlpha(0); });
}

void PickerDownloadProgress::btnDownloadCancelPressed() {
    // Hidden before the delegate is told, so one download cannot be cancelled twice.
    // `showProgress` does not bring the button back; `showCancelBtn` does.
    btnCancel->setHidden(true);
    if (auto d = customDelegate.lock()) d->cancelDownload();
}

} // namespace mediapicker
