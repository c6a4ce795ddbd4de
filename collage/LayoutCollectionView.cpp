/*
 * Fills the strip from the shared document controller, with the strip acting as its own data
 * source and delegate. Cells are dequeued without content and get their preview just before
 * display, when the document says whether the position is a shape or a grid layout. A tap only
 * scrolls and informs the outside delegate; the selection frame moves when
 * setSelectedCellIndexPath is called. The animated subclass lets the base method do its work first
 * and then adds scaling and fading.
 */
#include "collage/LayoutCollectionView.h"

#include "collage/CollageEditorGeometry.h"
#include "device/DeviceDetector.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

const Color& layoutStripSelectionColor() {
    static const Color c = Color::fromBytes(236, 0, 140);
    return c;
}

void layoutStripScale(const ui::ViewPtr& v, double s) {
    if (v) v->setTransform(platform::graphics::AffineTransform::scale(s, s));
}

// Shrinks for 0.1 s, then grows back for 0.1 s from the completion of the first animation. The
// lambdas hold the view by shared pointer, so it outlives both steps.
void layoutStripBounce(const ui::ViewPtr& v) {
    if (!v) return;
    ui::View::animateWithDuration(
        0.1, [v] { layoutStripScale(v, 0.9); },
        [v](bool) { ui::View::animateWithDuration(0.1, [v] { layoutStripScale(v, 1.0); }); });
}

} // namespace

// ---- cell

void LayoutCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    viewLayout = ui::View::create(bounds());
    viewLayout->setBackgroundColor(Color::white());
    viewLayout->setClipsToBounds(true);
    contentView()->addSubview(viewLayout);
    // The image views are made once and owned by the array, so they survive being taken out of
    // viewLayout and are reused for the next layout. Tags run from 1 to 9.
    for (int i = 0; i < kMaxCell; ++i) {
        auto iv = ui::ImageView::create();
        iv->tag = i + 1;
        iv->contentMode = ui::ContentMode::ScaleAspectFill;
        iv->setClipsToBounds(true);
        m_cellImageViews[static_cast<std::size_t>(i)] = iv;
    }
}

void LayoutCollectionViewCell::generateNormalLayoutViewFor(std::int64_t photoCount, std::int64_t layoutNo,
                                                           bool) {
    // Iterates over a copy because removal changes the list. This also clears a shape preview left
    // from the cell's earlier use.
    for (const auto& v : std::vector<ui::ViewPtr>(viewLayout->subviews()))
        v->removeFromSuperview();
    auto doc = COLDataController::shared();
    const ui::Size size = viewLayout->frame().size;
    auto info = doc->colTemp ? doc->colTemp->getLayoutInfoForLayoutType(photoCount,
                                                                        static_cast<std::int32_t>(layoutNo))
                             : nullptr;
    // Without a layout the cell stays blank, as its old content is already gone.
    if (!info) return;
    // Keeps the index inside the array when there are more than 9 photos.
    const auto count = std::min<std::int64_t>(photoCount, kMaxCell);
    for (std::int64_t i = 0; i < count; ++i) {
        auto rect = info->getFrameRectInfoAtIndex(static_cast<int>(i), static_cast<int>(size.width),
                                                  static_cast<int>(size.height));
        // Border and padding are applied to the frame after it was computed for the full preview
        // size, so the layout information itself stays free of them.
        rect = COLDataController::modifyRectForBorderAndPadding(rect, size);
        auto& iv = m_cellImageViews[static_cast<std::size_t>(i)];
        iv->setFrame(rect);
        auto media = doc->getMediaPropertyByIndex(static_cast<std::int32_t>(i));
        // A missing photo sets a null image, so a reused view does not keep the one from its
        // former layout.
        iv->setImage(media ? media->imgImage : nullptr);
        viewLayout->addSubview(iv);
    }
}

