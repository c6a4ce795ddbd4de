/*
 * Builds the grid canvas from the selected layout, keeps its cells' frames, border and padding in
 * step, and handles selection, scrolling and the saving of the layout. Layout rectangles are
 * percentages that become outer frames, which tile the canvas; subtracting border or half padding
 * gives the visible frames the cells hold. Cell i shows media item i. initialize has to run first,
 * on a sized canvas owned by a shared pointer, then addCells; UpdateCellFrame and
 * UpdateCellScrollViews work on the cells that exist. The gesture handlers set up here lead into
 * the edge drags and swaps, which share the cell list, the selection and the pan flags.
 */
#include "collage/ResizeableGrideView.h"

#include "collage/COLDataController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/GeometryStrings.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace flog = platform::foundation::log;

void ResizeableGrideView::initialize() {
    m_document = COLDataController::shared();
    mArrAllCells.clear();
    mArrCellToProcess.clear();
    mArrCellsToIncrease.clear();
    mArrCellsToDecrease.clear();
    initializeStaticVariable();
    setGesture(*this);
}

// The smallest cell side is 15 percent of the longer canvas side, cut to a whole number: a canvas
// of 320 by 400 gives 60 for both width and height. It is not recomputed by the other methods here
// when the bounds change.
void ResizeableGrideView::initializeStaticVariable() {
    double m = std::max(bounds().width(), bounds().height());
    MIN_CELL_WIDTH = MIN_CELL_HEIHGT = static_cast<std::int64_t>(m * 15 / 100);
}

void ResizeableGrideView::setGesture(View& view) {
    view.userInteractionEnabled = true;
    // The handlers hold the canvas weakly. The canvas owns the recognizers, so a strong pointer in
    // them would form a cycle and keep it alive.
    std::weak_ptr<View> weakSelf = shared_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<ResizeableGrideView>(weakSelf.lock()); };
    auto asDelegate = std::dynamic_pointer_cast<GestureRecognizerDelegate>(shared_from_this());
    panGesture = PanGestureRecognizer::create([self](PanGestureRecognizer& g) {
        if (auto s = self()) s->detectPan(&g);
    });
    panGesture->minimumNumberOfTouches = 1;
    panGesture->maximumNumberOfTouches = 1;
    panGesture->delegate = asDelegate;
    tapGesture = TapGestureRecognizer::create([self](TapGestureRecognizer& g) {
        if (auto s = self()) s->detectTapGesture(g);
    });
    tapGesture->delegate = asDelegate;
    lpGesture = LongPressGestureRecognizer::create([self](LongPressGestureRecognizer& g) {
        if (auto s = self()) s->handleLongPress(&g);
    });
    lpGesture->delaysTouchesBegan = true;
    lpGesture->delegate = asDelegate;
    view.addGestureRecognizer(panGesture);
    view.addGestureRecognizer(tapGesture);
    view.addGestureRecognizer(lpGesture);
}

// ---- geometry

Rect ResizeableGrideView::getFrameRectWithoutBorderAndPaddingOfRect(const Rect& o) const {
    double W = bounds().width(), H = bounds().height();
    double half = flPadding / 2;
    double l = o.x() < 5 ? flBorder : half;
    double t = o.y() < 5 ? flBorder : half;
    double r = o.x() + o.width() + flBorder > W - 5 ? flBorder : half;
    double b = o.y() + o.height() + flBorder > H - 5 ? flBorder : half;
    return Rect(o.x() + l, o.y() + t, o.width() - l - r, o.height() - t - b);
}

// The way back, from visible to outer frame. The border is added before the test against the
// canvas edge because the visible side has already moved inwards. With the same canvas and insets,
// (6, 6, 141, 288) gives (0, 0, 150, 300) again. It holds only while flBorder and flPadding are
// those the frame was made with.
Rect ResizeableGrideView::getFrameRectWithBorderAndPaddingOfRect(const Rect& i) const {
    double W = bounds().width(), H = bounds().height();
    double half = flPadding / 2;
    double l = i.x() - flBorder < 5 ? flBorder : half;
    double t = i.y() - flBorder < 5 ? flBorder : half;
    double r = i.x() + i.width() + flBorder > W - 5 ? flBorder : half;
    double b = i.y() + i.height() + flBorder > H - 5 ? flBorder : half;
    return Rect(i.x() - l, i.y() - t, i.width() + l + r, i.height() + t + b);
}

