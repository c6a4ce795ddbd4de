/*
 * Exercises the tab bar through layout, selection and scrolling, mostly by choosing a tab and then
 * advancing the test clock so that animations end before positions are read. A recording delegate
 * keeps what it was asked apart from what it was told, which lets the tests tell a refused, a
 * silent and a normal selection from one another. Rows too long to build whole are checked as
 * well: there the list of buttons changes with the scroll, so it must be fetched again after a
 * move.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "ui/QuenbyTabToolbar.h"
#include "ui/VRNTabToolbar.h"

#include <vector>

using namespace uitest;
using tintora::QuenbyTabToolbar;
using tintora::VRNTabToolbar;

namespace {

// Requests and notices go to separate lists because a refused tab still appears in both, while a
// silent change appears in neither.
struct RecordingTabDelegate : tintora::VRNTabToolbarDelegate {
    bool allow = true;
    std::vector<long> asked, told;
    bool shouldSelectTabToolPressed(long i) override {
        asked.push_back(i);
        return allow;
    }
    void tabToolPressed(long i) override { told.push_back(i); }
};

class TabToolbarTest : public WidgetTest {
protected:
    // Builds the bar, lets the first selection's animation run out and empties the delegate's
    // lists, so a test sees just the calls it causes itself. The fixture holds the delegate, which
    // keeps it alive for the whole test.
    std::shared_ptr<VRNTabToolbar> makeBar(std::vector<std::string> titles, double width = 320) {
        auto bar = VRNTabToolbar::initWithToolInfo<QuenbyTabToolbar>(std::move(titles));
        bar->updateToolBarSize(width, 40);
        bar->setFrame(Rect(0, 300, width, 40));
        delegate = std::make_shared<RecordingTabDelegate>();
        bar->setCustomDelegate(delegate);
        window->addSubview(bar);
        bar->selectDefaultTool(0);
        advance(0.3);
        delegate->asked.clear();
        delegate->told.clear();
        return bar;
    }
    std::shared_ptr<RecordingTabDelegate> delegate;
};

} // namespace

TEST_F(TabToolbarTest, CreationSelectsFirstTabWithoutPillAndUsesDefaultFrame) {
    auto bar = VRNTabToolbar::initWithToolInfo({"Blur", "Transition", "Vignette"});
    EXPECT_EQ(bar->frame(), Rect(0, 100, 320, 40));
    EXPECT_EQ(bar->currentToolIndex(), 0);
    auto tabs = bar->toolButtons();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_TRUE(tabs[0]->isSelected());
    EXPECT_EQ(bar->viewSelector->frame().width(), 0) << "the pill has no width until the host selects";
    EXPECT_TRUE(bar->viewSelector->isHidden());
    EXPECT_EQ(bar->backgroundColor(), Color::black());
}

TEST_F(TabToolbarTest, ShortRowIsCentredAndContentNotReduced) {
    auto bar = makeBar({"Blur", "Transition", "Vignette"});
    auto tabs = bar->toolButtons();
    const double S = 20;
    // The row starts with a gap of 20 and has another after each tab. With tab widths of 40, 80
    // and 60, rowEnd is 260 and shift is 30, so the first tab starts at 50 and 50 also stays free
    // on the right.
    double rowEnd = S;
    for (auto& t : tabs) {
        EXPECT_EQ(t->frame().height(), 38);
        EXPECT_EQ(t->frame().y(), 0);
        rowEnd += t->frame().width() + S;
    }
    ASSERT_LT(rowEnd, 320);
    const double shift = (320 - rowEnd) / 2;
    EXPECT_DOUBLE_EQ(tabs[0]->frame().x(), S + shift);
    EXPECT_DOUBLE_EQ(tabs[1]->frame().x(), tabs[0]->frame().x() + tabs[0]->frame().width() + S);
    EXPECT_EQ(bar->scView->contentSize().width, 320) << "content keeps the bar's width";
}

TEST_F(TabToolbarTest, LongRowSetsContentWidthAndTapsScrollToCentre) {
    std::vector<std::string> titles;
    for (int i = 0; i < 12; ++i)
        titles.push_back("Filter " + std::to_string(i));
    auto bar = makeBar(titles);
    auto tabs = bar->toolButtons();
    double expected = 20;
    for (auto& t : tabs)
        expected += t->frame().width() + 20;
    const double C = bar->scView->contentSize().width;
    EXPECT_DOUBLE_EQ(C, expected);

    // Tap a middle tab through the window: it scrolls so the tab sits in the middle.
    bar->selectDefaultTool(11);
    advance(0.3);
    // The last tab cannot reach the middle, so the offset stops at its largest value, the content
    // width less the bar width.
    EXPECT_DOUBLE_EQ(bar->scView->contentOffset().x, C - 320);
    auto mid = tabs[5];
    // Puts the tab at 200 in the 320-wide bar, visible but 40 right of the middle, so the tap has
    // to scroll by that 40.
    bar->scView->setContentOffset(Point{mid->center().x - 200, 0});
    tapView(*mid);
    advance(0.3);
    EXPECT_EQ(bar->currentToolIndex(), 5);
    EXPECT_DOUBLE_EQ(bar->scView->contentOffset().x, mid->center().x - 160);
    EXPECT_EQ(delegate->told.back(), 5);
    EXPECT_FALSE(bar->viewSelector->isHidden());
    EXPECT_DOUBLE_EQ(bar->viewSelector->frame().width(), mid->frame().width() + 10);
    EXPECT_EQ(bar->viewSelector->frame().height(), 24);
    EXPECT_EQ(bar->viewSelector->center(), (Point{mid->center().x, mid->center().y + 1}));

    bar->scView->setContentOffset(Point{0, 0});
    tapView(*tabs[1]);
    advance(0.3);
    EXPECT_EQ(bar->scView->contentOffset().x, 0) << "the first tabs cannot be centred";
}

TEST_F(TabToolbarTest, RefusedSelectionKeepsTabButStillTells) {
    auto bar = makeBar({"One", "Two", "Three"});
    const Point pillBefore = bar->viewSelector->center();
    delegate->allow = false;
    tapView(*bar->toolButtons()[2]);
    advance(0.3);
    EXPECT_EQ(bar->currentToolIndex(), 0);
    EXPECT_TRUE(bar->toolButtons()[0]->isSelected());
    EXPECT_FALSE(bar->toolButtons()[2]->isSelected());
    EXPECT_EQ(bar->viewSelector->center(), pillBefore);
    EXPECT_EQ(delegate->asked, std::vector<long>{2});
    EXPECT_EQ(delegate->told, std::vector<long>{2});
}

TEST_F(TabToolbarTest, SelectByTitleIgnoresCaseAndSilentSelectionSkipsDelegate) {
    auto bar = makeBar({"Blur", "BLUR", "Vignette"});
    // Tab 0 is already selected, yet choosing it again by title still reaches the delegate, which
    // is why 0 is in the list below.
    bar->selectToolOfTitle("bLuR");
    EXPECT_EQ(bar->currentToolIndex(), 0) << "first of two matches";
    bar->selectToolOfTitle("vignette");
    EXPECT_EQ(bar->currentToolIndex(), 2);
    EXPECT_EQ(delegate->told, (std::vector<long>{0, 2}));
    bar->selectToolOfTitle("nothing");
    EXPECT_EQ(bar->currentToolIndex(), 2);
    EXPECT_EQ(delegate->told.size(), 2u);

    // This path moves the selection without asking or telling, so both lists keep the two entries
    // they had.
    bar->changeSelectionToDefaultTool(1);
    EXPECT_EQ(bar->currentToolIndex(), 1);
    EXPECT_TRUE(bar->toolButtons()[1]->isSelected());
    EXPECT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->told.size(), 2u);
}

TEST_F(TabToolbarTest, RebuildLeavesNothingSelectedAndFixedLookOverridesColours) {
    auto bar = makeBar({"Tune", "Curves", "More"});
    bar->selectDefaultTool(1);
    // Setting the size builds the buttons anew even when it is unchanged, so a caller that wants a
    // visible selection has to select again afterwards.
    bar->updateToolBarSize(320, 40);
    for (auto& t : bar->toolButtons())
        EXPECT_FALSE(t->isSelected());
    EXPECT_TRUE(bar->viewSelector->isHidden());
    EXPECT_EQ(bar->currentToolIndex(), 1) << "the index survives the rebuild";

    const Color red(1, 0, 0), blue(0, 0, 1);
    bar->setFixedBackgroundColor(red, blue, 2);
    auto more = bar->toolButtons()[2];
    EXPECT_EQ(more->titleColorForState(ControlStateNormal), blue);
    EXPECT_EQ(more->titleColorForState(ControlStateSelected), blue);
    auto back = bar->scView->subviews().front();
    EXPECT_EQ(back->backgroundColor(), red);
    EXPECT_DOUBLE_EQ(back->frame().width(), more->frame().width() + 10);
    EXPECT_EQ(back->center(), more->center());

    bar->selectDefaultTool(0);
    auto tabs = bar->toolButtons();
    EXPECT_EQ(tabs[0]->currentTitleColor(), Color::black());
    EXPECT_EQ(tabs[1]->currentTitleColor(), Color(0.5, 0.5, 0.5));
}

// A row of thousands of tabs builds only the tabs in and beside sight, laid out as a full row
// would be, and follows the scroll and the selection to the others.
TEST_F(TabToolbarTest, ALongRowBuildsOnlyTheTabsInReach) {
    std::vector<std::string> titles;
    for (int i = 0; i < 5000; ++i)
        titles.push_back("Pack " + std::to_string(i));
    auto bar = makeBar(titles);
    auto built = [&] {
        std::vector<long> tags;
        for (auto& t : bar->toolButtons())
            tags.push_back(t->tag);
        return tags;
    };
    // Compares just neighbours with consecutive tags. The selected tab may stay built far from the
    // others, so a list such as 0, 41, 42 has a jump where no gap of 20 can be expected.
    auto inOrder = [&] {
        auto tabs = bar->toolButtons();
        for (std::size_t i = 1; i < tabs.size(); ++i) {
            if (tabs[i]->tag == tabs[i - 1]->tag + 1) {
                EXPECT_DOUBLE_EQ(tabs[i]->frame().x(), tabs[i - 1]->frame().maxX() + 20) << tabs[i]->tag;
            }
        }
    };
    // The tabs built lie side by side across the whole bar: no part of it is left empty.
    auto coverTheBar = [&] {
        const double left = bar->scView->contentOffset().x, right = left + 320;
        std::vector<Rect> frames;
        for (auto& t : bar->toolButtons())
            frames.push_back(t->frame());
        std::sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) { return a.x() < b.x(); });
        // Walks the frames from left to right and extends the covered stretch while the next frame
        // starts no more than one gap of 20 beyond it. From 3000, a tab at 2990 to 3050 moves
        // `reached` to 3050, and one at 3070 carries it on; a missing tab would stop it short of
        // the right edge.
        double reached = left;
        for (const Rect& f : frames)
            if (f.x() <= reached + 20) reached = std::max(reached, f.maxX());
        EXPECT_GE(reached, right) << "tabs built up to " << reached << " of a bar ending at " << right;
    };
    auto tags = built();
    ASSERT_FALSE(tags.empty());
    EXPECT_LT(tags.size(), 40u);
    EXPECT_EQ(tags.front(), 0);
    EXPECT_DOUBLE_EQ(bar->toolButtons()[0]->frame().x(), 20) << "a long row is not centred";
    EXPECT_TRUE(bar->toolButtons()[0]->isSelected());
    inOrder();
    coverTheBar();
    EXPECT_GT(bar->scView->contentSize().width, 5000.0 * 40);

    // Scrolled along, the tabs there are built and the first ones let go (the selected one stays).
    bar->scView->setContentOffset(Point{3000, 0});
    tags = built();
    EXPECT_LT(tags.size(), 40u);
    EXPECT_EQ(tags.front(), 0) << "the selected tab stays";
    EXPECT_FALSE(std::count(tags.begin(), tags.end(), 1));
    inOrder();
    coverTheBar();
    for (auto& t : bar->toolButtons()) {
        if (t->tag != 0) {
            // 3160 is the middle of the bar at offset 3000; the built tabs must stay within 960,
            // three bar widths, of it.
            EXPECT_LT(std::abs(t->frame().midX() - 3160), 3 * 320.0) << t->tag;
        }
    }

    // A far tab is built when chosen; going back rebuilds the first ones unselected.
    bar->selectDefaultTool(800);
    advance(0.3);
    EXPECT_EQ(delegate->told.back(), 800);
    auto far = bar->toolButtons();
    auto it = std::find_if(far.begin(), far.end(), [](auto& t) { return t->tag == 800; });
    ASSERT_NE(it, far.end());
    EXPECT_TRUE((*it)->isSelected());
    EXPECT_DOUBLE_EQ(bar->scView->contentOffset().x, (*it)->center().x - 160);
    // Tab 0 lost the selection to tab 800, so it was free to go; its return must bring back its
    // place but not its selected look.
    bar->scView->setContentOffset(Point{0, 0});
    ASSERT_EQ(bar->toolButtons()[0]->tag, 0);
    EXPECT_FALSE(bar->toolButtons()[0]->isSelected());
    EXPECT_DOUBLE_EQ(bar->toolButtons()[0]->frame().x(), 20);
}

// Tabs built while the row scrolls to a chosen far tab stand at their places and take touches
// at once, not only when the scroll has ended.
TEST_F(TabToolbarTest, TabsBuiltDuringTheScrollToAFarTabAreReadyAtOnce) {
    std::vector<std::string> titles;
    for (int i = 0; i < 1000; ++i)
        titles.push_back("Pack " + std::to_string(i));
    auto bar = makeBar(titles);
    bar->selectDefaultTool(600);
    // Stops the clock partway, because waiting for the end would hide tabs that are still moving
    // or fading in.
    advance(0.05);
    ASSERT_TRUE(bar->scView->hasRunningAnimations()) << "the row is still scrolling";
    int fresh = 0;
    for (auto& t : bar->toolButtons()) {
        if (t->tag == 0 || t->tag == 600) continue;
        ++fresh;
        EXPECT_FALSE(t->hasRunningAnimations()) << t->tag;
        // The presentation values are those on screen during an animation, so equality with the
        // model shows that the tab is already in place.
        EXPECT_EQ(t->presentation().center, t->center()) << t->tag;
        EXPECT_EQ(t->presentation().alpha, 1) << t->tag;
        const Point mid{t->bounds().midX(), t->bounds().midY()};
        EXPECT_EQ(t->hitTest(mid, nullptr).get(), t.get()) << t->tag;
    }
    // Without this count the loop could pass having examined no tab at all.
    EXPECT_GT(fresh, 3);
}
