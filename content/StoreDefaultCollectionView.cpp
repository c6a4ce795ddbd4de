/*
 * Shows a section's items in a horizontal strip that serves as its own data source and delegate.
 * setArrItems reloads, cells are filled on request, and their download state is applied when they
 * are about to be displayed. Two notification observers update the cells that are visible at that
 * moment; the others catch up through the display callback. Taps on a cell or its button go up
 * through storeItemCollectionDelegate.
 */
#include "content/StoreDefaultCollectionView.h"

#include "content/SPShopItem.h"
#include "content/ShopInfoCenter.h"
#include "content/StoreCollectionViewDefaultFlowLayout.h"
#include "content/TNContentDownloadableShopVC.h"

#include "platform/ui/DeviceProfile.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

StoreDefaultCollectionView::StoreDefaultCollectionView(const ui::Rect& frame)
    : CollectionView(frame, StoreCollectionViewDefaultFlowLayout::create()) {}

// Used for the line spacing, the side insets and the starting offset, which have to match for the
// first item to rest one spacing in.
double StoreDefaultCollectionView::spacing() {
    return ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad ? 27 : 10;
}

void StoreDefaultCollectionView::didCreate() {
    CollectionView::didCreate();
    auto self = std::static_pointer_cast<StoreDefaultCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    const double s = spacing();
    layout->sectionInset = ui::EdgeInsets{0, 0, 0, 0};
    layout->minimumLineSpacing = s;
    layout->minimumInteritemSpacing = s;
    setContentInset(ui::EdgeInsets{0, s, 0, s});
    // The grid rests at its start: the first item s points in from the left edge.
    setContentOffset({-s, 0});
    decelerationRate = 0.99;
    showsHorizontalScrollIndicator = false;
    setBackgroundColor(ui::Color::clear());
    registerCellClass<StoreDefaultCollectionViewCell>(StoreDefaultCollectionViewCell::kReuseIdentifier);
    // The observers capture a weak pointer, since a strong one would let the notification centre
    // keep the grid alive through its callbacks.
    std::weak_ptr<StoreDefaultCollectionView> weak = self;
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_started = center.addObserver(TNContentDownloadableShopVC::kItemDownLoadStartedNotification, nullptr,
                                   [weak](const fnd::Notification&) {
                                       if (auto s = weak.lock()) s->itemDownloadStarted();
                                   });
    m_completed = center.addObserver(
        TNContentDownloadableShopVC::kItemDownLoadCompletedNotification, nullptr,
        [weak](const fnd::Notification& n) {
            auto s = weak.lock();
            if (!s) return;
            auto it = n.userInfo.find(TNContentDownloadableShopVC::kContentIDKey);
            // A notification without the ID key is passed on as an empty ID, not dropped.
            s->itemDownloadCompleted(it == n.userInfo.end() ? std::string() : it->second.toString());
        });
}

// The list is shared with the caller, so items added to it later need another reload before they
// show.
void StoreDefaultCollectionView::setArrItems(const SPShopItemListPtr& items) {
    arrItems = items;
    reloadData();
}

int StoreDefaultCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return arrItems ? int(arrItems->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
StoreDefaultCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*,
                                                                 const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<StoreDefaultCollectionViewCell>(
        dequeueReusableCell(StoreDefaultCollectionViewCell::kReuseIdentifier, ip));
    // An index outside the current list returns the dequeued cell unfilled.
    if (!cell || !arrItems || ip.item < 0 || std::size_t(ip.item) >= arrItems->size()) return cell;
    cell->delegate =
        std::static_pointer_cast<StoreCellItemDelegate>(std::static_pointer_cast<StoreDefaultCollectionView>(
            std::static_pointer_cast<ui::View>(shared_from_this())));
    cell->setShopItem(arrItems->at(std::size_t(ip.item)));
    return cell;
}

