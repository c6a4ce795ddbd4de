#pragma once
// A horizontally paged container of child view controllers. Pages come from a data
// source on demand; the page shown and its two neighbours are kept, the others are let
// go. While the user swipes, the delegate hears where the swipe goes (from, to and how
// far, 0…1), and when the swipe settles, whether the page switched or the swipe was
// cancelled. A programmatic `selectIndex` shows a page at once and reports nothing.
//
// The child controllers join `baseViewController` as its children, so they get the
// appearance calls of the page they show: the page that becomes current appears, the one
// it replaces disappears.

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>

namespace platform::ui {

class PagingSlideView;

class PagingSlideViewDataSource {
public:
    virtual ~PagingSlideViewDataSource() = default;
    virtual int numberOfPagesInSlideView(PagingSlideView* slideView) = 0;
    virtual ViewControllerPtr slideViewControllerAtIndex(PagingSlideView* slideView, int index) = 0;
};

class PagingSlideViewDelegate {
public:
    virtual ~PagingSlideViewDelegate() = default;
    // A swipe in progress from page `from` toward `to` (which may lie outside the pages
    // when the user drags past either end); `percent` 0…1.
    virtual void slideViewSwitchingFrom(PagingSlideView* slideView, int from, int to, double percent) {
        (void)slideView, (void)from, (void)to, (void)percent;
    }
    // The swipe settled on another page.
    virtual void slideViewDidSwitchTo(PagingSlideView* slideView, int index) { (void)slideView, (void)index; }
    // The swipe settled back on the page it started from.
    virtual void slideViewSwitchCancelled(PagingSlideView* slideView, int index) {
        (void)slideView, (void)index;
    }
};

class PagingSlideView : public View, public ScrollViewDelegate {
public:
    using View::View;
    static std::shared_ptr<PagingSlideView> create(const Rect& frame = {}) {
        return make<PagingSlideView>(frame);
    }
    std::string className() const override { return "DLSlideView"; }
    void didCreate() override;

    std::shared_ptr<PagingSlideViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<PagingSlideViewDataSource>& ds) { m_dataSource = ds; }
    std::shared_ptr<PagingSlideViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<PagingSlideViewDelegate>& d) { m_delegate = d; }
    // The controller the pages are children of (non-owning).
    ViewController* baseViewController = nullptr;

    // The page shown, -1 before any.
    int selectedIndex() const { return m_index; }
    // Shows page `index` at once (no report); out of range does nothing.
    void selectIndex(int index);
    // Forgets the pages and the current index (call before selecting again after the
    // number of pages changed).
    void resetIndex();
    int pageCount();
    // The controller of the page shown (nullptr before any).
    ViewControllerPtr visibleViewController() const;
    // The controller of page `index` when it is kept.
    ViewControllerPtr viewControllerAtIndex(int index) const;
    std::shared_ptr<ScrollView> scrollView() const { return m_scroll; }

    void layoutSubviews() override;

    // ScrollViewDelegate
    void scrollViewDidScroll(ScrollView* sv) override;
    void scrollViewDidEndDragging(ScrollView* sv, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView* sv) override;

private:
    ViewControllerPtr loadPage(int index);
    void trimPages();
    void settle();
    void placePages();
    void setCurrent(int index);

    std::shared_ptr<ScrollView> m_scroll;
    std::weak_ptr<PagingSlideViewDataSource> m_dataSource;
    std::weak_ptr<PagingSlideViewDelegate> m_delegate;
    std::map<int, ViewControllerPtr> m_pages;
    int m_index = -1;
    bool m_swiping = false;
};

} // namespace platform::ui