std::shared_ptr<COLResizeableView> ResizeableGrideView::makeCell(std::size_t index, const Rect& inner,
                                                                 const platform::graphics::ImagePtr& image) {
    auto cell = COLResizeableView::create(inner);
    cell->viewScroll->decelerationRate = 0.99;
    // The tag is the cell's index and stays with it through swaps. The edge drag uses tags 0 to 9
    // to mark visited cells.
    cell->tag = static_cast<int>(index);
    cell->accessibilityIdentifier = "gridCell" + std::to_string(index);
    cell->imgCell = image;
    cell->viewScroll->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(cell->shared_from_this()));
    // Lets the cell report pulled photos to cellPullingFromEdge of this canvas.
    cell->customDelegate = std::dynamic_pointer_cast<ResizeAbleCellDelegate>(shared_from_this());
    addSubview(cell);
    cell->setImage(image);
    return cell;
}

// Appends one cell for each place of the layout, so the list has to be empty beforehand, or index,
// tag and media item no longer agree. A place without media gets a cell with a null image.
void ResizeableGrideView::addCells() {
    auto dataController = document();
    if (!dataController) return;
    auto layout = dataController->getCollageLayoutTemplates()->getSelectedLayoutInfo();
    if (!layout) return;
    std::int64_t n = dataController->getSelectedLayoutType();
    double W = bounds().width(), H = bounds().height();
    // Both insets start at 2 percent of the longer side, 8 points on a canvas of 300 by 400. They
    // have to be set before the loop, which subtracts them from each outer frame.
    flBorder = flPadding = std::max(W / 100, H / 100) * 2;
    for (std::int64_t i = 0; i < n; ++i) {
        Rect p = layout->getFrameRectInfoAtIndex(static_cast<int>(i));
        Rect outer(W / 100 * p.x(), H / 100 * p.y(), W / 100 * p.width(), H / 100 * p.height());
        auto media = dataController->getMediaPropertyByIndex(static_cast<std::int32_t>(i));
        mArrAllCells.push_back(makeCell(static_cast<std::size_t>(i),
                                        getFrameRectWithoutBorderAndPaddingOfRect(outer),
                                        media ? media->imgImageMod : nullptr));
    }
    updateCellPosition();
}

// Puts existing cells into the places of the selected layout, with the current border and padding.
// No cell is created or removed; if the counts differ, the smaller one is used.
void ResizeableGrideView::UpdateCellFrame() {
    auto dataController = document();
    if (!dataController) return;
    auto layout = dataController->getCollageLayoutTemplates()->getSelectedLayoutInfo();
    if (!layout) return;
    std::int64_t n = dataController->getSelectedLayoutType();
    double W = bounds().width(), H = bounds().height();
    for (std::int64_t i = 0; i < n && i < getNumberOfCells(); ++i) {
        Rect p = layout->getFrameRectInfoAtIndex(static_cast<int>(i));
        Rect outer(W / 100 * p.x(), H / 100 * p.y(), W / 100 * p.width(), H / 100 * p.height());
        auto& cell = mArrAllCells[static_cast<std::size_t>(i)];
        cell->setFrame(getFrameRectWithoutBorderAndPaddingOfRect(outer));
        cell->updateImageViewFrameAfterLayoutChange();
    }
}

