/*
 * Drives the resizable photo grid with synthetic touches and direct calls, then checks cell
 * frames, selection, zoom and the captured layout. Layouts are given in percent and become two or
 * four cells, which the tests read back through mArrAllCells; a cell keeps its index there even
 * after it trades places on screen. Gestures and animations need time, which the tests step with
 * advance. The shared document outlives a canvas, so a test that wants a clean second one removes
 * the container and resets the collage state first.
 */
#include "CollageFixture.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace collagetest {
namespace {

// Rectangles are in percent of the canvas: on a 300-point canvas a width of 50 is 150 points
// before border and padding are taken off.
const std::vector<Rect> kTwoColumns = {Rect(0, 0, 50, 100), Rect(50, 0, 50, 100)};
const std::vector<Rect> kTwoByTwo = {Rect(0, 0, 50, 50), Rect(50, 0, 50, 50), Rect(0, 50, 50, 50),
                                     Rect(50, 50, 50, 50)};

class GridCanvasTest : public CollageTest {
protected:
    // The left photo is landscape and the right one portrait. Filling a 141 × 288 cell makes the
    // left photo 384 points wide, so it has plenty of hidden width to pan sideways, which the pull
    // and pinch tests rely on.
    std::shared_ptr<ResizeableGrideView> twoColumns() {
        return gridCanvas(kTwoColumns,
                          {solidImage(400, 300, {220, 20, 20}), solidImage(300, 400, {20, 20, 220})});
    }
    // A fresh document and canvas (for tables that need one each).
    std::shared_ptr<ResizeableGrideView> freshTwoColumns() {
        // The old container has to go before the reset and the rebuild. On the first pass of a
        // table there may be no container yet, hence the null check.
        if (container) container->removeFromSuperview();
        resetCollageState();
        return twoColumns();
    }
    static Rect cellFrame(const std::shared_ptr<ResizeableGrideView>& g, int i) {
        return g->mArrAllCells[static_cast<std::size_t>(i)]->frame();
    }
    // Two fingers move apart or together on a horizontal line through the centre, so the spread
    // changes by endRadius / startRadius: 20 to 40 doubles it. Both touches begin before either
    // moves, and the last step lands exactly on endRadius, where the fingers lift.
    void pinch(Point centre, double startRadius, double endRadius, int steps = 12) {
        touch(TouchPhase::Began, {centre.x - startRadius, centre.y}, 1);
        touch(TouchPhase::Began, {centre.x + startRadius, centre.y}, 2);
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            double r = startRadius + (endRadius - startRadius) * i / steps;
            touch(TouchPhase::Moved, {centre.x - r, centre.y}, 1);
            touch(TouchPhase::Moved, {centre.x + r, centre.y}, 2);
        }
        touch(TouchPhase::Ended, {centre.x - endRadius, centre.y}, 1);
        touch(TouchPhase::Ended, {centre.x + endRadius, centre.y}, 2);
    }
};

