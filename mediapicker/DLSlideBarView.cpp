/*
 * Lays title views out in a row inside a scroll view and keeps the titles and the tracker in step
 * with the selection. The owner sets the item views and the tracker first, then calls
 * rebuildTabbar, which frames the titles and hands the bar to the tracker. Selections and swipes
 * reach both through casts to their protocols, so a view without the protocol is passed over. A
 * tap runs the same selection code and then tells the delegate; a selection made by code does not.
 */
#include "mediapicker/DLSlideBarView.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

// Uses shared_from_this, so it must run once a shared pointer owns the bar, not from a
// constructor.
void DLSlideBarView::commonInit() {
    m_selectedIndex = -1;
    scrollView = ui::ScrollView::create(bounds());
    scrollView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->scrollsToTop = false;
    scrollView->setDelegate(std::static_pointer_cast<DLSlideBarView>(shared_from_this()));
    addSubview(scrollView);
    // The bar owns the scroll view that gets this recognizer, so a strong pointer in the handler
    // could keep the bar alive for good.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto tap = ui::TapGestureRecognizer::create([weak](ui::TapGestureRecognizer& g) {
        auto self = std::static_pointer_cast<DLSlideBarView>(weak.lock());
        if (self) self->tapAt(g.locationInView(self->scrollView.get()));
    });
    scrollView->addGestureRecognizer(tap);
}

// Gives nullptr for an index out of range, which includes the initial -1.
DLSlideBarItemViewProtocol* DLSlideBarView::itemAt(std::int64_t index) const {
    if (index < 0 || index >= tabbarCount()) return nullptr;
    return dynamic_cast<DLSlideBarItemViewProtocol*>(barItemViewArray[static_cast<std::size_t>(index)].get());
}

DLSlideTrackerViewProtocol* DLSlideBarView::tracker() const {
    return dynamic_cast<DLSlideTrackerViewProtocol*>(trackerView.get());
}

void DLSlideBarView::rebuildTabbar() {
    originX = 0;
    for (auto& v : barItemArray_)
        v->removeFromSuperview();
    // Walks a copy, because removing a view changes the list of subviews.
    for (auto& v : std::vector<ui::ViewPtr>(scrollView->subviews()))
        v->removeFromSuperview();
    barItemArray_.clear();
    itemSpaceX = 30;
    insets = gfx::EdgeInsets{0, 15, 0, 15};
    const double h = frame().height() - insets.top - insets.bottom;
    double x = insets.left;
    // Titles 60 and 40 wide land at x 15 and 105, and the content becomes 160 wide.
    for (std::size_t i = 0; i < barItemViewArray.size(); ++i) {
        auto& item = barItemViewArray[i];
        item->setFrame(gfx::Rect(x, insets.top, item->frame().width(), h));
        if (static_cast<std::int64_t>(i) == iSelectedIndex) originX = x;
        scrollView->addSubview(item);
        x += item->frame().width() + itemSpaceX;
    }
    // The last title has no gap after it; with no titles there is no gap to take back.
    if (!barItemViewArray.empty()) x -= itemSpaceX;
    x += insets.right;
    scrollView->setContentSize({x, h});
    const double screenW = ui::Screen::main().bounds().width();
    gfx::EdgeInsets ci = scrollView->contentInset();
    // Content 160 wide on a 320 screen gets a left inset of 80 and an offset of -80, which centres
    // the row.
    if (screenW > x) {
        ci.left = (screenW - x) / 2;
        scrollView->setContentInset(ci);
        scrollView->setContentOffset({-ci.left, scrollView->contentOffset().y});
    } else {
        ci.left = 0;
        scrollView->setContentInset(ci);
        scrollView->setContentOffset({0, scrollView->contentOffset().y});
    }
    scrollView->alwaysBounceHorizontal = true;
    if (auto* t = tracker()) t->addToSlideBar(this, originX);
}

// The old title is deselected first, so choosing the same index again leaves it selected. An index
// out of range is stored too and leaves no title selected.
void DLSlideBarView::setSelectedIndex(std::int64_t index) {
    if (auto* prev = itemAt(m_selectedIndex)) prev->setSelected(false);
    if (auto* item = itemAt(index)) {
        item->setSelected(true);
        if (auto* t = tracker())
            t->selectAtIndex(index, barItemViewArray[static_cast<std::size_t>(index)].get());
    }
    m_selectedIndex = index;
}

// At 0.25 the old title gets 0.75 and the new one 0.25. The selected index stays as it is. A `to`
// out of range still moves the tracker, which then gets nullptr as its target; a bad `from` does
// nothing.
void DLSlideBarView::switchingFromIndex(std::int64_t from, std::int64_t to, float percent) {
    auto* fromItem = itemAt(from);
    if (!fromItem) return;
    fromItem->setSelectionPercent(1 - percent);
    auto* toItem = itemAt(to);
    if (toItem) toItem->setSelectionPercent(percent);
    if (auto* t = tracker())
        t->switchingFromIndex(from, barItemViewArray[static_cast<std::size_t>(from)].get(), to,
                              toItem ? barItemViewArray[static_cast<std::size_t>(to)].get() : nullptr,
                              percent);
}

void DLSlideBarView::tapAt(gfx::Point location) {
    for (std::size_t i = 0; i < barItemViewArray.size(); ++i) {
        if (!barItemViewArray[i]->frame().contains(location)) continue;
        const auto index = static_cast<std::int64_t>(i);
        // Selected before the delegate is told, so the delegate already reads the new index.
        setSelectedIndex(index);
        if (auto d = delegate.lock()) d->slideBarDidSelect(this, index);
        return;
    }
}

void DLSlideBarView::setBackgroundView(const ui::ViewPtr& view) {
    if (view == backgroundView) return;
    if (backgroundView) backgroundView->removeFromSuperview();
    backgroundView = view;
    if (view) insertSubview(view, 0);
    // The view gets its frame in the layout pass this asks for.
    setNeedsLayout();
}

void DLSlideBarView::layoutSubviews() {
    View::layoutSubviews();
    if (backgroundView) backgroundView->setFrame(bounds());
}

} // namespace mediapicker
