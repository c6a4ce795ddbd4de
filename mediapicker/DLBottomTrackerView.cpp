/*
 * Moves a tracker view about in a slide bar's scroll view, behind the titles. Adding it to a bar
 * fixes its height and vertical position and stores the bar; until then the selection and swipe
 * methods return without effect. Both of those change only x and width, which they take from the
 * title's label converted to the scroll view's coordinates.
 */
#include "mediapicker/DLBottomTrackerView.h"

#include "mediapicker/DLSlideBarView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

void DLBottomTrackerView::addToSlideBar(DLSlideBarView* bar, double x) {
    if (!bar || !bar->scrollView) return;
    const gfx::Size s = frame().size;
    const double sh = bar->scrollView->frame().height();
    setFrame(gfx::Rect(x - 10, sh - bottomPadding - s.height - 2, s.width + 20, s.height + 6));
    const gfx::Rect sf = bar->scrollView->frame();
    setCenter({sf.origin.x + sf.width() / 2, sf.origin.y + sf.height() / 2});
    // Index 0 puts the tracker behind the titles, which the bar has added before this call.
    bar->scrollView->insertSubview(std::static_pointer_cast<ui::View>(shared_from_this()), 0);
    // A plain pointer that owns nothing: the bar must outlive later calls on this tracker.
    basedSlidebarView = bar;
    setCornerRadius(frame().height() / 2);
    setClipsToBounds(true);
    // Zero makes the next selection move at once; selectAtIndex then sets 0.3 for the ones after
    // it.
    animeTime = 0;
}

void DLBottomTrackerView::selectAtIndex(std::int64_t, ui::View* itemView) {
    auto* item = dynamic_cast<DLSlideBarItemViewProtocol*>(itemView);
    if (!item || !basedSlidebarView || !basedSlidebarView->scrollView) return;
    auto sv = basedSlidebarView->scrollView;
    const double screenW = ui::Screen::main().bounds().width();
    // A narrower row is already centred by the bar's left inset and needs no scrolling.
    if (sv->contentSize().width >= screenW) {
        const gfx::Rect f = itemView->frame();
        const double cx = f.origin.x + f.width() / 2;
        sv->scrollRectToVisible(
            gfx::Rect(cx - sv->frame().width() / 2, f.origin.y, sv->frame().width(), f.height()), true);
    }
    auto label = item->trackOnView();
    const gfx::Rect lr = label->convertRectTo(label->bounds(), sv.get());
    gfx::Rect target = frame();
    // The tracker reaches 10 points past the label on both sides: with no padding, a label at x
    // 100 and 40 wide gives x 90 and width 60.
    target.origin.x = lr.origin.x + leftPadding - 10;
    target.size.width = lr.width() - leftPadding - rightPadding + 20;
    if (animeTime > 0)
        ui::View::animateWithDuration(animeTime, [this, target] { setFrame(target); });
    else
        setFrame(target);
    animeTime = 0.3;
}

void DLBottomTrackerView::switchingFromIndex(std::int64_t from, ui::View* fromView, std::int64_t to,
                                             ui::View* toView, float percent) {
    auto* fromItem = dynamic_cast<DLSlideBarItemViewProtocol*>(fromView);
    if (!fromItem || !basedSlidebarView || !basedSlidebarView->scrollView) return;
    auto sv = basedSlidebarView->scrollView;
    const double p = percent;
    auto fromLabel = fromItem->trackOnView();
    const gfx::Rect fr = fromLabel->convertRectTo(fromLabel->bounds(), sv.get());
    const double fromX = fr.origin.x + leftPadding;
    const double fromW = fr.width() - leftPadding - rightPadding;
    // Without a target title the tracker keeps its width and heads one width to the side: from x
    // 100 and width 40, moving right, it aims at 140.
    double toX = 0, toW = fromW;
    gfx::Rect toFrame;
    if (auto* toItem = dynamic_cast<DLSlideBarItemViewProtocol*>(toView)) {
        auto toLabel = toItem->trackOnView();
        const gfx::Rect tr = toLabel->convertRectTo(toLabel->bounds(), sv.get());
        toX = tr.origin.x + leftPadding;
        toW = tr.width() - leftPadding - rightPadding;
        toFrame = toView->frame();
    } else {
        toX = from < to ? fromX + fromW : fromX - fromW;
    }
    // Halfway from x 100, width 40 to x 160, width 60 this gives x 130 and width 50, so the frame
    // is set to x 120 and width 70.
    const double x = fromX + (toX - fromX) * p;
    const double w = toW * p + fromW * (1 - p);
    gfx::Rect f = frame();
    setFrame(gfx::Rect(x - 10, f.origin.y, w + 20, f.height()));
    const double screenW = ui::Screen::main().bounds().width();
    if (sv->contentSize().width >= screenW && toView) {
        const gfx::Rect ff = fromView->frame();
        const double scrollW = sv->frame().width();
        const double oldX = ff.origin.x + ff.width() / 2 - scrollW / 2;
        const double newX = toFrame.origin.x + toFrame.width() / 2 - scrollW / 2;
        platform::foundation::log::logf(platform::foundation::log::Level::Debug, "OLD: %.2f NEW: %.2f", oldX,
                                        newX);
        // Not animated, since the position already follows the swipe's own percentage.
        sv->scrollRectToVisible(
            gfx::Rect(oldX + (newX - oldX) * p, toFrame.origin.y, scrollW, toFrame.height()), false);
    }
}

} // namespace mediapicker