// Gives each cell the code of its place, which isEdgeDraggable uses to tell fixed edges from
// movable ones. A side counts as lying on the canvas edge when it is within 5 points of it after
// adding the border.
void ResizeableGrideView::updateCellPosition() {
    double W = bounds().width(), H = bounds().height(), B = flBorder;
    for (auto& cell : mArrAllCells) {
        Rect f = cell->frame();
        double x = f.x(), y = f.y(), w = f.width(), h = f.height();
        bool left = x - B<5, top = y - B<5, right = B + x + w> W - 5, bottom = B + y + h> H - 5;
        bool fullH = h + 2 * B > H - 5, fullW = w + 2 * B > W - 5;
        std::int64_t code;
        // The order of the tests carries meaning. Full spans come before corners, as a full-height
        // cell on the left also touches the top. Codes 14 and 15 are reached only after the spans
        // along an outer edge, so they stand for a middle row across the full width and a middle
        // column of full height. A quarter cell at the top left passes all of these and gets 2.
        if (mArrAllCells.size() == 1)
            code = 9;
        else if (left && fullH)
            code = 10;
        else if (top && fullW)
            code = 11;
        else if (right && fullH)
            code = 12;
        else if (bottom && fullW)
            code = 13;
        else if (left && fullW)
            code = 14;
        else if (top && fullH)
            code = 15;
        else if (left)
            code = bottom ? 0 : (top ? 2 : 1);
        else if (top)
            code = right ? 4 : 3;
        else if (right)
            code = bottom ? 6 : 5;
        else if (bottom)
            code = 7;
        else
            code = 8;
        cell->setIntPosition(code);
    }
    if (cellseleced) cellseleced->showBorder();
}

// Shows the current media image in cell k, or in all cells for -1. Indexes without a cell or a
// media item are skipped.
void ResizeableGrideView::updateImageForCell(std::int64_t k) {
    auto dataController = document();
    if (!dataController) return;
    auto show = [&](std::int64_t i) {
        if (i < 0 || i >= getNumberOfCells()) return;
        auto media = dataController->getMediaPropertyByIndex(static_cast<std::int32_t>(i));
        if (!media) return;
        auto& cell = mArrAllCells[static_cast<std::size_t>(i)];
        cell->imgView->setImage(media->imgImageMod);
        // The flag is used up here, so the photo is laid out again once for each rotation or flip
        // and not on later refreshes.
        if (media->boolOrientationModified) {
            cell->updateImageViewFrameAfterRotateAndFlip();
            media->boolOrientationModified = false;
        }
    };
    if (k == -1) {
        std::int32_t count = dataController->getMediaPropertyCount();
        for (std::int32_t i = 0; i < count; ++i)
            show(i);
    } else {
        show(k);
    }
}

// Changes the insets without moving the lines between cells, including lines the user has dragged.
// The two geometry helpers read the members, so the old values are put back to recover the outer
// frame and the new ones to shrink it again. If padding goes from 6 to 10, a side that gave up 3
// points now gives up 5. Both members hold the new values at the end.
void ResizeableGrideView::applyInsetChange(double oldBorder, double oldPadding) {
    double newBorder = flBorder, newPadding = flPadding;
    for (auto& cell : mArrAllCells) {
        flBorder = oldBorder;
        flPadding = oldPadding;
        Rect outer = getFrameRectWithBorderAndPaddingOfRect(cell->frame());
        flBorder = newBorder;
        flPadding = newPadding;
        cell->setFrame(getFrameRectWithoutBorderAndPaddingOfRect(outer));
        cell->updateImageViewFrame();
    }
}

// v is a percentage of the largest border, 7 percent of the longer canvas side: for a side of 400
// and v of 50 the border is 14. Results up to 0.5 count as zero. Changes under one point are
// skipped, except a change to zero, so the border can always be removed completely.
void ResizeableGrideView::setBorder(double v) {
    double m = std::max(bounds().width(), bounds().height());
    double value = m * 0.07 * v / 100;
    if (value <= 0.5) value = 0;
    if (std::fabs(value - flBorder) < 1 && value != 0) return;
    if (mArrAllCells.empty()) return;
    double old = flBorder;
    flBorder = value;
    applyInsetChange(old, flPadding);
}

