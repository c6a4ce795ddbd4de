/*
 * Keeps nine reusable cells and lays them out from three inputs: the selected shape's outlines,
 * the document's media items, and the current border and padding. initializeCells builds the
 * cells, addCellsForShapeIndex puts those of one shape on the canvas, and
 * updateCellWithBorderPaddingAndResetContent recomputes their outlines whenever border or padding
 * changes. Taps and long presses are both resolved through cellAtPoint; a drop exchanges media in
 * the document first and then refreshes the cells from it. Cell tag, media index and position in
 * arrAllCells are the same number throughout, and the code relies on that.
 */
#include "collage/MainShapeView.h"

#include "collage/COLDataController.h"
#include "collage/CollageShapeTemplate.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::BezierPath;
using platform::graphics::Color;

// Needs the view to be owned by a shared_ptr already, since it calls shared_from_this, so it
// cannot run from a constructor. m_document is set before initializeCells, which builds nothing
// while document() is empty.
void MainShapeView::initialize() {
    intShapeType = -1;
    auto dataCtrl = COLDataController::shared();
    m_document = dataCtrl;
    colShapeTemp = dataCtrl->getCollageShapeTemplates();
    initializeCells();
    userInteractionEnabled = true;
    // The view owns its recognizers and they own these callbacks, so a strong pointer captured
    // here would form a cycle and keep the view alive.
    std::weak_ptr<View> weakSelf = shared_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<MainShapeView>(weakSelf.lock()); };
    auto asDelegate = std::dynamic_pointer_cast<GestureRecognizerDelegate>(shared_from_this());
    tapGesture = TapGestureRecognizer::create([self](TapGestureRecognizer& g) {
        if (g.state() != GestureStateRecognized) return;
        if (auto s = self()) s->handleTap(g.locationInView(s.get()));
    });
    tapGesture->delegate = asDelegate;
    lpGesture = LongPressGestureRecognizer::create([self](LongPressGestureRecognizer& g) {
        if (auto s = self()) s->handleLongPress(g);
    });
    lpGesture->delaysTouchesBegan = true;
    lpGesture->delegate = asDelegate;
    addGestureRecognizer(tapGesture);
    addGestureRecognizer(lpGesture);
    setBackgroundColor(Color::clear());
}

// The selected layout type doubles as the number of photos; without a document it is 0 and the
// loops bounded by it do nothing.
std::int32_t MainShapeView::photoCount() const {
    auto dataCtrl = document();
    return dataCtrl ? static_cast<std::int32_t>(dataCtrl->getSelectedLayoutType()) : 0;
}

void MainShapeView::initializeCells() {
    auto dataCtrl = document();
    if (!dataCtrl) return;
    arrAllCells.clear();
    viewCellSel.reset();
    sizeCanvasView = dataCtrl->getCanvasViewFrame().size;
    // Runs over a copy because removeFromSuperview changes the list of subviews.
    for (auto& v : std::vector<ViewPtr>(subviews()))
        v->removeFromSuperview();
    double W = sizeCanvasView.width, H = sizeCanvasView.height;
    for (int i = 0; i < kCellCount; ++i) {
        auto cell = ShapeCellView::create(Rect(0, 0, W, H));
        cell->setClipsToBounds(true);
        cell->tag = i;
        cell->accessibilityIdentifier = "shapeCell" + std::to_string(i);
        cell->userInteractionEnabled = true;
        cell->initialize();
        if (auto media = dataCtrl->getMediaPropertyByIndex(i)) {
            cell->setCellImage(media->imgImageMod);
            media->iViewID = i;
        }
        addSubview(cell);
        arrAllCells.push_back(cell);
    }
    viewDrag = DraggingView::create(Rect(0, 0, W, H));
    viewDrag->setBackgroundColor(Color::white());
    viewDrag->setHidden(true);
    viewDrag->userInteractionEnabled = true;
    viewDrag->enableDash(false);
    viewDrag->setAlphaValue(kDragAlpha);
    addSubview(viewDrag);
}

// The cells are rebuilt at the new canvas size without outlines, so the current shape has to be
// applied again afterwards.
void MainShapeView::updateFrame(const Rect& frame) {
    setFrame(frame);
    initializeCells();
    addCellsForShapeIndex(intShapeType, false);
}

