/*
 * Supplies the default hooks and the collection-view callbacks that forward to them.
 * initialization makes the list its own data source and delegate, registers the cell factory and
 * loads the data; from then on the collection view drives it through the callbacks. Count, size,
 * inset and spacing answers are stored in fields before they are returned. The default count comes
 * from arrAllCellItemInfo, so that vector and the displayed list agree only after a reload.
 */
#include "engagement/VRNMoreAppsBaseCV.h"

#include "engagement/VRNMoreAppsCVCell.h"
#include "platform/ui/Device.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::EdgeInsets;
using platform::graphics::Size;

bool VRNMoreAppsBaseCV::isPad() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

// Null when the view's layout is not a flow layout, so the result needs a check before use.
std::shared_ptr<ui::CollectionViewFlowLayout> VRNMoreAppsBaseCV::flowLayout() const {
    return std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
}

void VRNMoreAppsBaseCV::initialization() {
    // shared_from_this works only once a shared_ptr owns the list, so this cannot run from the
    // constructor.
    auto self = std::static_pointer_cast<VRNMoreAppsBaseCV>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    scrollEnabled = true;
    // Kept in a field because cells are dequeued later under the same identifier they are
    // registered with. Registration comes before loadDataModel, whose reload leads to requests for
    // cells.
    strReusableIdentifier = getReusableIdentifier();
    registerCell(strReusableIdentifier, getCellNib());
    loadDataModel();
}

VRNMoreAppsBaseCV::CellFactory VRNMoreAppsBaseCV::getCellNib() {
    return [] { return ui::make<VRNMoreAppsCVCell>(platform::graphics::Rect{}); };
}

long VRNMoreAppsBaseCV::getNumberOfItemsInSection(int) {
    return static_cast<long>(arrAllCellItemInfo.size());
}

// Square cells as high as the list: in a list 80 high each cell is 80 by 80. The answer depends on
// the current bounds, so it changes when the list is resized.
Size VRNMoreAppsBaseCV::getCellSizeForItemAtIndexPath(const ui::IndexPath&) {
    const double side = bounds().size.height;
    return {side, side};
}

EdgeInsets VRNMoreAppsBaseCV::getEdgeInsetForSection(int) {
    return {};
}

double VRNMoreAppsBaseCV::getMinimumSpace() {
    return isPad() ? 27 : 10;
}

// Gives the cell a flat colour and reads no record; a subclass overrides this to show the app at
// the index path.
void VRNMoreAppsBaseCV::adjustCellView(VRNMoreAppsCVCell& cell, const ui::IndexPath&) {
    cell.setBackgroundColor(platform::graphics::Color(1, 0, 0, 1));
}

std::shared_ptr<VRNAppInfo> VRNMoreAppsBaseCV::appInfoAt(long index) const {
    // With three records, 0 to 2 are valid while -1 and 3 give nullptr. The sign is tested before
    // the cast because a negative long turns into a huge unsigned value.
    if (index < 0 || static_cast<std::size_t>(index) >= arrAllCellItemInfo.size()) return nullptr;
    return arrAllCellItemInfo[static_cast<std::size_t>(index)];
}

int VRNMoreAppsBaseCV::collectionViewNumberOfItemsInSection(ui::CollectionView*, int section) {
    intNumberOfCellItems = getNumberOfItemsInSection(section);
    return static_cast<int>(intNumberOfCellItems);
}

std::shared_ptr<ui::CollectionViewCell>
VRNMoreAppsBaseCV::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) {
    auto cell = cv->dequeueReusableCell(strReusableIdentifier, ip);
    // A subclass's getCellNib may produce another cell type. Such a cell is returned without going
    // through adjustCellView.
    if (auto* appCell = dynamic_cast<VRNMoreAppsCVCell*>(cell.get())) adjustCellView(*appCell, ip);
    return cell;
}

std::optional<Size> VRNMoreAppsBaseCV::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView*,
                                                                                  ui::CollectionViewLayout*,
                                                                                  const ui::IndexPath& ip) {
    // sizeCell is stored before additionalSetting runs and read again afterwards, so that hook can
    // use the size or change what is returned. Swapping the two calls would hand it the previous
    // item's size.
    sizeCell = getCellSizeForItemAtIndexPath(ip);
    additionalSetting();
    return sizeCell;
}

std::optional<EdgeInsets>
VRNMoreAppsBaseCV::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*, ui::CollectionViewLayout*,
                                                              int section) {
    edgeInsets = getEdgeInsetForSection(section);
    return edgeInsets;
}

std::optional<double>
VRNMoreAppsBaseCV::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView*,
                                                                           ui::CollectionViewLayout*, int) {
    // Line and inter-item spacing both come from getMinimumSpace and share flCellGap, so the two
    // cannot differ unless one of these callbacks is overridden.
    flCellGap = getMinimumSpace();
    return flCellGap;
}

std::optional<double> VRNMoreAppsBaseCV::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    flCellGap = getMinimumSpace();
    return flCellGap;
}

bool VRNMoreAppsBaseCV::collectionViewShouldHighlightItemAtIndexPath(ui::CollectionView*,
                                                                     const ui::IndexPath&) {
    return shouldHighlightCellItem();
}

void VRNMoreAppsBaseCV::collectionViewDidHighlightItemAtIndexPath(ui::CollectionView* cv,
                                                                  const ui::IndexPath& ip) {
    auto cell = cv->cellForItemAtIndexPath(ip);
    // There may be no cell for the index path, for example when it has scrolled out of view.
    if (!cell) return;
    // Shrinks the cell to 95 percent over a quarter of a second, so one 80 wide appears 76 wide.
    // User interaction stays allowed so that touches are still handled meanwhile. The lambda holds
    // the cell by shared pointer, which keeps it alive until the block has run.
    ui::View::animateWithDuration(0.25, 0, ui::AnimationOptionAllowUserInteraction,
                                  [cell] { cell->setTransform(AffineTransform::scale(0.95, 0.95)); });
}

void VRNMoreAppsBaseCV::collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView* cv,
                                                                    const ui::IndexPath& ip) {
    auto cell = cv->cellForItemAtIndexPath(ip);
    if (!cell) return;
    // The identity transform undoes the shrink whatever scale the cell had reached, so a quick tap
    // does not leave it small.
    ui::View::animateWithDuration(0.25, 0, ui::AnimationOptionAllowUserInteraction,
                                  [cell] { cell->setTransform(AffineTransform::identity()); });
}

void VRNMoreAppsBaseCV::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    didSelectItemAtIndexPath(ip);
}

} // namespace tintora
