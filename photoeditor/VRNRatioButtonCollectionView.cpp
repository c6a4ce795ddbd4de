/*
 * Runs a horizontal strip of ratio buttons, acting as its own data source and delegate. A tap goes
 * through selectIndex, which tells customDelegate, restores the old button, enlarges the new one
 * and scrolls it to the centre. selectedIndex is the shared state: the mark methods use it to find
 * their cell, and cells handed out later take their look from it.
 */
#include "photoeditor/VRNRatioButtonCollectionView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;

VRNRatioButtonCollectionView::VRNRatioButtonCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void VRNRatioButtonCollectionView::didCreate() {
    CollectionView::didCreate();
    accessibilityIdentifier = "colViewRatioContainer";
    // shared_from_this needs an owning shared pointer, which does not exist yet in the
    // constructor, so this wiring is done here.
    auto self = std::static_pointer_cast<VRNRatioButtonCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    registerCellClass<VRNRatioButtonCell>(VRNRatioButtonCell::kReuseIdentifier);
    // Square cells, as high as the strip is at creation; a later change of bounds does not update
    // this size.
    sizeCell = {bounds().height(), bounds().height()};
    intNumberOfCells = 1;
    edgeInset = {};
    flSpaceBetweenCell = 10;
    setBackgroundColor(platform::graphics::Color::clear());
    showsHorizontalScrollIndicator = false;
}

// Index 3 gives "VRNRatio03", or "VRNRatio03_s" when selected. The cast to long matches %ld where
// std::int64_t is a different type.
std::string VRNRatioButtonCollectionView::imageNameFor(std::int64_t index, bool selected) {
    char name[32];
    std::snprintf(name, sizeof name, selected ? "VRNRatio%02ld_s" : "VRNRatio%02ld", long(index));
    return name;
}

// Null when the index is out of range or there is no ratio cell at it, so callers must check.
std::shared_ptr<VRNRatioButtonCell> VRNRatioButtonCollectionView::cellAt(std::int64_t index) const {
    if (index < 0 || index >= kNumberOfButtons) return nullptr;
    return std::dynamic_pointer_cast<VRNRatioButtonCell>(
        cellForItemAtIndexPath(ui::IndexPath(0, int(index))));
}

void VRNRatioButtonCollectionView::selectIndex(std::int64_t index) {
    if (index == selectedIndex || index < 0 || index >= kNumberOfButtons) return;
    // The delegate is called before selectedIndex changes, so it still sees the previous index
    // there. Choosing the current button again returns above without a call.
    if (auto d = customDelegate()) d->selectedRatioButtonNo(index);
    // Must run before the assignment below, since it finds the old cell through selectedIndex.
    markAsDeSelectedCell();
    selectedIndex = index;
    markAsSelectedCell();
    scrollToItemAtIndexPath(ui::IndexPath(0, int(index)),
                            ui::CollectionViewScrollPosition::CenteredHorizontally, true);
}

void VRNRatioButtonCollectionView::markAsSelectedCell() {
    auto cell = cellAt(selectedIndex);
    if (!cell) return;
    cell->showImageNamed(imageNameFor(selectedIndex, true));
    // The image switches at once and only the scale is animated. The block holds the cell by
    // shared pointer, so it stays alive until the block is released.
    View::animateWithDuration(
        0.15, [cell] { cell->setTransform(AffineTransform::scale(kSelectedScale, kSelectedScale)); });
}

void VRNRatioButtonCollectionView::markAsDeSelectedCell() {
    auto cell = cellAt(selectedIndex);
    // With no cell to change, nothing is lost: the data source method picks the right image and
    // scale when that button's cell is next made.
    if (!cell) return;
    cell->showImageNamed(imageNameFor(selectedIndex, false));
    View::animateWithDuration(0.15, [cell] { cell->setTransform(AffineTransform::identity()); });
}

void VRNRatioButtonCollectionView::deselectAll() {
    if (selectedIndex < intNumberOfCells) {
        selectedIndex = intNumberOfCells + 1;
        reloadData();
    }
}

int VRNRatioButtonCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return kNumberOfButtons;
}

std::shared_ptr<ui::CollectionViewCell>
VRNRatioButtonCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                                   const ui::IndexPath& ip) {
    auto base = cv->dequeueReusableCell(VRNRatioButtonCell::kReuseIdentifier, ip);
    auto cell = std::dynamic_pointer_cast<VRNRatioButtonCell>(base);
    if (!cell) return base;
    const bool selected = ip.item == selectedIndex;
    // Uses the plain name whatever the selection, so the identifier of a button stays stable.
    cell->accessibilityIdentifier = imageNameFor(ip.item, false);
    cell->showImageNamed(imageNameFor(ip.item, selected));
    // Set in both cases because a reused cell may still carry the enlarged scale of an earlier
    // selection.
    cell->setTransform(selected ? AffineTransform::scale(kSelectedScale, kSelectedScale)
                                : AffineTransform::identity());
    return cell;
}

std::optional<ui::Size> VRNRatioButtonCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    return sizeCell;
}

std::optional<ui::EdgeInsets>
VRNRatioButtonCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                         ui::CollectionViewLayout*, int) {
    return edgeInset;
}

// In a horizontal flow the lines are columns, so with one button per column this is the gap
// between neighbours.
std::optional<double> VRNRatioButtonCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return flSpaceBetweenCell;
}

std::optional<double>
VRNRatioButtonCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    char line[48];
    std::snprintf(line, sizeof line, "Ratio Button Gap %f", flSpaceBetweenCell);
    platform::foundation::log::debug(line);
    return flSpaceBetweenCell;
}

// Taps share selectIndex with calls from code, so both follow the same checks and order.
void VRNRatioButtonCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                          const ui::IndexPath& ip) {
    selectIndex(ip.item);
}

} // namespace tintora