// Same scale as the border, worked out for half the padding, since each of two neighbours gives up
// half: a side of 400 and v of 50 give 7 for each and a padding of 14.
void ResizeableGrideView::setPadding(double v) {
    double m = std::max(bounds().width(), bounds().height());
    double half = m * 0.07 * v / 200;
    if (half <= 0.25) half = 0;
    double s = 2 * half;
    if (std::fabs(s - flPadding) < 1 && s != 0) return;
    if (mArrAllCells.empty()) return;
    double old = flPadding;
    flPadding = s;
    applyInsetChange(flBorder, old);
}

// The largest radius is 4 percent of the longer canvas side, so a side of 400 and v of 50 give 8.
void ResizeableGrideView::setCornerRadious(double v) {
    double m = std::max(bounds().width(), bounds().height());
    for (auto& cell : mArrAllCells)
        cell->viewImgViewContainer->setCornerRadius(m * 0.04 * v / 100);
}

namespace {
// What a save captures of one cell, on the console.
void logCapturedCell(int index, COLResizeableView& cell) {
    using platform::graphics::GeometryStrings;
    const auto& scroll = *cell.viewScroll;
    const auto& img = *cell.imgView;
    flog::debug(flog::format("-------------------- Cell No: %d --------------", index));
    flog::debug("View cell frame: " + GeometryStrings::fromRect(cell.frame()));
    flog::debug("View cell scroll frame: " + GeometryStrings::fromRect(scroll.frame()));
    flog::debug("View cell scroll transform: " + GeometryStrings::fromTransform(scroll.transform()));
    flog::debug("View cell scroll offset: " + GeometryStrings::fromPoint(scroll.contentOffset()));
    flog::debug("View cell scroll inset: " + GeometryStrings::fromEdgeInsets(scroll.contentInset()));
    flog::debug("View cell scroll contentSize: " + GeometryStrings::fromSize(scroll.contentSize()));
    flog::debug("View cell img view frame: " + GeometryStrings::fromRect(img.frame()));
    flog::debug("View cell img view bound: " + GeometryStrings::fromRect(img.bounds()));
    flog::debug("View cell img view transform: " + GeometryStrings::fromTransform(img.transform()));
    flog::debug("-------------------");
    flog::debug("");
    flog::debug("");
}
} // namespace

// Records the canvas so that addCells and UpdateCellScrollViews can rebuild it. Outer frames are
// stored, not visible ones, so the saved layout does not depend on the border and padding in use.
// An outer width of 150 on a canvas 300 wide is stored as 50. Entries follow the cell index, so a
// swapped cell is saved with its new place under its old index.
std::shared_ptr<LayoutInfo> ResizeableGrideView::getCurrentLayoutInfo() {
    auto dataController = document();
    if (!dataController) return nullptr;
    auto info = std::make_shared<LayoutInfo>();
    std::int64_t n = dataController->getSelectedLayoutType();
    // The cells were laid out in this canvas's own (rounded) size: the percentages are of
    // that size, so a save and resume does not rescale the layout.
    double W = bounds().width(), H = bounds().height();
    for (std::int64_t i = 0; i < n && i < getNumberOfCells(); ++i) {
        auto& cell = mArrAllCells[static_cast<std::size_t>(i)];
        Rect outer = getFrameRectWithBorderAndPaddingOfRect(cell->frame());
        logCapturedCell(static_cast<int>(i), *cell);
        // A canvas without a size would mean dividing by zero; the zero rectangle stored instead
        // makes UpdateCellScrollViews stop at that entry.
        info->addFrameInfo(W > 0 && H > 0 ? Rect(outer.x() / W * 100, outer.y() / H * 100,
                                                 outer.width() / W * 100, outer.height() / H * 100)
                                          : Rect::zero());
        info->addContentSize(cell->viewScroll->contentSize());
        info->addContentOffset(cell->viewScroll->contentOffset());
        info->addContentInset(cell->viewScroll->contentInset());
        info->addImageViewFrame(cell->imgView->frame());
        info->addImageViewBound(cell->imgView->bounds());
        info->addImageViewTransform(cell->imgView->transform());
    }
    info->setScrollInfoSaved(true);
    return info;
}