TEST_F(GridCanvasTest, CellsAreInsetByBorderAndHalfThePaddingAndKnowWhichSidesAreOnTheEdge) {
    auto grid = twoColumns();
    ASSERT_EQ(grid->getNumberOfCells(), 2);
    // Each column is 150 points wide. The canvas side loses the 6-point border and the shared side
    // half of the 6-point padding: 150 - 6 - 3 = 141. The height is 300 - 2 × 6 = 288, and the
    // right cell starts at 150 + 3 = 153.
    expectRect(cellFrame(grid, 0), Rect(6, 6, 141, 288));
    expectRect(cellFrame(grid, 1), Rect(153, 6, 141, 288));
    EXPECT_EQ(grid->mArrAllCells[0]->intPosition, 10);
    EXPECT_EQ(grid->mArrAllCells[1]->intPosition, 12);
    EXPECT_EQ(grid->MIN_CELL_WIDTH, 45);
    EXPECT_EQ(grid->MIN_CELL_HEIHGT, 45);
    // Aspect fill of a 4000 × 3000 photo in a 141 × 288 cell, centred.
    auto cell = grid->mArrAllCells[0];
    // Scale 0.1 turns 400 × 300 pixels into 4000 × 3000 points. Height decides the fill: 288 /
    // 3000 = 0.096, so the width is 384 and the centred x is (141 - 384) / 2 = -121.5.
    cell->setImage(solidImage(400, 300, {1, 2, 3})->withScale(0.1));
    expectRect(cell->imgView->frame(), Rect(-121.5, 0, 384, 288));
    EXPECT_EQ(cell->viewScroll->contentSize(), (Size{384, 288}));
    // The image starts at -121.5, so the insets shift the scroll range by the same amount: offsets
    // run from -121.5 to 384 - 121.5 - 141 = 121.5, which reaches both ends of the photo and no
    // further.
    EXPECT_EQ(cell->viewScroll->contentInset(), (EdgeInsets{0, 121.5, 0, -121.5}));
    // In a square cell the portrait photo is decided by its width: 141 / 3000 × 4000 = 188 high,
    // centred at (141 - 188) / 2 = -23.5.
    cell->resizeFrameToRect(Rect(6, 6, 141, 141));
    cell->setImage(solidImage(300, 400, {1, 2, 3})->withScale(0.1));
    expectRect(cell->imgView->frame(), Rect(0, -23.5, 141, 188));
}

TEST_F(GridCanvasTest, BorderPaddingAndCornerValuesMoveOnlyTheInsets) {
    struct Case {
        const char* name;
        std::function<void(ResizeableGrideView&)> change;
        Rect left, right;
    };
    // Settings scale by 0.21. Border 50 becomes 10.5; 28.5 becomes 5.985, too close to the current
    // 6 to be applied; 2 becomes 0.42 and is treated as 0, leaving 150 - 3 = 147. Padding 50
    // becomes 10.5, half of it per cell: 150 - 6 - 5.25 = 138.75.
    const Case cases[] = {
        {"border 28.5 (less than a point away)", [](ResizeableGrideView& g) { g.setBorder(28.5); },
         Rect(6, 6, 141, 288), Rect(153, 6, 141, 288)},
        {"border 50", [](ResizeableGrideView& g) { g.setBorder(50); }, Rect(10.5, 10.5, 136.5, 279),
         Rect(153, 10.5, 136.5, 279)},
        {"border 2 counts as none", [](ResizeableGrideView& g) { g.setBorder(2); }, Rect(0, 0, 147, 300),
         Rect(153, 0, 147, 300)},
        {"padding 50", [](ResizeableGrideView& g) { g.setPadding(50); }, Rect(6, 6, 138.75, 288),
         Rect(155.25, 6, 138.75, 288)},
    };
    for (const auto& c : cases) {
        // Each case needs a new canvas, because a border is compared with the one already set and
        // the expected frames assume the default 6.
        auto grid = freshTwoColumns();
        c.change(*grid);
        expectRect(cellFrame(grid, 0), c.left);
        expectRect(cellFrame(grid, 1), c.right);
        // The photo still covers its cell.
        for (auto& cell : grid->mArrAllCells) {
            Rect f = cell->imgView->frame();
            EXPECT_GE(f.width() + 0.01, cell->bounds().width()) << c.name;
            EXPECT_GE(f.height() + 0.01, cell->bounds().height()) << c.name;
        }
    }
    auto grid = freshTwoColumns();
    grid->setPadding(10);
    EXPECT_NEAR(grid->flPadding, 2.1, 1e-9);
    grid->setPadding(20);
    EXPECT_NEAR(grid->flPadding, 4.2, 1e-9);
    // The corner setting has a different scale from border and padding: 50 gives a radius of 6,
    // not 10.5.
    grid->setCornerRadious(50);
    EXPECT_DOUBLE_EQ(grid->mArrAllCells[1]->viewImgViewContainer->cornerRadius(), 6);
}

