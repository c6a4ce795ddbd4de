/*
 * Checks a paging view that asks a data source for page controllers on demand and reports swipes
 * to a delegate. One recording object plays both parts, so a test can read which pages were
 * requested and what was reported. The pages become children of a base controller in the fixture's
 * window. Swipes are injected as touches, and the clock is then advanced so that the page settles
 * before the result is read.
 */
#include "platform/ui/PagingSlideView.h"
#include "tests/support/platform/UiTestFixture.h"

using namespace uitest;

namespace {

// Carries the index it was made for and records its own appearance calls, so they can be checked
// page by page.
class PageController : public ViewController {
public:
    explicit PageController(int i) : index(i) {}
    int index;
    std::vector<std::string> calls;
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
};

class Pages : public PagingSlideViewDataSource, public PagingSlideViewDelegate {
public:
    int count = 4;
    std::vector<int> made;
    std::vector<std::string> reports;
    int numberOfPagesInSlideView(PagingSlideView*) override { return count; }
    ViewControllerPtr slideViewControllerAtIndex(PagingSlideView*, int index) override {
        // Keeps the order of requests; a page that was let go and is needed again would appear
        // twice.
        made.push_back(index);
        return make<PageController>(index);
    }
    void slideViewSwitchingFrom(PagingSlideView*, int from, int to, double percent) override {
        // The fraction becomes a whole percentage, cut off rather than rounded: 0.259 reads as 25.
        reports.push_back("switching " + std::to_string(from) + ">" + std::to_string(to) + " " +
                          std::to_string(static_cast<int>(percent * 100)));
    }
    void slideViewDidSwitchTo(PagingSlideView*, int index) override {
        reports.push_back("switched " + std::to_string(index));
    }
    void slideViewSwitchCancelled(PagingSlideView*, int index) override {
        reports.push_back("cancelled " + std::to_string(index));
    }
};

class PagingSlideViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The base controller is made root first, because the slide view takes its size from the
        // base view's bounds.
        base = ViewController::create();
        window->setRootViewController(base);
        slide = PagingSlideView::create(base->view()->bounds());
        base->view()->addSubview(slide);
        pages = std::make_shared<Pages>();
        slide->setDataSource(pages);
        slide->setDelegate(pages);
        slide->baseViewController = base.get();
        window->layoutIfNeeded();
    }
    // Gives null when the slide view holds no controller for that index, so it also tells whether
    // a page is kept.
    std::shared_ptr<PageController> page(int i) {
        return std::dynamic_pointer_cast<PageController>(slide->viewControllerAtIndex(i));
    }
    ViewControllerPtr base;
    std::shared_ptr<PagingSlideView> slide;
    std::shared_ptr<Pages> pages;
};

} // namespace

TEST_F(PagingSlideViewTest, SelectMakesThePageAndItsNeighboursOnDemand) {
    EXPECT_EQ(slide->selectedIndex(), -1);
    slide->selectIndex(2);
    EXPECT_EQ(slide->selectedIndex(), 2);
    // The selected page is requested first, then the neighbour before it and the one after it.
    EXPECT_EQ(pages->made, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(base->childViewControllers().size(), 3u);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 375 * 2);
    EXPECT_TRUE(pages->reports.empty()); // a programmatic select reports nothing
    slide->selectIndex(0);
    // Page 3 is no longer a neighbour: it is let go; 0 is made.
    EXPECT_FALSE(slide->viewControllerAtIndex(3));
    EXPECT_TRUE(page(0) && page(1));
    EXPECT_EQ(page(0)->calls.back(), "willAppear");
    // With four pages the valid indexes are 0 to 3; 7 is ignored and the selection stays.
    slide->selectIndex(7); // out of range
    EXPECT_EQ(slide->selectedIndex(), 0);
    slide->resetIndex();
    EXPECT_EQ(slide->selectedIndex(), -1);
    EXPECT_TRUE(base->childViewControllers().empty());
}

TEST_F(PagingSlideViewTest, SwipesReportProgressThenSwitchOrCancel) {
    slide->selectIndex(1);
    // Half a page to the left and let go slowly: the page snaps back.
    drag({300, 300}, {250, 300}, 10, false);
    // The finger is still down after moving 50 of 375 points. The pause takes the speed out of the
    // lift, so the short travel decides.
    advance(0.3);
    window->injectTouch(1, TouchPhase::Ended, {250, 300});
    advance(0.6);
    ASSERT_FALSE(pages->reports.empty());
    // Finding the prefix at position 0 tests how the report begins and leaves the percentage open.
    EXPECT_EQ(pages->reports.front().rfind("switching 1>2 ", 0), 0u) << pages->reports.front();
    EXPECT_EQ(pages->reports.back(), "cancelled 1");
    EXPECT_EQ(slide->selectedIndex(), 1);
    pages->reports.clear();
    // A long swipe to the right: page 0.
    drag({50, 300}, {330, 300}, 10);
    advance(0.6);
    ASSERT_FALSE(pages->reports.empty());
    EXPECT_EQ(pages->reports.front().rfind("switching 1>0 ", 0), 0u);
    EXPECT_EQ(pages->reports.back(), "switched 0");
    EXPECT_EQ(slide->selectedIndex(), 0);
    EXPECT_EQ(slide->visibleViewController(), slide->viewControllerAtIndex(0));
    // Dragging past the first page reports an out-of-range target.
    pages->reports.clear();
    drag({50, 300}, {150, 300}, 10);
    advance(0.6);
    ASSERT_FALSE(pages->reports.empty());
    // There is no page at -1, so the target is merely reported, and page 0 returns when the finger
    // lifts.
    EXPECT_EQ(pages->reports.front().rfind("switching 0>-1 ", 0), 0u);
    EXPECT_EQ(pages->reports.back(), "cancelled 0");
}
