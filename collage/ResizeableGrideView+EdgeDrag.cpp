// Edge drags of the grid canvas: a finger on a cell's edge that does not lie on the canvas
// edge moves every cell with a side on that line, growing the cells on one side and
// shrinking those on the other, never below the minimum cell size; at the end the line
// snaps onto a parallel line of the neighbouring row or column when it ended close to it.

#include "collage/COLDataController.h"
#include "collage/ResizeableGrideView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/DeviceProfile.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace flog = platform::foundation::log;

namespace {

// A line seen from the cell beyond it: the right edge of one cell is the left edge of its
// neighbour. getChangeableLengthOfCell flips the edge this way at each step of its walk. Other
// values give GridEdgeNone, for which isCellAdjacentToCellByEdge finds no neighbour.
std::int64_t oppositeGridEdge(std::int64_t e) {
    switch (e) {
    case GridEdgeLeft:
        return GridEdgeRight;
    case GridEdgeRight:
        return GridEdgeLeft;
    case GridEdgeTop:
        return GridEdgeBottom;
    case GridEdgeBottom:
        return GridEdgeTop;
    default:
        return GridEdgeNone;
    }
}

bool isHorizontalGridEdge(std::int64_t e) {
    return e == GridEdgeLeft || e == GridEdgeRight;
}

bool containsGridCell(const std::vector<std::shared_ptr<COLResizeableView>>& list,
                      const COLResizeableView* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
}

} // namespace

double ResizeableGrideView::stepAnimationFactor() {
    return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad ? 0.001 : 0.005;
}

// Largest distance in points, between the dragged line and a parallel one, at which the end of a
// drag still snaps.
double ResizeableGrideView::snapReach() {
    return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad ? 20 : 10;
}

// kFixed is indexed by edge number and lists the position codes from updateCellPosition whose edge
// of that kind lies on the canvas edge. Code 2, the top left corner, is in the left and top rows,
// so only its right and bottom edges can be dragged. Code 8 is in no row and moves on all four
// sides; code 9, the single cell, on none. A change to the codes has to be made in this table too.
bool ResizeableGrideView::isEdgeDraggable(std::int64_t position, std::int64_t edge) {
    static const std::vector<std::int64_t> kFixed[5] = {{},
                                                        {0, 1, 2, 10, 11, 13, 14},
                                                        {2, 3, 4, 10, 11, 12, 15},
                                                        {4, 5, 6, 11, 12, 13, 14},
                                                        {0, 6, 7, 10, 12, 13, 15}};
    if (position == 9 || edge < 1 || edge > 4) return false;
    const auto& fixed = kFixed[edge];
    return std::find(fixed.begin(), fixed.end(), position) == fixed.end();
}