TEST_F(GridCanvasTest, TapsSelectAndDeselectButTheRimAndTheGapDoNothing) {
    auto grid = twoColumns();
    auto doc = COLDataController::shared();
    tap({70, 150});
    EXPECT_EQ(grid->cellseleced, grid->mArrAllCells[0]);
    EXPECT_FALSE(grid->mArrAllCells[0]->viewBorder->isHidden());
    EXPECT_EQ(doc->getSelectedMediaPropertyIndex(), 0);
    // The left cell starts at x = 6, so this tap is 4 points inside it and still within the rim.
    tap({10, 100}); // the 15-point rim
    EXPECT_EQ(grid->cellseleced, grid->mArrAllCells[0]);
    // The cells end at 147 and begin at 153, so x = 150 belongs to neither.
    tap({150, 150}); // the gap
    EXPECT_EQ(grid->cellseleced, grid->mArrAllCells[0]);
    tap({220, 150});
    EXPECT_EQ(grid->cellseleced, grid->mArrAllCells[1]);
    // A second tap on the selected cell clears the selection, and the document's index goes back
    // to -1.
    tap({220, 150});
    EXPECT_EQ(grid->cellseleced, nullptr);
    EXPECT_EQ(doc->getSelectedMediaPropertyIndex(), -1);
    // Moving the selection straight from one cell to the other reports only a change, with no
    // deselection in between, and the ignored taps report nothing.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"selected YES", "changed 1", "selected NO"}));
    // The selected cell shows the handles of the edges that can be dragged only.
    tap({70, 150});
    auto left = grid->mArrAllCells[0];
    EXPECT_TRUE(left->imgViewBorderLeft->isHidden());
    EXPECT_TRUE(left->imgViewBorderTop->isHidden());
    EXPECT_FALSE(left->imgViewBorderRight->isHidden());
    EXPECT_TRUE(left->imgViewBorderBottom->isHidden());
}

TEST_F(GridCanvasTest, DraggingTheSharedLineStopsAtTheMinimumCellSize) {
    auto grid = twoColumns();
    // The touch is 7 points inside the right cell, yet the line is recorded once, as the right
    // edge of the left cell. The neighbour follows during the drag without being listed itself.
    grid->updateCellTouchedPartInPanningStartForTouchPoint({160, 100});
    ASSERT_EQ(grid->mArrCellToProcess.size(), 1u);
    EXPECT_EQ(grid->mArrCellToProcess[0], grid->mArrAllCells[0]);
    EXPECT_EQ(grid->mArrAllCells[0]->intPanStartingEdge, GridEdgeRight);
    grid->changeCellsFrameForPanningTranslation({20, 0}, {180, 100});
    // The frames already hold their final values although the resize is still animating.
    expectRect(cellFrame(grid, 0), Rect(6, 6, 161, 288));
    expectRect(cellFrame(grid, 1), Rect(173, 6, 121, 288));
    EXPECT_TRUE(grid->mArrAllCells[0]->hasRunningAnimations()); // 20 points × 0.005 s
    advance(0.11);
    EXPECT_FALSE(grid->mArrAllCells[0]->hasRunningAnimations());
    // The minimum of 45 covers the cell with its border and half padding, so the visible width may
    // shrink to 45 - 6 - 3 = 36. From 121 that leaves 85 points of travel: 173 + 85 = 258.
    grid->changeCellsFrameForPanningTranslation({200, 0}, {380, 100});
    expectRect(cellFrame(grid, 1), Rect(258, 6, 36, 288)); // only 85 of the 200 points
    grid->changeCellsFrameForPanningTranslation({30, 0}, {300, 100});
    expectRect(cellFrame(grid, 1), Rect(258, 6, 36, 288));
    grid->changeCellsFrameForPanningTranslation({0.6, 0.4}, {300, 100}); // dropped
    // The sideways part is under a point here too, but the vertical part is not, so the
    // translation counts and the line moves 0.6 back.
    grid->changeCellsFrameForPanningTranslation({-0.6, 1.2}, {300, 100});
    expectRect(cellFrame(grid, 1), Rect(257.4, 6, 36.6, 288));
    // The photos keep covering their cells.
    for (auto& cell : grid->mArrAllCells)
        EXPECT_GE(cell->imgView->frame().width() + 0.01, cell->bounds().width());

    // A band on the canvas edge starts no drag.
    grid->mArrCellToProcess.clear();
    grid->updateCellTouchedPartInPanningStartForTouchPoint({3, 100});
    EXPECT_TRUE(grid->mArrCellToProcess.empty());
}

