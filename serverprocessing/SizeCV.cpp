/*
 * Runs a single-choice horizontal strip of sizes that is its own data source and delegate.
 * `setEntries` filters the list and reloads; the collection view then calls back for the count,
 * the cells and their metrics, and a tap comes in through the did-select callback to `selectItem`.
 * `selectedIndex` is the one record of the choice, and cells are painted from it when they are
 * dequeued or displayed. `setEntries` reports nothing itself, so whoever fills the list calls
 * `reportSelection` afterwards.
 */
#include "serverprocessing/SizeCV.h"

#include "platform/ui/CollectionViewFlowLayout.h"
#include "serverprocessing/SizeCVCell.h"

namespace tintora {

using namespace platform::ui;

SizeCV::SizeCV(const Rect& frame) : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void SizeCV::didCreate() {
    CollectionView::didCreate();
    // Replaces the plain flow layout given to the constructor with one that scrolls sideways.
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    showsHorizontalScrollIndicator = false;
    // Set before registering, because the same string is used later to dequeue; the two must
    // match.
    cellID = SizeCVCell::kReuseIdentifier;
    registerCellClass<SizeCVCell>(cellID);
    accessibilityIdentifier = "sizeCV";
    // `shared_from_this` needs an object already owned by a shared_ptr, so this wiring can't move
    // into the constructor.
    auto self = std::static_pointer_cast<SizeCV>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
}

void SizeCV::setEntries(const std::vector<ImageSizeModelPtr>& entries) {
    SizeArr.clear();
    // Dropping null entries and those without a width or height value is what lets
    // `reportSelection` dereference both values unchecked.
    for (const auto& e : entries)
        if (e && e->widthValue() && e->heightValue()) SizeArr.push_back(e);
    // With 3 entries left, an index of 4 falls back to 0 while 2 stays, even if another size now
    // stands there. An empty list also gives 0, which the range checks elsewhere turn away.
    if (selectedIndex >= int(SizeArr.size())) selectedIndex = 0;
    reloadData();
}

std::string SizeCV::labelText(int index) const {
    if (index < 0 || index >= int(SizeArr.size())) return {};
    // Height, "x", width: a size 768 wide and 512 high reads "512x768".
    const auto& e = SizeArr[std::size_t(index)];
    return e->height.value_or("") + "x" + e->width.value_or("");
}

void SizeCV::reportSelection() {
    if (selectedIndex < 0 || selectedIndex >= int(SizeArr.size())) return;
    const auto& e = SizeArr[std::size_t(selectedIndex)];
    if (auto d = sizeCVDelegate.lock()) d->didSelectSize(*e->widthValue(), *e->heightValue());
}

void SizeCV::selectItem(int index) {
    if (index < 0 || index >= int(SizeArr.size())) return;
    // The old cell is looked up while `selectedIndex` still names it. If the lookup gives no cell,
    // nothing is lost: the mark is set again from `selectedIndex` when the item is next displayed.
    if (auto old = std::dynamic_pointer_cast<SizeCVCell>(cellForItemAtIndexPath(IndexPath{0, selectedIndex})))
        old->setSelectedState(false);
    selectedIndex = index;
    if (auto cell = std::dynamic_pointer_cast<SizeCVCell>(cellForItemAtIndexPath(IndexPath{0, index})))
        cell->setSelectedState(true);
    // Runs after `selectedIndex` is updated, since it reads the size from there. Tapping the
    // marked cell again reports it again.
    reportSelection();
    scrollToItemAtIndexPath(IndexPath{0, index}, CollectionViewScrollPosition::CenteredHorizontally, true);
}

int SizeCV::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(SizeArr.size());
}

std::shared_ptr<CollectionViewCell> SizeCV::collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                                 const IndexPath& ip) {
    auto base = cv->dequeueReusableCell(cellID, ip);
    if (auto cell = std::dynamic_pointer_cast<SizeCVCell>(base)) {
        cell->sizeCVLabel->setText(labelText(ip.item));
        cell->accessibilityIdentifier = "size:" + labelText(ip.item);
        cell->setSelectedState(ip.item == selectedIndex);
    }
    return base;
}

void SizeCV::collectionViewWillDisplayCell(CollectionView*, CollectionViewCell* cell, const IndexPath& ip) {
    if (auto c = dynamic_cast<SizeCVCell*>(cell)) {
        // Repeats what dequeuing did, so a cell prepared before the selection moved still comes on
        // screen with the current mark.
        c->setSelectedState(ip.item == selectedIndex);
        c->sizeCVLabel->setText(labelText(ip.item));
    }
}

void SizeCV::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    selectItem(ip.item);
}

std::optional<Size> SizeCV::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*, CollectionViewLayout*,
                                                                       const IndexPath& ip) {
    (void)ip;
    return Size{90, 30};
}

std::optional<EdgeInsets> SizeCV::collectionViewLayoutInsetForSectionAtIndex(CollectionView*,
                                                                             CollectionViewLayout*, int) {
    return EdgeInsets{0, 16, 0, 16};
}

std::optional<double>
SizeCV::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*, CollectionViewLayout*, int) {
    return 0.0;
}

std::optional<double>
SizeCV::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                     int) {
    return 0.0;
}

} // namespace tintora