// The cell's own dictionary wins outright: a scale key it lacks keeps the default and is not
// looked up in the built-in table. The table is asked only when there is no dictionary, and the
// defaults apply when it has no entry.
ShapeCellPaddingTriple
MainShapeView::paddingTriple(std::int64_t shapeIndex, std::int64_t cellIndex,
                             const std::optional<platform::foundation::Dictionary>& dict) {
    if (dict) {
        platform::foundation::Value d(*dict);
        ShapeCellPaddingTriple t;
        if (d.contains("scaleFactorX")) t.scaleFactorX = d["scaleFactorX"].toDouble();
        if (d.contains("scaleFactorY")) t.scaleFactorY = d["scaleFactorY"].toDouble();
        const std::string* name = d["cellAlignment"].asString();
        t.alignment = ShapeCellViewPaddingInfo::getAlignmentNoFor(name ? std::optional<std::string>(*name)
                                                                       : std::nullopt);
        return t;
    }
    if (auto t = ShapeCellViewPaddingInfo::getScaleFactorsForShapeType(shapeIndex, cellIndex)) return *t;
    return ShapeCellPaddingTriple{};
}

void MainShapeView::addCellsForShapeIndex(std::int32_t k, bool) {
    auto dataCtrl = document();
    if (!dataCtrl) return;
    sizeCanvasView = dataCtrl->getCanvasViewFrame().size;
    // This sweep also takes viewDrag off the canvas; prepareDragCopy adds it back when a drag
    // starts.
    for (auto& v : std::vector<ViewPtr>(subviews()))
        v->removeFromSuperview();
    viewCellSel.reset();
    auto shape = colShapeTemp->getShapeInfoByIndex(k);
    if (!shape) return;
    std::int32_t c = shape->getCellCount();
    // A shape with more cells than photos is not applied, and intShapeType keeps its earlier
    // value. With 3 photos, a four-cell shape stops here.
    if (c > photoCount()) return;
    intShapeType = k;
    int W = static_cast<int>(std::floor(sizeCanvasView.width)),
        H = static_cast<int>(std::floor(sizeCanvasView.height));
    for (std::int32_t i = 0; i < c && i < kCellCount; ++i) {
        auto& cell = arrAllCells[static_cast<std::size_t>(i)];
        auto info = shape->getCellInfoByIndex(i);
        BezierPath outline = info->getBezierPathForWidth(W, H, 0, 0);
        cell->removeSubLayers();
        auto triple = paddingTriple(k, i, info->dictPaddingInfo);
        cell->setScaleAndAlignmentFatorWithXScale(1 - triple.scaleFactorX, 1 - triple.scaleFactorY, triple);
        cell->setPath(outline);
        if (auto media = dataCtrl->getMediaPropertyByIndex(i)) {
            cell->setCellImage(media->imgImageMod);
            media->iViewID = i;
        } else {
            cell->setCellImage(nullptr);
        }
        addSubview(cell);
        cell->maskAccordingToPath();
    }
    // The layout shows at once with the border and padding in force (the editor sets them
    // again right after choosing a shape).
    updateCellWithBorderPaddingAndResetContent(true);
}

// The fraction of the slider value is dropped first. For value 100 on a canvas 400 wide: 100 /
// 2000 * 400 * 0.5 = 10 points on each side.
double MainShapeView::borderForSliderValue(double v, double canvasWidth) {
    return std::trunc(v) / 2000 * canvasWidth * 0.5;
}

// Distance from 100 sets the result, rounded up to whole hundredths: 100 gives 0.9 and 0 gives
// 1.0, while 45 gives 0.055 + 0.9 = 0.955, scaled to 95.5, raised to 96 and returned as 0.96.
// Values from 0 to 200 stay within 0.9 to 1.0.
double MainShapeView::paddingForSliderValue(double v) {
    float f = static_cast<float>(std::fabs(v - 100) / 1000);
    float sum = f + 0.9f;
    float scaled = sum * 100.0f;
    return static_cast<float>(std::ceil(scaled) / 100.0f);
}

void MainShapeView::setCreativeLayoutBorder(double v, bool changedByUser) {
    flCurrentBorderValue = borderForSliderValue(v, frame().width());
    // A change by the user passes false, which keeps the cells off the resetContents branch; a
    // change made by the program resets them.
    updateCellWithBorderPaddingAndResetContent(!changedByUser);
}

void MainShapeView::setCreativeLayoutPadding(double v, bool changedByUser) {
    flCurrentPaddingValue = paddingForSliderValue(v);
    updateCellWithBorderPaddingAndResetContent(!changedByUser);
}

