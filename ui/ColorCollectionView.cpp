/*
 * Runs a swatch strip that is its own data source and delegate. Creation loads the colour list,
 * sizes the cells and reloads; from then on selectedIndex decides which cell is built with a ring
 * and a taller scale. A tap tells the colour delegate, moves the ring and scrolls the swatch to
 * the centre, while selection from code skips the delegate. Cells off screen are not tracked: they
 * get their look when built, or when a scroll ends.
 */
#include "ui/ColorCollectionView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "ui/ColorCell.h"
#include "ui/ImageEffects.h"
#include "ui/ParseColorProperty.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;

ColorCollectionView::ColorCollectionView(const Rect& frame)
    : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void ColorCollectionView::didCreate() {
    CollectionView::didCreate();
    // Runs here and not in the constructor because shared_from_this needs an owning pointer, and
    // the virtual hooks must reach a subclass's own versions.
    initialize();
}

void ColorCollectionView::initialize() {
    auto self =
        std::static_pointer_cast<ColorCollectionView>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ScrollDirection::Horizontal;
    layout->sectionInset = EdgeInsets{0, 0, 0, 0};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    showsHorizontalScrollIndicator = false;
    registerCellClass<ColorCell>(ColorCell::kReuseIdentifier);
    arrMuColorProperty = ParseColorProperty::parseAllColorPropertiesFromPlist(getColorPlist());
    adjustRequriedThings();
    zoomOutSelectedCellAnimated(false);
}

Size ColorCollectionView::getCellSize() {
    // A width of 375 gives 53.57, rounded to 54. The result is also stored, because the zoom scale
    // is worked out from it.
    sizeCell = Size{std::nearbyint(bounds().width() / 7), bounds().height()};
    return sizeCell;
}

double ColorCollectionView::getCellZoomScale() const {
    // A height of 50 gives 60 / 50 = 1.2; a height of 0, as before the first sizing, falls back to
    // no zoom.
    return sizeCell.height > 0 ? (sizeCell.height + 10) / sizeCell.height : 1.0;
}

void ColorCollectionView::adjustRequriedThings() {
    intCellPerPage = 7;
    getCellSize();
    intNumberOfCells = std::int64_t(arrMuColorProperty.size());
    // Goes back to the hook's index, so a host that wants to keep the user's pick across a resize
    // must select it again afterwards.
    selectedIndex = getSelectedColorIndex();
    reloadData();
}

void ColorCollectionView::styleRing(View& ring) const {
    ring.setHidden(false);
    // Reads selectedIndex, not the cell's own position, so the index must be updated before a ring
    // is styled.
    ring.setBorderColor(selectedIndex == 1 ? Color::black() : Color::white());
    ring.setBorderWidth(2);
}

void ColorCollectionView::zoomOutSelectedCellAnimated(bool) {
    auto cell =
        std::dynamic_pointer_cast<ColorCell>(cellForItemAtIndexPath(IndexPath(0, int(selectedIndex))));
    // There is no cell while the swatch is off screen; it gets its ring when it is built. Only the
    // ring is set here, not the scale.
    if (cell) styleRing(*cell->viewSelection);
}

void ColorCollectionView::selectItem(std::int64_t index) {
    selectedIndex = index;
    reloadData();
    // Lays the cells out now, so that the lookup further down can find the chosen one.
    layoutIfNeeded();
    // An index such as -1 matches no cell, so the reload above has already cleared the ring and
    // nothing is left to scroll to.
    if (index < 0 || index >= intNumberOfCells) return;
    selectItemAtIndexPath(IndexPath(0, int(index)), false,
                          CollectionViewScrollPosition::CenteredHorizontally);
    zoomOutSelectedCellAnimated(false);
}

int ColorCollectionView::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(arrMuColorProperty.size());
}

std::shared_ptr<CollectionViewCell>
ColorCollectionView::collectionViewCellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
    auto cell =
        std::dynamic_pointer_cast<ColorCell>(cv->dequeueReusableCell(ColorCell::kReuseIdentifier, ip));
    if (!cell) return cv->dequeueReusableCell(ColorCell::kReuseIdentifier, ip);
    const auto& prop = arrMuColorProperty[std::size_t(ip.item)];
    cell->accessibilityIdentifier = prop->strColorThumbImageName;
    cell->imgViewColorThumb->setImage(
        ImageEffects::vrn_imageWithName(prop->strColorThumbImageName, platform::foundation::Bundle::main()));
    if (ip.item == selectedIndex) {
        cell->setTransform(AffineTransform::scale(1, getCellZoomScale()));
        styleRing(*cell->viewSelection);
    } else {
        // Reused cells may still carry the zoom and ring of an earlier swatch, so both are undone
        // here.
        cell->setTransform(AffineTransform::identity());
        cell->viewSelection->setHidden(true);
    }
    return cell;
}

std::optional<Size> ColorCollectionView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*,
                                                                                    CollectionViewLayout*,
                                                                                    const IndexPath&) {
    return getCellSize();
}

void ColorCollectionView::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    if (ip.item < 0 || std::size_t(ip.item) >= arrMuColorProperty.size()) return;
    auto prop = arrMuColorProperty[std::size_t(ip.item)];
    prop->colorIndex = ip.item;
    // The delegate is told before selectedIndex changes, so during the call the strip still
    // reports the earlier choice.
    if (auto d = colorCollectionViewDelegate()) d->finishColorSelectionWithColorProperty(prop);
    selectedIndexPrev = selectedIndex;
    selectedIndex = ip.item;
    auto prev =
        std::dynamic_pointer_cast<ColorCell>(cellForItemAtIndexPath(IndexPath(0, int(selectedIndexPrev))));
    // Tapping the chosen swatch again must not strip its ring.
    if (prev && selectedIndexPrev != selectedIndex)
        View::animateWithDuration(0.15, [prev] {
            prev->setTransform(AffineTransform::identity());
            prev->viewSelection->setHidden(true);
        });
    zoomOutSelectedCellAnimated(true);
    scrollToItemAtIndexPath(ip, CollectionViewScrollPosition::CenteredHorizontally, true);
}

void ColorCollectionView::scrollViewDidEndDragging(ScrollView*, bool willDecelerate) {
    // If the strip is still gliding, the ring waits for the end of deceleration.
    if (!willDecelerate) zoomOutSelectedCellAnimated(true);
}
void ColorCollectionView::scrollViewDidEndDecelerating(ScrollView*) {
    zoomOutSelectedCellAnimated(true);
}
void ColorCollectionView::scrollViewDidEndScrollingAnimation(ScrollView*) {
    zoomOutSelectedCellAnimated(true);
}

} // namespace tintora
