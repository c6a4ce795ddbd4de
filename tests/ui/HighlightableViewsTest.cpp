/*
 * Checks the press look shared by a tappable tile and a collection cell, and the hit testing of a
 * container that lets touches through. Touches are injected into the window and the clock is
 * advanced in small steps, so the scale can be sampled during and after each animation. The tile
 * reports taps to its delegate, whereas the cell leaves selection to its collection view. In both,
 * a press shrinks to 0.95 and the end of the touch brings the scale back to 1.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "ui/HighlightableUIVIew.h"
#include "ui/TouchIgnorableView.h"
#include "ui/UIHighlightableCVCell.h"

using namespace uitest;
using namespace tintora;

namespace {

// Stores the run loop time of each tap rather than a mere count, so a test can measure the delay
// between lift and report.
struct TapRecorder : HighlightableUIViewDelegate {
    std::vector<double> tapTimes;
    void highlightableViewDidTap(HighlightableUIVIew&) override { tapTimes.push_back(RunLoop::main().now()); }
};

// Reads the presentation state, which is what is on screen partway through an animation, and not
// the value the view is heading for.
double shownScale(const View& v) {
    return v.presentation().transform.xScale();
}

class HighlightTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        tile = HighlightableUIVIew::create(Rect(100, 100, 100, 100));
        window->addSubview(tile);
        // The fixture's pointer keeps the recorder alive for the test. Letting go of it is how the
        // dead delegate case is produced.
        recorder = std::make_shared<TapRecorder>();
        tile->delegate = recorder;
    }
    std::shared_ptr<HighlightableUIVIew> tile;
    std::shared_ptr<TapRecorder> recorder;
};

} // namespace

TEST_F(HighlightTest, TapShrinksThenReportsOnceWhenTheSpringBackEnds) {
    window->injectTouch(1, TouchPhase::Began, {150, 150});
    // At 0.05 the shrink is still under way, so the scale lies strictly between 1 and 0.95; by
    // 0.15 it has settled.
    advance(0.05);
    EXPECT_LT(shownScale(*tile), 1.0);
    EXPECT_GT(shownScale(*tile), 0.95);
    advance(0.1);
    EXPECT_NEAR(shownScale(*tile), 0.95, 1e-9);
    EXPECT_TRUE(recorder->tapTimes.empty()) << "no tap at touch down";

    const double lift = RunLoop::main().now();
    window->injectTouch(1, TouchPhase::Ended, {150, 150});
    // The steps of 0.09 and 0.02 bracket the 0.1 spring-back: nothing is reported at 0.09, and one
    // tap has been by 0.11. The recorded time must still be 0.1 after the lift, so the report
    // comes at the animation's end and not at the end of the clock step.
    advance(0.09);
    EXPECT_TRUE(recorder->tapTimes.empty()) << "the tap waits for the spring-back";
    advance(0.02);
    ASSERT_EQ(recorder->tapTimes.size(), 1u);
    EXPECT_NEAR(recorder->tapTimes[0] - lift, 0.1, 1e-9);
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);
    // A further second of idle time shows that the report is not repeated.
    advance(1);
    EXPECT_EQ(recorder->tapTimes.size(), 1u);
}

TEST_F(HighlightTest, LiftDuringThePressCutsItShortAndStillTaps) {
    window->injectTouch(1, TouchPhase::Began, {150, 150});
    // The lift comes at 0.03, before the shrink has settled. The following 0.11 is enough for a
    // full spring-back of 0.1, so the tap is due by then.
    advance(0.03);
    window->injectTouch(1, TouchPhase::Ended, {150, 150});
    advance(0.11);
    EXPECT_EQ(recorder->tapTimes.size(), 1u);
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);

    // The cut-short press leaves nothing behind: the next touch shrinks the tile and taps again.
    window->injectTouch(1, TouchPhase::Began, {150, 150});
    advance(0.15);
    EXPECT_NEAR(shownScale(*tile), 0.95, 1e-9);
    window->injectTouch(1, TouchPhase::Ended, {150, 150});
    advance(0.15);
    EXPECT_EQ(recorder->tapTimes.size(), 2u);
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);
}

TEST_F(HighlightTest, MovingOrCancelledTouchesNeverTap) {
    // Any movement, however small, cancels the tap; the tile still shrinks and springs back.
    window->injectTouch(1, TouchPhase::Began, {150, 150});
    advance(0.15);
    window->injectTouch(1, TouchPhase::Moved, {150.5, 150});
    EXPECT_NEAR(shownScale(*tile), 0.95, 1e-9);
    window->injectTouch(1, TouchPhase::Ended, {150.5, 150});
    advance(0.5);
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);

    // The second sequence cancels at 0.05, partway through the shrink. The recorder is checked
    // once at the end and so covers both the moved and the cancelled touch.
    window->injectTouch(1, TouchPhase::Began, {150, 150});
    advance(0.05);
    window->injectTouch(1, TouchPhase::Cancelled, {150, 150});
    advance(0.5);
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);
    EXPECT_TRUE(recorder->tapTimes.empty());
}

TEST_F(HighlightTest, DeadDelegateIsNotCalled) {
    // This drops the fixture's reference, so the tile is left with a delegate that no longer
    // exists when the spring-back ends. The animation must finish all the same.
    recorder.reset();
    tap({150, 150});
    advance(0.5); // must not crash
    EXPECT_NEAR(shownScale(*tile), 1.0, 1e-9);
}

// The cell only adds the press look: taps still select through the collection view, a finger
// that slides does not, and every touch ends with the cell back at full size.
TEST_F(WidgetTest, HighlightableCellShrinksWhilePressedAndLeavesSelectionToItsCollection) {
    // One object serves as both data source and delegate; the local shared pointer keeps it alive
    // while the collection uses it. The selected list records each selection in order.
    struct OneCell : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
        std::vector<int> selected;
        int collectionViewNumberOfItemsInSection(CollectionView*, int) override { return 1; }
        std::shared_ptr<CollectionViewCell>
        collectionViewCellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) override {
            return cv->dequeueReusableCell("cell", ip);
        }
        void collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) override {
            selected.push_back(ip.item);
        }
    };
    auto layout = CollectionViewFlowLayout::create();
    layout->itemSize = {80, 80};
    auto collection = CollectionView::create(Rect(0, 0, 375, 200), layout);
    // The identifier must match the one passed to dequeueReusableCell above, and the class has to
    // be registered before layout asks for the cell.
    collection->registerCellClass<UIHighlightableCVCell>("cell");
    auto source = std::make_shared<OneCell>();
    collection->setDataSource(source);
    collection->setDelegate(source);
    window->addSubview(collection);
    window->layoutIfNeededRecursive();
    auto cell = std::dynamic_pointer_cast<UIHighlightableCVCell>(collection->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The point is taken in window coordinates while the cell is at full size, then reused for
    // both touches.
    const Point centre = cell->convertPointTo(cell->bounds().center(), nullptr);

    window->injectTouch(1, TouchPhase::Began, centre);
    advance(0.2);
    EXPECT_NEAR(shownScale(*cell), 0.95, 1e-9);
    window->injectTouch(1, TouchPhase::Ended, centre);
    advance(0.2);
    EXPECT_NEAR(shownScale(*cell), 1.0, 1e-9);
    EXPECT_EQ(source->selected, std::vector<int>{0});

    // The item is deselected so that the second touch starts from the same unselected state as the
    // first.
    collection->deselectItemAtIndexPath({0, 0}, false);
    window->injectTouch(1, TouchPhase::Began, centre);
    advance(0.05);
    // The cell is 80 wide, so 30 points from its centre is still inside it. What is tested is the
    // slide, not leaving the cell.
    window->injectTouch(1, TouchPhase::Moved, {centre.x + 30, centre.y});
    advance(0.1);
    EXPECT_NEAR(shownScale(*cell), 0.95, 1e-9) << "a sliding finger keeps the cell pressed";
    window->injectTouch(1, TouchPhase::Cancelled, {centre.x + 30, centre.y});
    advance(0.2);
    EXPECT_NEAR(shownScale(*cell), 1.0, 1e-9);
    EXPECT_EQ(source->selected, std::vector<int>{0}) << "no selection from a cancelled touch";
}

TEST_F(WidgetTest, TouchIgnorableViewPassesTouchesExceptOnUsableChildren) {
    // Lies beneath the container and fills the same area, so it is the view that receives each
    // touch the container declines.
    auto behind = View::create(Rect(0, 0, 375, 667));
    window->addSubview(behind);
    auto container = TouchIgnorableView::create(Rect(0, 0, 375, 667));
    window->addSubview(container);
    auto button = View::create(Rect(10, 10, 50, 50));
    auto hidden = View::create(Rect(100, 10, 50, 50));
    hidden->setHidden(true);
    auto inert = View::create(Rect(200, 10, 50, 50));
    inert->userInteractionEnabled = false;
    // Its origin is relative to the button, so it covers 15 to 25 in the window on both axes: (17,
    // 17) hits it, while (40, 40) hits only the button.
    auto inner = View::create(Rect(5, 5, 10, 10));
    button->addSubview(inner);
    for (auto& v : {button, hidden, inert})
        container->addSubview(v);

    // The points for the hidden and inert children lie well inside their frames, so only their
    // state can make the hit fall through to the view behind.
    struct Case {
        const char* what;
        Point p;
        ViewPtr expected;
    } cases[] = {
        {"empty area", {300, 400}, behind},
        {"visible child", {40, 40}, button},
        {"deepest view under the finger", {17, 17}, inner},
        {"hidden child", {120, 30}, behind},
        {"child without interaction", {220, 30}, behind},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->hitTest(c.p, nullptr), c.expected) << c.what;
}
