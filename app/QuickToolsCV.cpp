/*
 * Shows the quick tools in a sideways-scrolling collection view that serves as its own data source
 * and layout delegate. didCreate loads the tools, and the item count, the cells and the taps then
 * index that same list. A tap reports the tool's type, not its position, to the strip's delegate.
 * Sizes and gaps are computed from the current bounds.
 */
#include "app/QuickToolsCV.h"

#include "app/QuickToolsCVCell.h"
#include "app/QuickToolsList.h"
#include "platform/ui/CollectionViewFlowLayout.h"

namespace tintora {

using namespace platform::ui;

// The layout passed here satisfies the base constructor; didCreate replaces it with the horizontal
// one.
QuickToolsCV::QuickToolsCV(const Rect& frame) : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void QuickToolsCV::didCreate() {
    CollectionView::didCreate();
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    showsHorizontalScrollIndicator = false;
    registerCellClass<QuickToolsCVCell>(QuickToolsCVCell::kReuseIdentifier);
    // Filled before the data source is set below, so the first count asked for already covers the
    // tools.
    quickTools = QuickToolsList::getQuickTools();
    accessibilityIdentifier = "quickToolsCV";
    // shared_from_this() needs a shared_ptr that already owns the object, so this wiring can't
    // move into the constructor.
    auto self = std::static_pointer_cast<QuickToolsCV>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
}

int QuickToolsCV::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(quickTools.size());
}

std::shared_ptr<CollectionViewCell> QuickToolsCV::collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                                       const IndexPath& ip) {
    auto base = cv->dequeueReusableCell(QuickToolsCVCell::kReuseIdentifier, ip);
    auto cell = std::dynamic_pointer_cast<QuickToolsCVCell>(base);
    // A cell of another class or an index outside the list skips configuring, and the dequeued
    // cell is returned as it came.
    if (cell && ip.item >= 0 && ip.item < int(quickTools.size()))
        cell->configure(quickTools[std::size_t(ip.item)]);
    return base;
}

void QuickToolsCV::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    if (ip.item < 0 || ip.item >= int(quickTools.size())) return;
    // With no delegate set, or one already destroyed, the tap does nothing.
    if (auto d = quickToolsCVDelegate()) d->didSelectQuickTool(quickTools[std::size_t(ip.item)]->toolType);
}

std::optional<Size> QuickToolsCV::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*,
                                                                             CollectionViewLayout*,
                                                                             const IndexPath&) {
    // The width follows the height: a strip 93 high gives cells 65 wide.
    const double h = bounds().height();
    return Size{h * kCellWidthPerHeight, h};
}

std::optional<EdgeInsets>
QuickToolsCV::collectionViewLayoutInsetForSectionAtIndex(CollectionView*, CollectionViewLayout*, int) {
    return EdgeInsets{0, kSideInset, 0, kSideInset};
}

std::optional<double>
QuickToolsCV::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                      int) {
    return spacing();
}

std::optional<double>
QuickToolsCV::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView*,
                                                                           CollectionViewLayout*, int) {
    return spacing();
}

} // namespace tintora