// Drives both edge drags and the movement of a lifted cell. A null recognizer means "finish now":
// resetBeforeSave uses it to close a drag, with the touch point read from panGesture. Nothing
// happens while the image replace screen is active.
void ResizeableGrideView::detectPan(PanGestureRecognizer* g) {
    auto dataController = document();
    if (!dataController || dataController->boolIsImageReplaceScreenActive) return;
    PanGestureRecognizer* rec = g ? g : panGesture.get();
    // The order matters. boolIsPanActive is cleared first because
    // enableAllUIScrollingAndTapGesture does nothing while it is set. The snap and the clean-up
    // both read mArrCellToProcess, so the list is emptied last. The snap runs only if the drag had
    // room to move, and a cell lifted by a pull is dropped here.
    auto dragEnd = [&] {
        boolIsPanActive = false;
        if (!mArrCellToProcess.empty() && boolIsCellResizedByPan) adjustAffectedCellsFrameAfterPanning();
        if (boolIsSwapingByPullPanning)
            updateCellAfterLongPressEndWithTouchPoint(rec->locationInView(this));
        else
            updateCellTouchedPartAfterPanningEnd();
        mArrCellToProcess.clear();
    };
    if (!g) {
        dragEnd();
        return;
    }
    Point d = g->translationInView(this);
    switch (g->state()) {
    case GestureState::Began:
        // Lowered so that the enable call below takes effect, and raised again once the grabbed
        // edge is known.
        boolIsPanActive = false;
        if (!cellLongPressed) {
            enableAllUIScrollingAndTapGesture();
            boolIsCellResizedByPan = false;
            updateCellTouchedPartInPanningStartForTouchPoint(g->locationInView(this));
            // A pan that grabbed no draggable edge leaves the photos scrollable (the edge
            // test turns scrolling off as soon as the finger is in any edge's band).
            if (mArrCellToProcess.empty()) setAllScrolling(true);
        }
        boolIsPanActive = true;
        break;
    case GestureState::Changed:
        if (cellLongPressed) {
            // A long-pressed cell stays put until its lift animation has ended and set
            // boolIsLongPressAitive; a pulled cell follows at once.
            if (boolIsLongPressAitive || boolIsSwapingByPullPanning)
                updateLongPressCellForLongPressPanningForTranslation(d, g->locationInView(this));
        } else {
            changeCellsFrameForPanningTranslation(d, g->locationInView(this));
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        dragEnd();
        break;
    default:
        break;
    }
    // Zeroing the translation after each event makes the next one an increment. The resizing and
    // the lifted cell's centre both add up such increments; without the reset the distance already
    // covered would be applied again.
    g->setTranslation({0, 0}, this);
}

// The selected cell has first claim on the touch, even where a neighbour's band covers the same
// point. It is then the only starting cell: in a two by two grid, dragging the right edge of the
// selected top left cell moves the line in the top row only. Without such a hit the search goes on
// over the other cells, which also take in the cells along the line.
void ResizeableGrideView::updateCellTouchedPartInPanningStartForTouchPoint(Point p) {
    static const std::int64_t kOrder[4] = {GridEdgeLeft, GridEdgeRight, GridEdgeTop, GridEdgeBottom};
    if (cellseleced) {
        for (auto e : kOrder) {
            if (isCellPaningOnEdge(*cellseleced, e, p)) {
                cellseleced->intPanStartingEdge = e;
                mArrCellToProcess = {cellseleced};
                return;
            }
        }
    }
    findCellForEdgeResizeInPanningStartForTouchPoint(p);
}

// Takes the first cell in list order with a draggable edge under the finger. Within a cell, left
// and right are tried before top and bottom, so near a corner the vertical line wins. The selected
// cell is skipped because the caller has just tested it.
void ResizeableGrideView::findCellForEdgeResizeInPanningStartForTouchPoint(Point p) {
    static const std::int64_t kOrder[4] = {GridEdgeLeft, GridEdgeRight, GridEdgeTop, GridEdgeBottom};
    cellForEdgeResize.reset();
    mArrCellToProcess.clear();
    for (auto& cell : mArrAllCells) {
        if (cell == cellseleced) continue;
        for (auto e : kOrder) {
            if (isCellPaningOnEdge(*cell, e, p)) {
                cell->intPanStartingEdge = e;
                mArrCellToProcess.push_back(cell);
                break;
            }
        }
        if (!mArrCellToProcess.empty()) break;
    }
    if (mArrCellToProcess.empty()) return;
    // Extend along the line through cells stacked at right angles to the grabbed edge.
    std::int64_t e = mArrCellToProcess.front()->intPanStartingEdge;
    std::int64_t sides[2] = {GridEdgeTop, GridEdgeBottom};
    if (!isHorizontalGridEdge(e)) {
        sides[0] = GridEdgeLeft;
        sides[1] = GridEdgeRight;
    }
    std::vector<COLResizeableView*> seen;
    auto sameLine = [&](const Rect& a, const Rect& b) {
        switch (e) {
        case GridEdgeLeft:
            return std::fabs(a.x() - b.x()) < kLineTolerance;
        case GridEdgeRight:
            return std::fabs(a.x() + a.width() - (b.x() + b.width())) < kLineTolerance;
        case GridEdgeTop:
            return std::fabs(a.y() - b.y()) < kLineTolerance;
        default:
            return std::fabs(a.y() + a.height() - (b.y() + b.height())) < kLineTolerance;
        }
    };
    // The list grows while it is walked, so cells further along the line are reached through those
    // just added. The loop goes by index because push_back may move the elements. In a two by two
    // grid, grabbing the right edge of the top left cell adds the bottom left one, and the whole
    // vertical line moves.
    for (std::size_t i = 0; i < mArrCellToProcess.size(); ++i) {
        cellForEdgeResize = mArrCellToProcess[i];
        seen.push_back(cellForEdgeResize.get());
        for (auto& n : mArrAllCells) {
            if (n == cellForEdgeResize || std::find(seen.begin(), seen.end(), n.get()) != seen.end() ||
                containsGridCell(mArrCellToProcess, n.get()))
                continue;
            bool adjacent = isCellAdjacentToCellByEdge(*cellForEdgeResize, *n, sides[0]) ||
                            isCellAdjacentToCellByEdge(*cellForEdgeResize, *n, sides[1]);
            if (adjacent && sameLine(cellForEdgeResize->frame(), n->frame())) {
                n->intPanStartingEdge = e;
                mArrCellToProcess.push_back(n);
            }
        }
    }
}

// The touch band is 50 points wide and reaches 30 points towards smaller coordinates and 20
// towards larger ones. For a cell from x 100 to 300 the left band is 70 to 120 and the right band
// 270 to 320. A touch in the gap or just inside a neighbour can therefore still grab the edge.
bool ResizeableGrideView::isCellPaningOnEdge(COLResizeableView& c, std::int64_t e, Point p) {
    if (c.intPosition == 9 || e < 1 || e > 4) return false;
    Rect f = c.frame();
    double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    Rect band;
    switch (e) {
    case GridEdgeLeft:
        band = Rect(x - 30, y, 50, h);
        break;
    case GridEdgeTop:
        band = Rect(x, y - 30, w, 50);
        break;
    case GridEdgeRight:
        band = Rect(x + w - 30, y, 50, h);
        break;
    default:
        band = Rect(x, y + h - 30, w, 50);
        break;
    }
    if (!band.contains(p)) return false;
    // Scrolling stops even if the edge turns out to be fixed. The Began branch of detectPan turns
    // it on again when no cell was grabbed.
    disableAllUIScrollingAndTapGesture();
    return isEdgeDraggable(c.intPosition, e);
}

// True if cb lies directly beyond edge e of ca and the two share a stretch of that line. The outer
// frames are compared, since these meet without a gap, while the visible frames are separated by
// the padding.
bool ResizeableGrideView::isCellAdjacentToCellByEdge(COLResizeableView& ca, COLResizeableView& cb,
                                                     std::int64_t e) const {
    const double T = kLineTolerance;
    Rect A = getFrameRectWithBorderAndPaddingOfRect(ca.frame());
    Rect B = getFrameRectWithBorderAndPaddingOfRect(cb.frame());
    double ax = A.x(), ay = A.y(), aw = A.width(), ah = A.height();
    double bx = B.x(), by = B.y(), bw = B.width(), bh = B.height();
    flog::debug(flog::format("%ld  %ld", static_cast<long>(ca.tag), static_cast<long>(cb.tag)));
    bool beyond, meet;
    double s, t, u, v;
    switch (e) {
    case GridEdgeLeft:
        beyond = ax > bx + T;
        meet = std::fabs(ax - (bx + bw)) < T;
        break;
    case GridEdgeRight:
        beyond = bx > ax + T;
        meet = std::fabs(bx - (ax + aw)) < T;
        break;
    case GridEdgeTop:
        beyond = ay > by + T;
        meet = std::fabs(ay - (by + bh)) < T;
        break;
    case GridEdgeBottom:
        beyond = by > ay + T;
        meet = std::fabs(by - (ay + ah)) < T;
        break;
    default:
        return false;
    }
    if (!beyond || !meet) return false;
    if (isHorizontalGridEdge(e)) {
        s = ay, t = ay + ah, u = by, v = by + bh;
    } else {
        s = ax, t = ax + aw, u = bx, v = bx + bw;
    }
    // s to t is the extent of ca along the line, u to v that of cb. The cases are equal extents, a
    // partial overlap from either end, and one extent inside the other. Touching at a corner is
    // not enough: 0 to 50 against 50 to 100 matches no case, so cells diagonal to each other are
    // not linked.
    bool overlap = (std::fabs(u - s) < T && std::fabs(v - t) < T) ||
                   (s + T < v && (std::fabs(v - t) < T || v + T < t)) ||
                   ((std::fabs(u - s) < T || u > s + T) && u + T < t) || (s + T < u && v + T < t) ||
                   (u + T < s && t + T < v);
    return overlap;
}

void ResizeableGrideView::changeCellsFrameForPanningTranslation(Point d, Point) {
    if (mArrCellToProcess.empty()) return;
    // All grabbed cells carry the same edge number, so the first one speaks for the list.
    findCellsToResizeFromEdge(mArrCellToProcess.front()->intPanStartingEdge, d);
}

// Works in two passes. The first collects the growing and shrinking cells and the largest step
// that all of them allow; the second applies that one step to every collected cell, which keeps
// the line straight. Steps under one point on both axes are ignored.
void ResizeableGrideView::findCellsToResizeFromEdge(std::int64_t e, Point d) {
    if (std::fabs(d.x) < 1 && std::fabs(d.y) < 1) return;
    arrVisitedCell.fill(false);
    mArrCellsToIncrease.clear();
    mArrCellsToDecrease.clear();
    double a = kUnboundedAllowance;
    auto process = mArrCellToProcess;
    for (auto& c : process) {
        if (c->tag >= 0 && c->tag < 10 && arrVisitedCell[static_cast<std::size_t>(c->tag)]) continue;
        a = std::min(a, getChangeableLengthOfCell(c, e, d));
    }
    if (a != 0) boolIsCellResizedByPan = true;
    std::weak_ptr<View> weakSelf = shared_from_this();
    View::animateWithDuration(std::max(0.0, a * stepAnimationFactor()), [weakSelf, e, d, a] {
        if (auto self = std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock()))
            self->changeAffectedCellsFrameByPanforEdge(e, d, a);
    });
}

