/*
 * Lays the views of child controllers side by side in a paging scroll view, page i at i times the
 * width, and keeps those near the current index in a sparse map. selectIndex and a settled swipe
 * both go through setCurrent, which loads the neighbours, sends the appearance calls and trims the
 * rest. During a swipe the scroll callbacks report progress but leave the index alone until
 * settle.
 */
#include "platform/ui/PagingSlideView.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void PagingSlideView::didCreate() {
    m_scroll = ScrollView::create(bounds());
    m_scroll->pagingEnabled = true;
    m_scroll->showsHorizontalScrollIndicator = false;
    m_scroll->scrollsToTop = false;
    m_scroll->bounces = true;
    m_scroll->alwaysBounceHorizontal = true;
    m_scroll->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addSubview(m_scroll);
    // shared_from_this needs a shared_ptr that already owns the view, which a constructor doesn't
    // have yet.
    m_scroll->setDelegate(std::static_pointer_cast<PagingSlideView>(shared_from_this()));
}

int PagingSlideView::pageCount() {
    auto ds = m_dataSource.lock();
    return ds ? std::max(0, ds->numberOfPagesInSlideView(this)) : 0;
}

ViewControllerPtr PagingSlideView::visibleViewController() const {
    return viewControllerAtIndex(m_index);
}

ViewControllerPtr PagingSlideView::viewControllerAtIndex(int index) const {
    auto it = m_pages.find(index);
    return it == m_pages.end() ? nullptr : it->second;
}

ViewControllerPtr PagingSlideView::loadPage(int index) {
    // setCurrent asks for both neighbours without a check, so -1 and pageCount end here with
    // nullptr.
    if (index < 0 || index >= pageCount()) return nullptr;
    if (auto vc = viewControllerAtIndex(index)) return vc;
    auto ds = m_dataSource.lock();
    auto vc = ds ? ds->slideViewControllerAtIndex(this, index) : nullptr;
    if (!vc) return nullptr;
    if (baseViewController) baseViewController->addChildViewController(vc);
    const Rect b = bounds();
    vc->view()->setFrame(Rect(b.width() * index, 0, b.width(), b.height()));
    m_scroll->addSubview(vc->view());
    if (baseViewController) vc->didMoveToParentViewController(baseViewController);
    m_pages[index] = vc;
    return vc;
}

void PagingSlideView::trimPages() {
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (std::abs(it->first - m_index) <= 1) {
            ++it;
            continue;
        }
        // This copy keeps the controller alive through the calls below once its map entry is
        // erased.
        auto vc = it->second;
        it = m_pages.erase(it);
        vc->willMoveToParentViewController(nullptr);
        if (auto v = vc->viewIfLoaded()) v->removeFromSuperview();
        vc->removeFromParentViewController();
    }
}

void PagingSlideView::setCurrent(int index) {
    const int old = m_index;
    m_index = index;
    loadPage(index);
    loadPage(index - 1);
    loadPage(index + 1);
    if (old != index) {
        // Must run before trimPages: on a jump from page 0 to 5 the old page would otherwise have
        // left the map and missed its disappearance. At the first selection old is -1, which finds
        // no page.
        if (auto prev = viewControllerAtIndex(old)) {
            prev->beginAppearanceTransition(false, false);
            prev->endAppearanceTransition();
        }
        if (auto cur = viewControllerAtIndex(index); cur && window()) {
            cur->beginAppearanceTransition(true, false);
            cur->endAppearanceTransition();
        }
    }
    trimPages();
}

void PagingSlideView::selectIndex(int index) {
    if (index < 0 || index >= pageCount()) return;
    m_scroll->stopScrolling();
    m_swiping = false;
    placePages();
    m_scroll->setContentOffset({bounds().width() * index, 0});
    setCurrent(index);
}

void PagingSlideView::resetIndex() {
    for (auto& [i, vc] : m_pages) {
        vc->willMoveToParentViewController(nullptr);
        if (auto v = vc->viewIfLoaded()) v->removeFromSuperview();
        vc->removeFromParentViewController();
    }
    m_pages.clear();
    // Until the next selection, -1 makes layout leave the offset alone and the scroll callbacks
    // return early.
    m_index = -1;
    m_swiping = false;
}

void PagingSlideView::placePages() {
    const Rect b = bounds();
    m_scroll->setFrame(b);
    m_scroll->setContentSize({b.width() * pageCount(), b.height()});
    for (auto& [i, vc] : m_pages)
        if (auto v = vc->viewIfLoaded()) v->setFrame(Rect(b.width() * i, 0, b.width(), b.height()));
}

void PagingSlideView::layoutSubviews() {
    View::layoutSubviews();
    placePages();
    // A new width moves the pages: on page 2, growing from 320 to 480 takes the offset from 640 to
    // 960. A swipe in progress keeps its own offset.
    if (m_index >= 0 && !m_swiping) m_scroll->setContentOffset({bounds().width() * m_index, 0});
}

void PagingSlideView::scrollViewDidScroll(ScrollView* sv) {
    // Offset changes outside a drag or its deceleration are not a swipe and go unreported.
    if (m_index < 0 || !(sv->isDragging() || sv->isDecelerating())) return;
    const double w = bounds().width();
    if (w <= 0) return;
    m_swiping = true;
    const double position = sv->contentOffset().x / w;
    // At width 320 on page 2, offset 720 is position 2.25, reported as 0.25 of the way to page 3.
    const double delta = position - m_index;
    if (delta == 0) return;
    const int to = delta > 0 ? m_index + 1 : m_index - 1;
    loadPage(to);
    if (auto d = m_delegate.lock())
        d->slideViewSwitchingFrom(this, m_index, to, std::min(1.0, std::abs(delta)));
}

void PagingSlideView::scrollViewDidEndDragging(ScrollView*, bool willDecelerate) {
    // If the scroll view still decelerates, scrollViewDidEndDecelerating settles instead, once the
    // final offset is known.
    if (!willDecelerate) settle();
}

void PagingSlideView::scrollViewDidEndDecelerating(ScrollView*) {
    settle();
}

void PagingSlideView::settle() {
    if (m_index < 0) return;
    m_swiping = false;
    const double w = bounds().width();
    const int n = pageCount();
    // Zero pages would give the clamp below an upper bound of -1, under its lower bound.
    if (w <= 0 || n == 0) return;
    // Offset 700 at width 320 is about 2.19 and lands on page 2; the clamp covers offsets past
    // either end.
    const int landed = std::clamp(static_cast<int>(std::lround(m_scroll->contentOffset().x / w)), 0, n - 1);
    if (landed != m_index) {
        setCurrent(landed);
        if (auto d = m_delegate.lock()) d->slideViewDidSwitchTo(this, landed);
    } else if (auto d = m_delegate.lock()) {
        d->slideViewSwitchCancelled(this, m_index);
    }
}

} // namespace platform::ui