void LayoutCollectionViewCell::generateShapeLayoutViewFor(std::int64_t photoCount, std::int64_t shapeNo,
                                                          bool) {
    for (const auto& v : std::vector<ui::ViewPtr>(viewLayout->subviews()))
        v->removeFromSuperview();
    // The controller returns a ready view for this 1-based shape number, or null, which leaves the
    // cell blank.
    auto preview = COLDataController::shared()->getShapeViewForShapeNo(shapeNo, photoCount, true);
    if (!preview) return;
    const ui::Size size = viewLayout->frame().size;
    preview->setCenter({size.width / 2, size.height / 2});
    // Maps 300 units of the preview to the cell's side: an 82-point cell gives a scale of 82 /
    // 300, about 0.27. Width and height are scaled separately.
    preview->setTransform(
        platform::graphics::AffineTransform::scale(size.width / 300.0, size.height / 300.0));
    viewLayout->addSubview(preview);
}

void LayoutCollectionViewCell::selectCell(bool selected) {
    setBorderWidth(selected ? 2 : 0);
    setBorderColor(selected ? layoutStripSelectionColor() : Color::clear());
}

// ---- strip

LayoutCollectionView::LayoutCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void LayoutCollectionView::didCreate() {
    CollectionView::didCreate();
    auto self =
        std::static_pointer_cast<LayoutCollectionView>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    alwaysBounceHorizontal = true;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    setContentInset({10, 10, 10, 10});
    // The cast relies on the constructor, which creates the layout as a flow layout; setCellWidth
    // relies on the same.
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    // A starting size from the screen width and device kind, in force until setCellWidth replaces
    // it.
    const double side =
        collagegeometry::stripItemSide(ui::Screen::main().bounds().size.width, DeviceDetector::isIPad());
    layout->itemSize = {side, side};
    layout->minimumLineSpacing = 10;
    layout->minimumInteritemSpacing = 10;
    registerCellClass<LayoutCollectionViewCell>(LayoutCollectionViewCell::kReuseIdentifier);
}

void LayoutCollectionView::setCellWidth(double width) {
    m_cellWidth = width;
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->itemSize = {width, width};
    // Item positions follow from the item size, so the layout has to be computed again.
    layout->invalidateLayout();
}

void LayoutCollectionView::setSelectedCellIndexPath(const ui::IndexPath& ip) {
    // The old frame is removed before the new one is drawn, so choosing the same item again leaves
    // it framed. A cell that cannot be fetched is skipped and gets its frame when it is next
    // displayed.
    if (m_selected)
        if (auto old =
                std::dynamic_pointer_cast<LayoutCollectionViewCell>(cellForItemAtIndexPath(*m_selected)))
            old->selectCell(false);
    m_selected = ip;
    // A position past the end is still remembered but no cell is asked for, for instance when the
    // new photo count has fewer layouts.
    if (ip.item < collectionViewNumberOfItemsInSection(this, 0))
        if (auto cell = std::dynamic_pointer_cast<LayoutCollectionViewCell>(cellForItemAtIndexPath(ip)))
            cell->selectCell(true);
}

int LayoutCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    auto doc = COLDataController::shared();
    return static_cast<int>(doc->getNumberOfNormalLayout() + doc->getNumberOfShapeLayout());
}

std::shared_ptr<ui::CollectionViewCell>
LayoutCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    auto cell = dequeueReusableCell(LayoutCollectionViewCell::kReuseIdentifier, ip);
    // The identifier carries the position and is set on each dequeue, because a reused cell still
    // bears its former one.
    cell->accessibilityIdentifier = std::string("LayoutCell") + std::to_string(ip.item);
    return cell;
}