// Walks from cell to cell across the line, back and forth, sorts each into the growing or
// shrinking list and returns the smallest distance allowed by the cells it reaches. A positive
// translation grows the cell whose right or bottom edge is dragged and shrinks the one beyond the
// line.
double ResizeableGrideView::getChangeableLengthOfCell(const std::shared_ptr<COLResizeableView>& c,
                                                      std::int64_t e, Point d) {
    // Marked before the recursion; otherwise two neighbours would call each other without end. The
    // marks also tell the snap at the end which cells belong to the moved line.
    if (c->tag >= 0 && c->tag < 10) arrVisitedCell[static_cast<std::size_t>(c->tag)] = true;
    double t = isHorizontalGridEdge(e) ? d.x : d.y;
    Rect outer = getFrameRectWithBorderAndPaddingOfRect(c->frame());
    double s = isHorizontalGridEdge(e) ? outer.width() : outer.height();
    double m = static_cast<double>(isHorizontalGridEdge(e) ? MIN_CELL_WIDTH : MIN_CELL_HEIHGT);
    double allowance;
    bool growsWhenNegative = e == GridEdgeLeft || e == GridEdgeTop;
    double toward = growsWhenNegative ? -t : t; // > 0: the cell grows
    if (toward > 0) {
        mArrCellsToIncrease.push_back(c);
        allowance = toward;
    } else if (toward < 0) {
        // A shrinking cell already at the minimum blocks the line. The 0 passes through each
        // std::min up to the caller, so the whole step becomes zero.
        if (s == m) return 0;
        mArrCellsToDecrease.push_back(c);
        // With a minimum of 50, a cell 70 wide and a pull of 30, 40 would be left, so only 20 is
        // allowed. A cell 100 wide would allow the full 30.
        allowance = s - std::fabs(t) >= m ? std::fabs(t) : s - m;
    } else {
        allowance = kUnboundedAllowance;
    }
    std::int64_t opposite = oppositeGridEdge(e);
    for (auto& n : mArrAllCells) {
        if (n->tag >= 0 && n->tag < 10 && arrVisitedCell[static_cast<std::size_t>(n->tag)]) continue;
        if (!isCellAdjacentToCellByEdge(*c, *n, e)) continue;
        allowance = std::min(allowance, getChangeableLengthOfCell(n, opposite, d));
    }
    return allowance;
}

