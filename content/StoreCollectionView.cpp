/*
 * Builds the vertical catalogue list by acting as its own data source, layout delegate and
 * receiver of cell events. setShopInfo stores the catalogue and reloads; row count, row sizes and
 * cells are then all derived from the shared shopInfo. isPromotionRow steers both the height and
 * the cell class, so the two agree. Item events from the rows climb on to
 * storeCollectionViewDelegate, while contentDidEmpty is handled here by dropping a section and
 * reloading.
 */
#include "content/StoreCollectionView.h"

#include "content/StoreCollectionCellDefault.h"
#include "content/StoreCollectionCellPromotion.h"
#include "engagement/StoreCVCellVRNMoreApps.h"

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/DeviceProfile.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;

StoreCollectionView::StoreCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void StoreCollectionView::didCreate() {
    CollectionView::didCreate();
    // This wiring sits here and not in the constructor because shared_from_this needs an object
    // that a shared_ptr already owns.
    auto self =
        std::static_pointer_cast<StoreCollectionView>(std::static_pointer_cast<ui::View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Vertical;
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    setBackgroundColor(ui::Color::clear());
    registerCellClass<StoreCollectionCellDefault>(StoreCollectionCellDefault::kReuseIdentifier);
    registerCellClass<StoreCollectionCellPromotion>(StoreCollectionCellPromotion::kReuseIdentifier);
    registerCellClass<StoreCVCellVRNMoreApps>(kMoreAppsReuseIdentifier);
}

// Scales a reference height by the list width and rounds down to whole points. A phone list 375
// wide gives 375 x 162 / 320 = 189.8, so 189, and 205 for a promotion; a pad list 1024 wide gives
// 234 and 252.
double StoreCollectionView::rowHeight(double w, bool promotion, bool pad) {
    if (pad) return std::floor(w * (promotion ? 189.0 : 176.0) / 768.0);
    return std::floor(w * (promotion ? 175.0 : 162.0) / 320.0);
}

// Keeps the caller's object, not a copy, so a section erased in contentDidEmpty is gone for other
// holders of it too.
void StoreCollectionView::setShopInfo(const std::shared_ptr<SPShopInfo>& info) {
    shopInfo = info;
    reloadData();
}

// An index beyond the sections yields false, so the extra row for other apps gets the ordinary
// height.
bool StoreCollectionView::isPromotionRow(int row) const {
    return shopInfo && row >= 0 && std::size_t(row) < shopInfo->sections.size() &&
           shopInfo->sections[std::size_t(row)]->isTypeOf("Promotion");
}

int StoreCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    const int sections = shopInfo ? int(shopInfo->numberOfSection()) : 0;
    // The flag is read at count time; changing it does not reload the list by itself.
    return sections + (boolShouldLoadMoreApps ? 1 : 0);
}

std::shared_ptr<ui::CollectionViewCell>
StoreCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    const int sections = shopInfo ? int(shopInfo->numberOfSection()) : 0;
    // The first index after the sections is the extra row; it must leave here, before sections is
    // indexed.
    if (ip.item >= sections) return dequeueReusableCell(kMoreAppsReuseIdentifier, ip);
    auto section = shopInfo->sections[std::size_t(ip.item)];
    auto self =
        std::static_pointer_cast<StoreItemCollectionDelegate>(std::static_pointer_cast<StoreCollectionView>(
            std::static_pointer_cast<ui::View>(shared_from_this())));
    if (isPromotionRow(ip.item)) {
        auto cell = std::dynamic_pointer_cast<StoreCollectionCellPromotion>(
            dequeueReusableCell(StoreCollectionCellPromotion::kReuseIdentifier, ip));
        // The delegate goes in before the section, so anything the cell reports while taking the
        // section already has a receiver.
        cell->storeItemCollectionDelegate = self;
        cell->setShopInfoSection(section);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<StoreCollectionCellDefault>(
        dequeueReusableCell(StoreCollectionCellDefault::kReuseIdentifier, ip));
    cell->storeItemCollectionDelegate = self;
    cell->setShopInfoSection(section);
    return cell;
}

std::optional<platform::graphics::Size> StoreCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath& ip) {
    const double w = bounds().width();
    const bool pad = ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad;
    return platform::graphics::Size{std::floor(w), rowHeight(w, isPromotionRow(ip.item), pad)};
}

void StoreCollectionView::scrollViewDidScroll(ui::ScrollView*) {
    auto d = storeCollectionViewDelegate.lock();
    // Sent on every scroll callback, not just when 53 is crossed, so the receiver must cope with
    // repeated equal values.
    if (d && d->answersShowTopBar()) d->showTopBar(contentOffset().y >= 53);
}

void StoreCollectionView::contentDidEmpty() {
    if (!shopInfo) return;
    // Searches from the end and removes one promotion section at most; with none present the list
    // is still reloaded.
    for (auto it = shopInfo->sections.rbegin(); it != shopInfo->sections.rend(); ++it)
        if ((*it)->isTypeOf("Promotion")) {
            // A reverse iterator's base() lies one element further on, hence the std::next: in [A,
            // P, B] the iterator at P has base B, and next(it).base() is P. The erase invalidates
            // the iterator, so the loop must break.
            shopInfo->sections.erase(std::next(it).base());
            break;
        }
    reloadData();
}

void StoreCollectionView::showDetailForItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeCollectionViewDelegate.lock()) d->showDetailForItem(item);
}

void StoreCollectionView::getItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeCollectionViewDelegate.lock()) d->getItem(item);
}

} // namespace tintora