TEST_F(GridCanvasTest, AReleasedLineSnapsOntoTheNeighbouringRowsLineWhenClose) {
    struct Case {
        double moved;
        double topRightX;
    };
    // A line released 8 points from the bottom row's line returns to 153; at 12 points it stays
    // where it was dropped, at 165.
    const Case cases[] = {{8, 153}, {12, 165}};
    for (const auto& c : cases) {
        if (container) container->removeFromSuperview();
        resetCollageState();
        auto grid = gridCanvas(kTwoByTwo, {solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2}),
                                           solidImage(10, 10, {3, 3, 3}), solidImage(10, 10, {4, 4, 4})});
        expectRect(cellFrame(grid, 3), Rect(153, 153, 141, 141));
        // With a top cell selected, only the top row's part of the line is grabbed. That is what
        // makes the two rows differ and gives the release something to snap to.
        grid->selectCell(1);
        grid->boolIsCellResizedByPan = false;
        grid->updateCellTouchedPartInPanningStartForTouchPoint({160, 60});
        ASSERT_EQ(grid->mArrCellToProcess.size(), 1u);
        grid->changeCellsFrameForPanningTranslation({c.moved, 0}, {160 + c.moved, 60});
        EXPECT_NEAR(cellFrame(grid, 1).x(), 153 + c.moved, 1e-9);
        EXPECT_NEAR(cellFrame(grid, 3).x(), 153, 1e-9); // the bottom row did not move
        grid->detectPan(nullptr);                       // the finger lifts
        EXPECT_NEAR(cellFrame(grid, 1).x(), c.topRightX, 1e-9) << c.moved;
        // Snapping must resize both neighbours together: the two widths still add up to 2 × 141 =
        // 282.
        EXPECT_NEAR(cellFrame(grid, 0).width() + cellFrame(grid, 1).width(), 282, 1e-9);
    }
    // With nothing selected the whole column line moves: nothing to snap to.
    if (container) container->removeFromSuperview();
    resetCollageState();
    auto grid = gridCanvas(kTwoByTwo, {solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2}),
                                       solidImage(10, 10, {3, 3, 3}), solidImage(10, 10, {4, 4, 4})});
    grid->updateCellTouchedPartInPanningStartForTouchPoint({160, 60});
    // Both rows contribute a cell, so top and bottom move by the same 8 points and stay at 161
    // after the release.
    EXPECT_EQ(grid->mArrCellToProcess.size(), 2u);
    grid->changeCellsFrameForPanningTranslation({8, 0}, {168, 60});
    grid->detectPan(nullptr);
    EXPECT_NEAR(cellFrame(grid, 1).x(), 161, 1e-9);
    EXPECT_NEAR(cellFrame(grid, 3).x(), 161, 1e-9);
}

TEST_F(GridCanvasTest, APanThatGrabsNoLineLeavesThePhotosScrollable) {
    auto grid = twoColumns();
    drag({3, 100}, {3, 200}); // in the band of an edge on the canvas edge
    for (auto& cell : grid->mArrAllCells)
        EXPECT_TRUE(cell->viewScroll->scrollEnabled);
    drag({160, 100}, {200, 100}); // a real line drag moves it and turns scrolling back on
    EXPECT_GT(cellFrame(grid, 0).width(), 141);
    for (auto& cell : grid->mArrAllCells)
        EXPECT_TRUE(cell->viewScroll->scrollEnabled);
}