// Applies only the part of the cell's scale factor that the padding calls for. Padding 1.0 gives d
// = 0 and leaves the path at full size; padding 0.9 with a factor of 0.5 gives 1 - 0.1 * 0.5 =
// 0.95.
void MainShapeView::readjustShapeCellView(ShapeCellView& cell, double padding, std::int64_t shapeIndex,
                                          std::int64_t cellIndex,
                                          const std::optional<platform::foundation::Dictionary>& dict) {
    auto t = paddingTriple(shapeIndex, cellIndex, dict);
    float d = static_cast<float>(1 - padding);
    float sx = static_cast<float>(1 - d * t.scaleFactorX);
    float sy = static_cast<float>(1 - d * t.scaleFactorY);
    cell.resizePathWithXScale(sx, sy, t.alignment, true);
}

// Each outline is built afresh from the template, so repeated slider moves do not shrink it
// cumulatively. The border is taken off both sides and also used as the offset: a canvas 400 wide
// with border 10 gives an outline area 380 wide starting at 10. The path must be set before
// readjustShapeCellView resizes it, and the mask comes last so that it follows the final path.
void MainShapeView::updateCellWithBorderPaddingAndResetContent(bool reset) {
    auto shape = colShapeTemp->getShapeInfoByIndex(intShapeType);
    if (!shape) return;
    double B = flCurrentBorderValue;
    int w = static_cast<int>(std::floor(sizeCanvasView.width - 2 * B));
    int h = static_cast<int>(std::floor(sizeCanvasView.height - 2 * B));
    std::int32_t n = photoCount();
    for (std::int32_t i = 0; i < n && i < kCellCount; ++i) {
        auto info = shape->getCellInfoByIndex(i);
        // There may be more photos than the shape has cells; the surplus indexes have no cell info
        // and are skipped.
        if (!info) continue;
        auto& cell = arrAllCells[static_cast<std::size_t>(i)];
        cell->removeSubLayers();
        cell->setPath(info->getBezierPathForWidth(w, h, B, B));
        readjustShapeCellView(*cell, flCurrentPaddingValue, intShapeType, i, info->dictPaddingInfo);
        if (reset) {
            cell->resetContents();
        } else {
            cell->viewScroll->setFrame(cell->get_rcChild_rect());
            cell->updateImageViewFrameAfterBorderPaddingChanged();
        }
        cell->maskAccordingToPath();
    }
}

void MainShapeView::updateImageForCell(std::int32_t k) {
    auto dataCtrl = document();
    if (!dataCtrl) return;
    // Copies media item j into cell j. The range check matters for the -1 case, where the document
    // may hold more items than there are cells.
    auto give = [&](std::int32_t j) {
        if (j < 0 || j >= kCellCount) return;
        auto media = dataCtrl->getMediaPropertyByIndex(j);
        if (!media) return;
        auto& cell = arrAllCells[static_cast<std::size_t>(j)];
        cell->setCellImage(media->imgImageMod);
        if (media->boolOrientationModified) {
            cell->updateShapeImageViewFrameAfterRotateAndFlip();
            // The flag is used up here, so a later refresh does not refit the photo for the same
            // rotation or flip again.
            media->boolOrientationModified = false;
        }
    };
    if (k == -1) {
        // An index of -1 refreshes every media item that has a cell.
        for (std::int32_t j = 0; j < dataCtrl->getMediaPropertyCount(); ++j)
            give(j);
    } else {
        give(k);
    }
}

void MainShapeView::deselectCell() {
    if (viewCellSel) viewCellSel->setDeselection();
    viewCellSel.reset();
}

platform::graphics::ImagePtr MainShapeView::getSelectedCellImage() const {
    return viewCellSel ? viewCellSel->getCellImage() : nullptr;
}

std::shared_ptr<ImageView> MainShapeView::getSelectedCellImageView() const {
    return viewCellSel ? viewCellSel->getImageView() : nullptr;
}

void MainShapeView::updateImageForSelectedCell(const platform::graphics::ImagePtr& image) {
    if (viewCellSel) viewCellSel->setCellImage(image);
}

platform::graphics::ImagePtr MainShapeView::getCellImageAtIndex(std::int64_t i) const {
    if (i < 0 || i >= static_cast<std::int64_t>(arrAllCells.size())) return nullptr;
    return arrAllCells[static_cast<std::size_t>(i)]->getCellImage();
}

bool MainShapeView::isImagePropertyExistByTag(std::int32_t tag) const {
    auto dataCtrl = document();
    return dataCtrl && dataCtrl->getMediaPropertyByIndex(tag) != nullptr;
}

