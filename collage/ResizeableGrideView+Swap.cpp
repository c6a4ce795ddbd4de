// Swaps on the grid canvas: a cell lifted by a long press, or by pulling its photo far
// past one of its edges, grows to 1.1 times, follows the finger and exchanges its frame
// and position code with the cell it is dropped on; dropped elsewhere it goes back. Tags,
// photos and the media list stay as they are.

#include "collage/COLDataController.h"
#include "collage/ResizeableGrideView.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kLiftedAlpha = 0.85;
constexpr double kLiftedScale = 1.1;
constexpr double kLongPressLiftDuration = 0.25;
constexpr double kPullLiftDuration = 0.375;
constexpr double kDropDuration = 0.25;
} // namespace

// Lifts a cell when the press begins and drops it when the press ends. Movement in between is not
// handled here: detectPan moves the lifted cell. A null recognizer, passed by resetBeforeSave,
// drops the cell at once.
void ResizeableGrideView::handleLongPress(LongPressGestureRecognizer* g) {
    auto dataController = document();
    if (!dataController || dataController->boolIsImageReplaceScreenActive) return;
    if (!g) {
        updateCellAfterLongPressEndWithTouchPoint(lpGesture->locationInView(this));
        return;
    }
    switch (g->state()) {
    case GestureState::Began:
        if (!cellLongPressed) {
            disableAllUIScrollingAndTapGesture();
            findLongPressedCellForTouchPoint(g->locationInView(this));
            // A press in a gap lifts nothing: the photos stay scrollable.
            if (!cellLongPressed) setAllScrolling(true);
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        updateCellAfterLongPressEndWithTouchPoint(g->locationInView(this));
        break;
    default:
        break;
    }
}

// Lifts the first cell whose visible frame holds the point; a press in the padding finds none and
// leaves cellLongPressed empty, which the caller checks.
void ResizeableGrideView::findLongPressedCellForTouchPoint(Point p) {
    for (auto& cell : mArrAllCells) {
        if (!cell->frame().contains(p)) continue;
        bringSubviewToFront(cell);
        cellLongPressed = cell;
        cell->setAlpha(kLiftedAlpha);
        // Saved before the scale is applied, as a scaled view reports a larger frame. The drop
        // uses this rectangle to send the cell back, or to place its swap partner.
        cell->rectBeforeLongPressed = cell->frame();
        if (cellseleced) cellseleced->hideBorder();
        // Touches are blocked for the length of the lift, and the completion block opens them
        // again.
        userInteractionEnabled = false;
        cell->userInteractionEnabled = false;
        std::weak_ptr<View> weakSelf = shared_from_this();
        std::weak_ptr<COLResizeableView> weakCell = cell;
        View::animateWithDuration(
            kLongPressLiftDuration,
            [weakCell] {
                if (auto c = weakCell.lock())
                    c->setTransform(AffineTransform::scale(kLiftedScale, kLiftedScale));
            },
            [weakSelf, weakCell](bool) {
                auto self = std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock());
                if (!self) return;
                self->userInteractionEnabled = true;
                if (auto c = weakCell.lock()) c->userInteractionEnabled = true;
                // Set only when the lift has finished; until then detectPan ignores movement of
                // this cell.
                self->boolIsLongPressAitive = true;
            });
        return;
    }
}

// Starts a swap from a photo pull. It needs at least two cells, no cell already lifted and a
// canvas pan under way, because that pan moves the cell and its end drops it. The edge number
// plays no part.
void ResizeableGrideView::cellPullingFromEdge(COLResizeableView* c, std::int64_t) {
    if (mArrAllCells.size() <= 1 || boolIsLongPressAitive || cellLongPressed || !boolIsPanActive || !c)
        return;
    std::shared_ptr<COLResizeableView> cell;
    // Finds the shared pointer that belongs to the raw one; a cell that is not on this canvas is
    // ignored.
    for (auto& x : mArrAllCells)
        if (x.get() == c) cell = x;
    if (!cell) return;
    cell->viewScroll->stopScrolling();
    // Switching the recognizer off and on cancels the photo drag in progress, so the finger no
    // longer scrolls the photo while it carries the cell.
    cell->viewScroll->panGestureRecognizer()->setEnabled(false);
    cell->viewScroll->panGestureRecognizer()->setEnabled(true);
    disableAllUIScrollingAndTapGesture();
    bringSubviewToFront(cell);
    cellLongPressed = cell;
    cell->rectBeforeLongPressed = cell->frame();
    Point p = panGesture->locationInView(this);
    // Set before the animation, unlike the long press flag, so that movement counts at once and a
    // pan that ends early still drops the cell.
    boolIsSwapingByPullPanning = true;
    if (cellseleced) cellseleced->hideBorder();
    cell->setAlpha(kLiftedAlpha);
    userInteractionEnabled = false;
    cell->userInteractionEnabled = false;
    std::weak_ptr<View> weakSelf = shared_from_this();
    std::weak_ptr<COLResizeableView> weakCell = cell;
    View::animateWithDuration(
        kPullLiftDuration,
        [weakCell, p] {
            if (auto c2 = weakCell.lock()) {
                c2->setTransform(AffineTransform::scale(kLiftedScale, kLiftedScale));
                c2->setCenter(p);
            }
        },
        [weakSelf, weakCell](bool) {
            auto self = std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock());
            if (!self) return;
            self->userInteractionEnabled = true;
            if (auto c2 = weakCell.lock()) c2->userInteractionEnabled = true;
            self->boolIsSwapingByPullPanning = true;
        });
}