TEST_F(GridCanvasTest, ALongPressedCellDroppedOnAnotherExchangesPlacesAndTheCaptureRecordsIt) {
    auto grid = twoColumns();
    auto left = grid->mArrAllCells[0], right = grid->mArrAllCells[1];
    drag({70, 150}, {230, 150}, 20, 0.8);
    // The swap is animated, so the final frames are checked only after it has had time to finish.
    advance(0.5);
    expectRect(left->frame(), Rect(153, 6, 141, 288));
    expectRect(right->frame(), Rect(6, 6, 141, 288));
    EXPECT_EQ(left->intPosition, 12);
    EXPECT_EQ(right->intPosition, 10);
    EXPECT_EQ(left->tag, 0);
    EXPECT_EQ(left->alpha(), 1);
    EXPECT_EQ(grid->cellLongPressed, nullptr);
    auto info = grid->getCurrentLayoutInfo();
    // The capture is ordered by cell, not by position: index 0 is still the first cell, now with
    // the right-hand rectangle.
    expectRect(info->getFrameRectInfoAtIndex(0), Rect(50, 0, 50, 100));
    expectRect(info->getFrameRectInfoAtIndex(1), Rect(0, 0, 50, 100));

    // Pressed and released in place: back where it was.
    drag({70, 150}, {70, 150}, 1, 0.8);
    // After the swap the second cell is the one at x = 70, so it is the cell being picked up in
    // this and the next drag. The other cell's outer rectangle starts at 150, so a release at 148
    // misses it.
    expectRect(right->frame(), Rect(6, 6, 141, 288));
    // Lifted and released two points short of the other cell's outer rectangle.
    drag({70, 150}, {148, 150}, 20, 0.8);
    expectRect(right->frame(), Rect(6, 6, 141, 288));
}

TEST_F(GridCanvasTest, PullingAPhotoFarPastItsEdgeLiftsTheCellForASwap) {
    auto grid = twoColumns();
    auto left = grid->mArrAllCells[0];
    // The wide photo pans sideways; dragging it right pulls its left edge into the cell.
    touch(TouchPhase::Began, {30, 150});
    // The finger travels 220 points to x = 250, far more than the 121.5 points of photo hidden on
    // the left, and ends over the other cell.
    for (int i = 1; i <= 22; ++i) {
        advance(1.0 / 60);
        touch(TouchPhase::Moved, {30 + 10.0 * i, 150});
    }
    EXPECT_EQ(grid->cellLongPressed, left);
    EXPECT_TRUE(grid->boolIsSwapingByPullPanning);
    advance(0.4);
    EXPECT_TRUE(left->frame().contains({250, 150})); // the lifted cell came under the finger
    // Further moves after the lift drag the cell itself. The release at 265 is inside the right
    // cell, so the two exchange places.
    for (int i = 1; i <= 3; ++i) {
        advance(1.0 / 60);
        touch(TouchPhase::Moved, {250 + 5.0 * i, 150});
    }
    touch(TouchPhase::Ended, {265, 150});
    advance(0.5);
    expectRect(left->frame(), Rect(153, 6, 141, 288));
    expectRect(grid->mArrAllCells[1]->frame(), Rect(6, 6, 141, 288));
    EXPECT_FALSE(grid->boolIsSwapingByPullPanning);
    EXPECT_EQ(grid->cellLongPressed, nullptr);
}