std::shared_ptr<ShapeCellView> MainShapeView::getShapeViewWithViewId(std::int64_t id) const {
    for (auto& c : arrAllCells)
        if (c->tag == id) return c;
    return nullptr;
}

void MainShapeView::disableCollageScroll() {
    if (viewCellSel) viewCellSel->setSelection();
    for (auto& c : arrAllCells)
        c->disableScroll();
}

void MainShapeView::enableCollageScroll() {
    if (viewCellSel) viewCellSel->setSelection();
    for (auto& c : arrAllCells)
        c->enableScroll();
}

// Tests the outlines with the border but without the padding, so the gap that padding opens around
// a cell still counts as that cell. The width, height and offset must match those in
// updateCellWithBorderPaddingAndResetContent, or touches would miss what is drawn. Where outlines
// overlap, the lowest index wins.
std::shared_ptr<ShapeCellView> MainShapeView::cellAtPoint(Point p) {
    auto shape = colShapeTemp->getShapeInfoByIndex(intShapeType);
    if (!shape) return nullptr;
    double B = flCurrentBorderValue;
    int w = static_cast<int>(std::floor(sizeCanvasView.width - 2 * B));
    int h = static_cast<int>(std::floor(sizeCanvasView.height - 2 * B));
    for (std::int32_t i = 0; i < shape->getCellCount() && i < kCellCount; ++i) {
        auto info = shape->getCellInfoByIndex(i);
        if (info && info->getBezierPathForWidth(w, h, B, B).contains(p))
            return arrAllCells[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

// A cell without a media item cannot be selected. Tapping the selected cell clears the selection,
// except while the replace screen is active; tapping another cell moves it. The document is told
// last, when viewCellSel already holds the new state, and receives the new cell first and the old
// one second.
void MainShapeView::handleTap(Point p) {
    auto dataCtrl = document();
    if (!dataCtrl) return;
    auto hit = cellAtPoint(p);
    if (!hit || !isImagePropertyExistByTag(hit->tag)) return;
    if (viewCellSel == hit) {
        if (dataCtrl->boolIsImageReplaceScreenActive) return;
        hit->setDeselection();
        viewCellSel.reset();
        dataCtrl->shapeViewCellSelectionChangedSelectedDeSelected(nullptr, hit.get());
    } else if (viewCellSel) {
        auto old = viewCellSel;
        old->setDeselection();
        hit->setSelection();
        viewCellSel = hit;
        dataCtrl->shapeViewCellSelectionChangedSelectedDeSelected(hit.get(), old.get());
    } else {
        hit->setSelection();
        viewCellSel = hit;
        dataCtrl->shapeViewCellSelectionChangedSelectedDeSelected(hit.get(), nullptr);
    }
}

// Needs viewSource to be set, as it takes the photo from there. Scaling about the origin also
// moves the outline, so the translation brings its centre back: x 100 and width 200 become 110 and
// 220, the shift is -10 - 10 = -20, and the copy spans 90 to 310, still centred on 200.
void MainShapeView::prepareDragCopy(const BezierPath& outline) {
    BezierPath copy = outline;
    Rect o = copy.bounds();
    copy.apply(AffineTransform::scale(kDragScale, kDragScale));
    Rect s = copy.bounds();
    copy.apply(AffineTransform::translation(-(s.x() - o.x()) - (s.width() - o.width()) / 2,
                                            -(s.y() - o.y()) - (s.height() - o.height()) / 2));
    // Removing and adding the view again puts it above the cells.
    viewDrag->removeFromSuperview();
    viewDrag->removeSubLayers();
    viewDrag->setHidden(false);
    viewDrag->setFrame(Rect(0, 0, sizeCanvasView.width, sizeCanvasView.height));
    viewDrag->image = viewSource->getCellImage();
    viewDrag->setPath(copy);
    viewDrag->setStrokeColor(Color::clear());
    viewDrag->setImage(viewSource->getCellImage());
    addSubview(viewDrag);
    viewDrag->maskAccordingToPath();
}

// A non-null viewSource is what marks a drag in progress: a press that begins outside the cells
// leaves it null, and the later states then return early. The document's media stay untouched
// until the drop.
void MainShapeView::handleLongPress(LongPressGestureRecognizer& g) {
    auto dataCtrl = document();
    if (!dataCtrl) return;
    if (dataCtrl->boolIsImageReplaceScreenActive) return;
    Point p = g.locationInView(this);
    switch (g.state()) {
    case GestureState::Began: {
        viewSource = cellAtPoint(p);
        if (!viewSource) return;
        viewSource->hideImageView();
        prepareDragCopy(viewSource->getCurrentPath());
        pointPreviousLocation = p;
        break;
    }
    case GestureState::Changed: {
        if (!viewSource) return;
        Rect f = viewDrag->frame();
        // Moves by the distance since the last event, so the copy keeps its offset from the finger
        // instead of jumping to it.
        viewDrag->setFrame(f.offsetBy(p.x - pointPreviousLocation.x, p.y - pointPreviousLocation.y));
        pointPreviousLocation = p;
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        if (!viewSource) return;
        // A drop outside the cells changes nothing, and a drop on the source is turned away inside
        // the swap; in both cases the photo simply reappears in its cell.
        if (auto dest = cellAtPoint(p)) {
            viewDestination = dest;
            swapImageSourceViewDestView(viewSource, viewDestination);
        }
        viewDrag->setHidden(true);
        viewSource->showImageView();
        viewDrag->setFrame(Rect(0, 0, sizeCanvasView.width, sizeCanvasView.height));
        viewSource.reset();
        viewDestination.reset();
        break;
    }
    default:
        break;
    }
}

// The media items change places first because updateImageForCell reads them back from the
// document. Both cells are then refitted whether or not their media carries the orientation flag.
void MainShapeView::swapImageSourceViewDestView(const std::shared_ptr<ShapeCellView>& a,
                                                const std::shared_ptr<ShapeCellView>& b) {
    auto dataCtrl = document();
    if (!dataCtrl || !a || !b || a == b) return;
    dataCtrl->swapMediaPropertyFirstIndex(b->tag, a->tag);
    updateImageForCell(a->tag);
    updateImageForCell(b->tag);
    a->updateShapeImageViewFrameAfterRotateAndFlip();
    b->updateShapeImageViewFrameAfterRotateAndFlip();
    dataCtrl->cellSwapCompletedSrcDest(a.get(), b.get());
}

// Entry i of each list belongs to cell i, in the order updateCellScrollViewsFromLayoutInfo reads
// them. Bounds and transform are stored beside the frame because the frame of a rotated view is
// only its enclosing box.
std::shared_ptr<CreativeLayoutInfo> MainShapeView::getCurrentCreativeLayoutInfo() {
    auto info = std::make_shared<CreativeLayoutInfo>();
    std::int32_t n = photoCount();
    for (std::int32_t i = 0; i < n && i < kCellCount; ++i) {
        auto& cell = arrAllCells[static_cast<std::size_t>(i)];
        info->addContentSize(cell->viewScroll->contentSize());
        info->addContentOffset(cell->viewScroll->contentOffset());
        info->addContentInset(cell->viewScroll->contentInset());
        info->addImageViewFrame(cell->viewImg->frame());
        info->addImageViewBound(cell->viewImg->bounds());
        info->addImageViewTransform(cell->viewImg->transform());
    }
    info->setScrollInfoSaved(true);
    if (auto shape = colShapeTemp->getShapeInfoByIndex(intShapeType))
        info->strShapeIdentity = shape->strIdentity;
    return info;
}

// Expects values saved with the same number of photos, since entry i is applied to cell i.
void MainShapeView::updateCellScrollViewsFromLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info) {
    if (!info || !info->getScrollInfoSaved()) return;
    std::int32_t n = std::min(photoCount(), kCellCount);
    for (std::int32_t i = 0; i < n; ++i) {
        auto& cell = arrAllCells[static_cast<std::size_t>(i)];
        auto& img = *cell->viewImg;
        // The transform is cleared first so that the saved bounds can be set as a plain frame;
        // under a rotation, the frame would describe the enclosing box instead.
        img.setTransform(AffineTransform::identity());
        img.setFrame(info->getImageViewBoundInfoAtIndex(i));
        img.setTransform(info->getImageViewTransformInfoAtIndex(i));
        cell->viewScroll->setContentSize(info->getContentSizeInfoAtIndex(i));
        cell->viewScroll->setContentInset(info->getContentInsetInfoAtIndex(i));
        cell->viewScroll->setContentOffset(info->getContentOffsetInfoAtIndex(i));
        Rect saved = info->getImageViewFrameInfoAtIndex(i);
        Rect now = img.frame();
        // Bounds and transform do not restore the position, so the remaining difference goes to
        // the centre: saved x 30 against a current 10 moves it by 20.
        double dx = static_cast<float>(saved.x() - now.x()), dy = static_cast<float>(saved.y() - now.y());
        img.setCenter({img.center().x + dx, img.center().y + dy});
    }
}

} // namespace tintora