// Moves the lifted cell by one increment and notes the cell under the finger as the swap target.
// Hits are tested on outer frames, so the padding between cells counts as part of them.
void ResizeableGrideView::updateLongPressCellForLongPressPanningForTranslation(Point d, Point p) {
    if (!cellLongPressed) return;
    cellLongPressed->setCenter({cellLongPressed->center().x + d.x, cellLongPressed->center().y + d.y});
    for (auto& q : mArrAllCells) {
        if (q != cellLongPressed) {
            if (getFrameRectWithBorderAndPaddingOfRect(q->frame()).contains(p)) {
                if (cellWithSwap && cellWithSwap != q) cellWithSwap->hideScrollContentBorder();
                cellWithSwap = q;
                q->showScrollContentBorder();
                return;
            }
        } else if (getFrameRectWithBorderAndPaddingOfRect(q->frame()).contains(p)) {
            // The finger is over the lifted cell itself, so the target is dropped, but the loop
            // goes on: a cell later in the list that is also under the finger becomes the target
            // again. Over the lifted cell's old, empty place nothing else matches, and the drop
            // sends it back.
            if (cellWithSwap) cellWithSwap->hideScrollContentBorder();
            cellWithSwap.reset();
        }
    }
}

// Ends both kinds of lift. The target noted while moving decides between swap and return, not the
// point passed in. A second call after the drop has finished does nothing, because cellLongPressed
// is empty by then.
void ResizeableGrideView::updateCellAfterLongPressEndWithTouchPoint(Point) {
    if (!cellLongPressed) return;
    auto L = cellLongPressed;
    std::weak_ptr<View> weakSelf = shared_from_this();
    // Runs when the drop animation is over, with a null target for a plain return. The canvas is
    // held weakly, so a canvas that is gone by then is simply skipped.
    auto finish = [weakSelf](const std::shared_ptr<COLResizeableView>& lifted,
                             const std::shared_ptr<COLResizeableView>& target) {
        auto self = std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock());
        if (!self) return;
        self->userInteractionEnabled = true;
        lifted->userInteractionEnabled = true;
        lifted->viewScroll->scrollEnabled = true;
        if (target) {
            target->userInteractionEnabled = true;
            target->viewScroll->scrollEnabled = true;
            // Position codes describe the place, not the cell, so they change hands with the
            // frames. If a cell with code 2 is dropped on one with code 4, it now has 4 and the
            // other 2, and isEdgeDraggable keeps answering for the right edges.
            std::swap(lifted->intPosition, target->intPosition);
            self->cellWithSwap.reset();
        }
        self->cellLongPressed.reset();
        self->boolIsLongPressAitive = false;
        self->boolIsSwapingByPullPanning = false;
        if (self->cellseleced) {
            if (target) self->bringSubviewToFront(self->cellseleced);
            self->cellseleced->showBorder();
        }
        self->enableAllUIScrollingAndTapGesture();
    };
    if (auto C = cellWithSwap) {
        C->hideScrollContentBorder();
        Rect r = C->frame();
        L->setAlpha(1);
        userInteractionEnabled = false;
        L->userInteractionEnabled = false;
        C->userInteractionEnabled = false;
        L->viewScroll->scrollEnabled = false;
        C->viewScroll->scrollEnabled = false;
        Rect before = L->rectBeforeLongPressed;
        View::animateWithDuration(
            before == r ? 0.0 : kDropDuration,
            [L, C, r, before] {
                C->resizeFrameToRect(before);
                // The scale is removed before the new rectangle is set; a frame set under a 1.1
                // scale would leave the cell at the wrong size.
                L->setTransform(AffineTransform::identity());
                L->resizeFrameToRect(r);
            },
            [finish, L, C](bool) { finish(L, C); });
        return;
    }
    L->setAlpha(1);
    userInteractionEnabled = false;
    L->userInteractionEnabled = false;
    L->viewScroll->scrollEnabled = false;
    View::animateWithDuration(
        kDropDuration,
        [L] {
            L->setTransform(AffineTransform::identity());
            L->setFrame(L->rectBeforeLongPressed);
        },
        [finish, L](bool) { finish(L, nullptr); });
}

} // namespace tintora