// Asks ShopInfoCenter for a listener by the item's content ID; an item of another type counts as
// having no download, so its bar is hidden.
void StoreDefaultCollectionView::attachProgress(StoreDefaultCollectionViewCell& cell) {
    auto item = std::dynamic_pointer_cast<SPShopItem>(cell.shopItem());
    auto listener = item ? ShopInfoCenter::shared().progressListenerFor(item->content) : nullptr;
    if (listener) {
        cell.showPrgressView(true);
        // Points the listener at this cell's bar after showPrgressView has reset it to zero, so
        // progress reported from now on is drawn here. Because cells are recycled, this link has
        // to be renewed whenever an item appears in another cell.
        listener->progressView = cell.progressView;
    } else {
        cell.showPrgressView(false);
    }
}

// Brings a cell up to date with downloads that started or ended while it was off screen. It also
// corrects the get button, which setShopItem shows regardless of the item's state.
void StoreDefaultCollectionView::collectionViewWillDisplayCell(ui::CollectionView*,
                                                               ui::CollectionViewCell* cell,
                                                               const ui::IndexPath&) {
    auto* item = dynamic_cast<StoreDefaultCollectionViewCell*>(cell);
    if (!item) return;
    attachProgress(*item);
    item->updateCellAfterDownload();
}

// The notification's content is not used, so each visible cell is checked for a running download,
// and cells without one are left as they are.
void StoreDefaultCollectionView::itemDownloadStarted() {
    for (auto& c : visibleCells()) {
        auto cell = std::dynamic_pointer_cast<StoreDefaultCollectionViewCell>(c);
        auto item = cell ? std::dynamic_pointer_cast<SPShopItem>(cell->shopItem()) : nullptr;
        if (!item || !ShopInfoCenter::shared().progressListenerFor(item->content)) continue;
        attachProgress(*cell);
        cell->updateCellAfterDownload();
    }
}

// Matches by content ID and does not stop at the first hit, so an item shown in two visible cells
// is updated in both.
void StoreDefaultCollectionView::itemDownloadCompleted(const std::string& contentID) {
    for (auto& c : visibleCells()) {
        auto cell = std::dynamic_pointer_cast<StoreDefaultCollectionViewCell>(c);
        auto item = cell ? std::dynamic_pointer_cast<SPShopItem>(cell->shopItem()) : nullptr;
        if (!item || item->content != contentID) continue;
        cell->showPrgressView(false);
        cell->updateCellAfterDownload();
    }
}

// Called by a cell's get button; selecting the cell itself takes the other route, to
// showDetailForItem.
void StoreDefaultCollectionView::getNowPressedForItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeItemCollectionDelegate.lock()) d->getItem(item);
}

void StoreDefaultCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                        const ui::IndexPath& ip) {
    // Guards against a selection whose index no longer fits the list.
    if (!arrItems || ip.item < 0 || std::size_t(ip.item) >= arrItems->size()) return;
    if (auto d = storeItemCollectionDelegate.lock()) d->showDetailForItem(arrItems->at(std::size_t(ip.item)));
}

std::optional<platform::graphics::Size>
StoreDefaultCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView*,
                                                                       ui::CollectionViewLayout*,
                                                                       const ui::IndexPath&) {
    // The lower limit of 1 keeps the item size positive while the grid has no height yet.
    const double side = std::max(1.0, bounds().height());
    return platform::graphics::Size{side, side};
}

// Rewrites the resting point in place through the target pointer, so the scroll decelerates onto
// an item edge. The velocity plays no part.
void StoreDefaultCollectionView::scrollViewWillEndDragging(ui::ScrollView*, platform::graphics::Point,
                                                           platform::graphics::Point* target) {
    if (!target) return;
    // The static cast relies on the layout the constructor passes in; with another layout class it
    // would be undefined behaviour.
    auto layout = std::static_pointer_cast<StoreCollectionViewDefaultFlowLayout>(collectionViewLayout());
    *target = layout->targetContentOffsetForProposedContentOffset(*target);
}

} // namespace tintora