void LayoutCollectionView::collectionViewWillDisplayCell(ui::CollectionView*, ui::CollectionViewCell* c,
                                                         const ui::IndexPath& ip) {
    auto* cell = dynamic_cast<LayoutCollectionViewCell*>(c);
    if (!cell) return;
    // The transform is reset before the frame is set: a reused cell may still be scaled by the
    // animated strip, and a frame set under a scale would give the wrong bounds.
    cell->viewLayout->setTransform(platform::graphics::AffineTransform::identity());
    cell->viewLayout->setFrame(cell->bounds());
    cell->viewLayout->setBackgroundColor(Color::white());
    auto doc = COLDataController::shared();
    const auto count = doc->getSelectedLayoutType();
    // The + 1 turns the controller's 0-based shape number into the 1-based one the preview needs,
    // so 0 becomes shape 1. Grid layout numbers are passed on unchanged.
    if (doc->getTemplateTypeForIndex(ip.item) == CollageTemplateTypeShape)
        cell->generateShapeLayoutViewFor(count, doc->getShapeNoForIndex(ip.item) + 1, false);
    else
        cell->generateNormalLayoutViewFor(count, doc->getLayoutNoForIndex(ip.item), false);
    // Sets the frame both ways, as a reused cell may carry the frame of its former item.
    if (m_selected) cell->selectCell(m_selected->item == ip.item);
}

void LayoutCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                  const ui::IndexPath& ip) {
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    // The delegate is held weakly; once it is gone, a tap only scrolls.
    if (auto d = layoutCollectionDelegate()) d->selectedLayoutIndex(ip.item);
}

// ---- animated strip

void LayoutCollectionViewWithAnimation::collectionViewDidHighlightItemAtIndexPath(ui::CollectionView*,
                                                                                  const ui::IndexPath& ip) {
    // The cell shrinks while the finger holds it and returns to full size on unhighlight. Nothing
    // happens when there is no cell for the position.
    auto cell = cellForItemAtIndexPath(ip);
    if (cell) ui::View::animateWithDuration(0.1, [cell] { layoutStripScale(cell, 0.9); });
}

void LayoutCollectionViewWithAnimation::collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView*,
                                                                                    const ui::IndexPath& ip) {
    auto cell = cellForItemAtIndexPath(ip);
    if (cell) ui::View::animateWithDuration(0.1, [cell] { layoutStripScale(cell, 1.0); });
}

void LayoutCollectionViewWithAnimation::collectionViewWillDisplayCell(ui::CollectionView* cv,
                                                                      ui::CollectionViewCell* c,
                                                                      const ui::IndexPath& ip) {
    // The base call must come first, since it resets the transform to identity and would undo the
    // shrink below.
    LayoutCollectionView::collectionViewWillDisplayCell(cv, c, ip);
    auto* cell = dynamic_cast<LayoutCollectionViewCell*>(c);
    // The flag is false until the first scroll, so the cells of the first display appear at full
    // size at once.
    if (!cell || !boolShouldAnimateCell) return;
    auto v = cell->viewLayout;
    layoutStripScale(v, 0.7);
    v->setAlpha(0);
    ui::View::animateWithDuration(0.35, [v] { layoutStripScale(v, 1.0); });
    ui::View::animateWithDuration(0.315, [v] {
        v->setAlpha(1);
        layoutStripScale(v, 1.0);
    });
}

void LayoutCollectionViewWithAnimation::collectionViewDidSelectItemAtIndexPath(ui::CollectionView* cv,
                                                                               const ui::IndexPath& ip) {
    LayoutCollectionView::collectionViewDidSelectItemAtIndexPath(cv, ip);
    layoutStripBounce(cellForItemAtIndexPath(ip));
}

void LayoutCollectionViewWithAnimation::scrollViewDidScroll(ui::ScrollView*) {
    // Stays set from the first scroll on; nothing in this class clears it, so an owner wanting a
    // still first display again must do so.
    boolShouldAnimateCell = true;
}

void LayoutCollectionViewWithAnimation::scrollViewWillBeginDragging(ui::ScrollView*) {
    auto pan = panGestureRecognizer();
    if (!pan) return;
    // The drag is recognised only after the finger moved: the cell is the one it started on.
    const auto start = pan->locationInView(this) - pan->translationInView(this);
    // With the finger at x 120 after moving 15, the start is 105. A drag that began between two
    // cells gives no index path, and nothing bounces.
    if (auto ip = indexPathForItemAtPoint(start)) layoutStripBounce(cellForItemAtIndexPath(*ip));
}

} // namespace tintora