// The sign of the translation decides which sides move, and e only gives the axis. For d.x of -12
// and a of 8 the step is -8: the cells right of the line grow from their left edge and those left
// of it shrink from their right edge, so the gap between them keeps its width.
void ResizeableGrideView::changeAffectedCellsFrameByPanforEdge(std::int64_t e, Point d, double a) {
    // With cells on one side only, moving the line would open a gap or cover a neighbour.
    if (mArrCellsToIncrease.empty() || mArrCellsToDecrease.empty()) return;
    double t = isHorizontalGridEdge(e) ? d.x : d.y;
    if (t == 0) return;
    bool horizontal = isHorizontalGridEdge(e);
    double step = t < 0 ? -a : a;
    for (auto& c : mArrCellsToIncrease) {
        if (horizontal)
            t < 0 ? c->resizeFromLeftByTranslation(step) : c->resizeFromRightByTranslation(step);
        else
            t < 0 ? c->resizeFromTopByTranslation(step) : c->resizeFromBottomByTranslation(step);
    }
    for (auto& c : mArrCellsToDecrease) {
        if (horizontal)
            t < 0 ? c->resizeFromRightByTranslation(step) : c->resizeFromLeftByTranslation(step);
        else
            t < 0 ? c->resizeFromBottomByTranslation(step) : c->resizeFromTopByTranslation(step);
    }
}