namespace {
template <class Cell, class Info>
void applySavedCellState(Cell& imgView, ScrollView& scroll, const Info& info, int i) {
    // The transform is taken off first so that the frame sets the plain, untransformed size; the
    // saved bounds supply it, as the saved frame already includes the transform.
    imgView.setTransform(AffineTransform::identity());
    imgView.setFrame(info.getImageViewBoundInfoAtIndex(i));
    imgView.setTransform(info.getImageViewTransformInfoAtIndex(i));
    scroll.setContentSize(info.getContentSizeInfoAtIndex(i));
    scroll.setContentInset(info.getContentInsetInfoAtIndex(i));
    scroll.setContentOffset(info.getContentOffsetInfoAtIndex(i));
    Rect saved = info.getImageViewFrameInfoAtIndex(i);
    Rect now = imgView.frame();
    // The saved bounds give the size but not the place, so the photo is moved by the difference
    // between the saved and the present frame. Shifting the centre works under any transform: a
    // saved x of 12 against 4 now moves it 8 points right.
    double dx = static_cast<float>(saved.x() - now.x()), dy = static_cast<float>(saved.y() - now.y());
    imgView.setCenter({imgView.center().x + dx, imgView.center().y + dy});
}
} // namespace

// Restores zoom, scroll position and photo transform for a layout that was saved with them; a
// plain template has no such data and is left alone. The cells must already exist. The first zero
// frame ends the loop.
void ResizeableGrideView::UpdateCellScrollViews() {
    auto dataController = document();
    if (!dataController) return;
    auto layout = dataController->getCollageLayoutTemplates()->getSelectedLayoutInfo();
    if (!layout || !layout->getScrollInfoSaved()) return;
    std::int64_t n = dataController->getSelectedLayoutType();
    for (std::int64_t i = 0; i < n && i < getNumberOfCells(); ++i) {
        if (layout->getFrameRectInfoAtIndex(static_cast<int>(i)) == Rect::zero()) break;
        auto& cell = mArrAllCells[static_cast<std::size_t>(i)];
        applySavedCellState(*cell->imgView, *cell->viewScroll, *layout, static_cast<int>(i));
    }
}

// ---- selection

void ResizeableGrideView::detectTapGesture(TapGestureRecognizer& g) {
    if (g.state() != GestureStateRecognized) return;
    updateSelectedCellFortouchPoint(g.locationInView(this));
}

// A tap on the selected cell deselects it, a tap on another cell moves the selection there, and a
// tap in a gap changes nothing. While the image replace screen is active the selection can move
// but not be cleared.
void ResizeableGrideView::updateSelectedCellFortouchPoint(Point p) {
    auto dataController = document();
    if (!dataController) return;
    if (cellseleced && cellseleced->frame().contains(p)) {
        if (dataController->boolIsImageReplaceScreenActive) return;
        Rect f = cellseleced->frame();
        // Taps in the outer rim of kTapRim points do not deselect, so a touch meant for the cell's
        // edge keeps the selection.
        Rect inner(f.x() + kTapRim, f.y() + kTapRim, f.width() - 2 * kTapRim, f.height() - 2 * kTapRim);
        if (inner.contains(p)) {
            cellseleced->hideBorder();
            cellseleced.reset();
            dataController->resizeAbleGridViewCellDeselected();
        }
        return;
    }
    for (auto& cell : mArrAllCells) {
        if (!cell->frame().contains(p)) continue;
        // Read before the selection is overwritten, because the data controller is told
        // differently about a first selection and a change from one cell to another.
        bool hadSelection = cellseleced != nullptr;
        if (cellseleced) cellseleced->hideBorder();
        cellseleced = cell;
        cell->showBorder();
        if (hadSelection)
            dataController->resizeAbleGridViewSelectedCellChanged(cell.get());
        else
            dataController->resizeAbleGridViewCellSelected(cell.get());
        bringSubviewToFront(cell);
        return;
    }
}