TEST_F(GridCanvasTest, ACapturedStateComesBackThroughItsArchiveOnANewCanvas) {
    LayoutInfo::registerForArchiving();
    auto grid = twoColumns();
    auto cell = grid->mArrAllCells[0];
    pinch({70, 150}, 20, 40); // zoom about 2×
    advance(0.5);
    // Set by hand after the zoom has settled, so that the offset compared at the end is an exact
    // value.
    cell->viewScroll->setContentOffset({30, 12});
    std::vector<Rect> before;
    for (auto& c : grid->mArrAllCells)
        before.push_back(c->imgView->frame());
    EXPECT_GT(before[0].width(), 400);
    auto bytes =
        platform::foundation::KeyedArchiver::archivedDataWithRootObject(*grid->getCurrentLayoutInfo());
    auto saved = platform::foundation::KeyedUnarchiver::unarchivedObject<LayoutInfo>(bytes);
    ASSERT_TRUE(saved);

    // The document is kept and only the view goes. The saved layout is selected before the new
    // container is attached, and the container has the same size as the old one, so the photo
    // frames can be compared point for point.
    container->removeFromSuperview();
    auto doc = COLDataController::shared();
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(saved);
    attachContainer({300, 300});
    doc->updateOnlyResizableGridView();
    doc->updateOnlyResizableGridViewCells();
    auto restored = canvas->viewResizeAbleGrid;
    // The old grid is still held by this test; the comparison proves that the frames below come
    // from a newly built one.
    ASSERT_NE(restored, grid);
    for (std::size_t i = 0; i < before.size(); ++i)
        expectRect(restored->mArrAllCells[i]->imgView->frame(), before[i]);
    EXPECT_EQ(restored->mArrAllCells[0]->viewScroll->contentOffset(), (Point{30, 12}));
}

TEST_F(GridCanvasTest, PinchingStopsAtFourTimesAndSpringsBackToCover) {
    auto grid = twoColumns();
    auto cell = grid->mArrAllCells[0];
    double fitted = cell->imgView->frame().width();
    pinch({70, 150}, 10, 60, 30); // six times apart
    advance(0.5);
    double zoom = cell->imageViewScale();
    EXPECT_LE(zoom, 4.0 + 1e-9);
    // The lower bound shows that the pinch really zoomed, since a gesture that was ignored would
    // also stay below four.
    EXPECT_GT(zoom, 3.0);
    EXPECT_NEAR(cell->imgView->frame().width(), fitted * zoom, 0.01);

    if (container) container->removeFromSuperview();
    resetCollageState();
    grid = twoColumns();
    cell = grid->mArrAllCells[0];
    // The spread shrinks to 42 / 50 = 0.84, which would leave the photo 288 × 0.84 = 242 points
    // high in a 288-point cell.
    pinch({70, 150}, 50, 42); // smaller than the cell: it springs back over 0.25 s
    EXPECT_TRUE(cell->imgView->hasRunningAnimations());
    advance(0.3);
    EXPECT_FALSE(cell->imgView->hasRunningAnimations());
    EXPECT_GE(cell->imgView->frame().height() + 0.01, 288);
    EXPECT_GE(cell->imgView->frame().width() + 0.01, 141);
}

TEST_F(GridCanvasTest, TheCaptureIsInPercentOfTheCanvasItselfNotItsContainer) {
    addPhotos({solidImage(10, 10, {1, 1, 1}), solidImage(10, 10, {2, 2, 2})});
    auto doc = COLDataController::shared();
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(gridLayout(kTwoColumns));
    // The canvas comes out at 376 × 376, larger than its container. A half is 188 points, which is
    // 50 percent of the canvas but about 50.19 of the container's 374.6, so the 1e-9 tolerance
    // tells the two apart.
    attachContainer({374.6, 375.8});
    EXPECT_EQ(canvas->viewResizeAbleGrid->frame(), Rect(0, 0, 376, 376));
    auto info = doc->getCurrentLayoutInfo();
    expectRect(info->getFrameRectInfoAtIndex(0), Rect(0, 0, 50, 100), 1e-9);
    expectRect(info->getFrameRectInfoAtIndex(1), Rect(50, 0, 50, 100), 1e-9);
}

} // namespace
} // namespace collagetest