// Runs before detectPan empties the list, since an empty list means no edge was grabbed and
// scrolling was already restored at the start.
void ResizeableGrideView::updateCellTouchedPartAfterPanningEnd() {
    if (mArrCellToProcess.empty()) return;
    if (cellseleced) cellseleced->intPanStartingEdge = GridEdgeNone;
    enableAllUIScrollingAndTapGesture();
}

// Snaps the line using the lists and marks left by the last drag step. It first finds how the line
// runs and which list lies after it, then looks past both ends of the line for a cell whose own
// edge is within snapReach, and moves the line by that offset.
void ResizeableGrideView::adjustAffectedCellsFrameAfterPanning() {
    if (mArrCellsToIncrease.empty() || mArrCellsToDecrease.empty()) return;
    const double T = kLineTolerance, P = flPadding, Q = snapReach();
    Rect U = mArrCellsToIncrease.front()->frame(), V = mArrCellsToDecrease.front()->frame();
    bool vertical;
    bool nIsShrink;
    // The first growing and the first shrinking cell are compared on all four sides. The side
    // where they are about one padding apart tells the line's direction; nIsShrink is true when
    // the shrinking cells are to the right of or below it.
    if (std::fabs(U.x() + U.width() - V.x()) < P + 5) {
        vertical = true, nIsShrink = true;
    } else if (std::fabs(V.x() + V.width() - U.x()) < P + 5) {
        vertical = true, nIsShrink = false;
    } else if (std::fabs(U.y() + U.height() - V.y()) < P + 5) {
        vertical = false, nIsShrink = true;
    } else if (std::fabs(V.y() + V.height() - U.y()) < P + 5) {
        vertical = false, nIsShrink = false;
    } else {
        return;
    }
    flog::debug(flog::format("%lu %lu", static_cast<unsigned long>(mArrCellsToIncrease.size()),
                             static_cast<unsigned long>(mArrCellsToDecrease.size())));
    // N holds the cells right of or below the line, S those before it. The left or top edges of N
    // are what gets aligned.
    auto N = nIsShrink ? mArrCellsToDecrease : mArrCellsToIncrease;
    auto S = nIsShrink ? mArrCellsToIncrease : mArrCellsToDecrease;
    auto f = N.front(), l = N.front();
    for (auto& c : N) {
        double cv = vertical ? c->frame().y() : c->frame().x();
        if (cv < (vertical ? f->frame().y() : f->frame().x()) - T) f = c;
        if (cv > (vertical ? l->frame().y() : l->frame().x()) + T) l = c;
    }
    flog::debug(flog::format("%ld  %ld", static_cast<long>(f->tag), static_cast<long>(l->tag)));
    // Cells that moved with the line cannot serve as a target for it.
    auto visited = [&](const std::shared_ptr<COLResizeableView>& c) {
        return c->tag >= 0 && c->tag < 10 && arrVisitedCell[static_cast<std::size_t>(c->tag)];
    };
    Rect F = f->frame(), L = l->frame();
    // The marker has to be larger than the reach, because the test on o below takes any larger
    // value as nothing found.
    double e1 = kNoSnapCandidate, e2 = kNoSnapCandidate;
    for (auto& n : mArrAllCells) {
        if (visited(n)) continue;
        Rect R = n->frame();
        if (vertical) {
            if (std::fabs(F.y() - (P + R.y() + R.height())) < T && std::fabs(F.x() - R.x()) <= Q) {
                e1 = R.x() - F.x();
                break;
            }
        } else if (std::fabs(F.x() - (P + R.x() + R.width())) < T && std::fabs(F.y() - R.y()) <= Q) {
            e1 = R.y() - F.y();
            break;
        }
    }
    for (auto& n : mArrAllCells) {
        if (visited(n)) continue;
        Rect R = n->frame();
        if (vertical) {
            if (std::fabs(P + L.y() + L.height() - R.y()) < T && std::fabs(L.x() - R.x()) <= Q) {
                e2 = R.x() - L.x();
                break;
            }
        } else if (std::fabs(P + L.x() + L.width() - R.x()) < T && std::fabs(L.y() - R.y()) <= Q) {
            e2 = R.y() - L.y();
            break;
        }
    }
    flog::debug(flog::format("flBottomAdjustMent:%f", e2));
    double o = std::min(e1, e2);
    if (o > Q) return;
    // A negative offset moves the line left or up, so the cells after it grow; otherwise those
    // before it do. The lists are refilled because changeAffectedCellsFrameByPanforEdge picks the
    // edges to move by list and sign.
    if (o < 0) {
        mArrCellsToIncrease = N;
        mArrCellsToDecrease = S;
    } else {
        mArrCellsToIncrease = S;
        mArrCellsToDecrease = N;
    }
    std::int64_t edge = vertical ? GridEdgeLeft : GridEdgeTop;
    Point d = vertical ? Point{o, 0} : Point{0, o};
    double a = std::fabs(o);
    std::weak_ptr<View> weakSelf = shared_from_this();
    View::animateWithDuration(std::max(0.0, o * stepAnimationFactor()), [weakSelf, edge, d, a] {
        if (auto self = std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock()))
            self->changeAffectedCellsFrameByPanforEdge(edge, d, a);
    });
}

} // namespace tintora