// Returns the tag of the cell that was selected. 0 is returned for the first cell and also when
// there was no selection. Unlike a tap, this does not notify the data controller.
std::int64_t ResizeableGrideView::deselectCell() {
    if (!cellseleced) return 0;
    std::int64_t t = cellseleced->tag;
    cellseleced->hideBorder();
    cellseleced.reset();
    return t;
}

// Selects by index without notifying the data controller or changing the order of the views. An
// index outside the list leaves the selection as it was.
void ResizeableGrideView::selectCell(std::int64_t index) {
    if (index < 0 || index >= getNumberOfCells()) return;
    cellseleced = mArrAllCells[static_cast<std::size_t>(index)];
    cellseleced->viewBorder->setHidden(false);
}

platform::graphics::ImagePtr ResizeableGrideView::getSelectedCellImage() const {
    return cellseleced ? cellseleced->imgCell : nullptr;
}

std::shared_ptr<COLGridImageView> ResizeableGrideView::getSelectedCellImageView() const {
    return cellseleced ? cellseleced->imgView : nullptr;
}

platform::graphics::ImagePtr ResizeableGrideView::getCellImageAtIndex(std::int64_t i) const {
    if (i < 0 || i >= getNumberOfCells()) return nullptr;
    return mArrAllCells[static_cast<std::size_t>(i)]->imgCell;
}

std::shared_ptr<COLGridImageView> ResizeableGrideView::getCellImageViewAtIndex(std::int64_t i) const {
    if (i < 0 || i >= getNumberOfCells()) return nullptr;
    return mArrAllCells[static_cast<std::size_t>(i)]->imgView;
}

void ResizeableGrideView::changeSelectedCellImage(const platform::graphics::ImagePtr& image) {
    if (!cellseleced) return;
    cellseleced->imgCell = image;
    cellseleced->updateImageViewFrameAfterRotateAndFlip();
}

// ---- scrolling

void ResizeableGrideView::setAllScrolling(bool enabled) {
    for (auto& cell : mArrAllCells) {
        cell->viewScroll->scrollEnabled = enabled;
        // Turning scrolling off also stops a drag of the photo already under way.
        if (!enabled && cell->viewScroll->isDragging()) {
            // Switching the recognizer off cancels its current touch; switching it on again leaves
            // it ready for the next one, while scrollEnabled keeps the photo still.
            cell->viewScroll->panGestureRecognizer()->setEnabled(false);
            cell->viewScroll->panGestureRecognizer()->setEnabled(true);
        }
    }
}

// Only scrolling is turned off; the tap recognizer keeps its state.
void ResizeableGrideView::disableAllUIScrollingAndTapGesture() {
    setAllScrolling(false);
}

void ResizeableGrideView::enableAllUIScrollingAndTapGesture() {
    // During a pan the photos have to stay still, or they would scroll under the finger that drags
    // an edge or a cell. Callers that end a pan clear the flag first.
    if (boolIsPanActive) return;
    tapGesture->setEnabled(true);
    setAllScrolling(true);
}

void ResizeableGrideView::disableCollageScrollAndBorderEdge() {
    if (cellseleced) cellseleced->showBorder();
    setAllScrolling(false);
}

// Turns scrolling on even during a pan, as it does not look at boolIsPanActive.
void ResizeableGrideView::enableCollageScrollAndBorderEdge() {
    if (cellseleced) cellseleced->showBorder();
    setAllScrolling(true);
}

// Closes a gesture still under way, passing null in place of a recognizer. Only a finished long
// press lift takes the first branch; an edge drag or a pulled cell is ended through detectPan.
void ResizeableGrideView::resetBeforeSave() {
    if (boolIsLongPressAitive)
        handleLongPress(nullptr);
    else
        detectPan(nullptr);
}

void ResizeableGrideView::touchesBegan(const std::set<Touch*>&, const Event*) {
    tapGesture->setEnabled(true);
}

} // namespace tintora
