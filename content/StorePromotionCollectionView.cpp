/*
 * Lays promotion cards out in one horizontal strip and acts as its own data source, layout
 * delegate and cell delegate. Cards arrive through setArrItems, which filters them and reloads;
 * the count, cell and tap callbacks then read that one list. A tap on a card and a press on its
 * button both end in Promotion::performAction. Where a drag comes to rest is left to the custom
 * flow layout made in the constructor.
 */
#include "content/StorePromotionCollectionView.h"

#include "content/StoreCollectionPromotionViewFlowLayout.h"

#include "platform/ui/DeviceProfile.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;

namespace {

bool isPadDevice() {
    return ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad;
}

} // namespace

StorePromotionCollectionView::StorePromotionCollectionView(const ui::Rect& frame)
    : CollectionView(frame, StoreCollectionPromotionViewFlowLayout::create()) {}

// The wiring happens here and not in the constructor, because shared_from_this needs a shared_ptr
// that already owns the object.
void StorePromotionCollectionView::didCreate() {
    CollectionView::didCreate();
    auto self = std::static_pointer_cast<StorePromotionCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    const double s = spacing(isPadDevice());
    layout->sectionInset = ui::EdgeInsets{0, 0, 0, 0};
    layout->minimumLineSpacing = s;
    layout->minimumInteritemSpacing = s;
    // The side insets are 10 on a phone and 27 on a pad.
    setContentInset(ui::EdgeInsets{0, 2 * s, 0, 2 * s});
    decelerationRate = 0.99;
    showsHorizontalScrollIndicator = false;
    setBackgroundColor(ui::Color::clear());
    registerCellClass<StorePromotionCollectionViewCell>(StorePromotionCollectionViewCell::kReuseIdentifier);
}

platform::graphics::Size StorePromotionCollectionView::cardSize(platform::graphics::Size strip, double top,
                                                                double bottom, bool pad) {
    // On a phone 375 wide, m is 5 and the card is 375 - 20 = 355, which with the two side insets
    // of 10 fills the strip. On a pad 768 wide, m is 12.5, full is 718 and each card is (718 -
    // 12.5) / 2 = 352.75; the half is not rounded again.
    const double m = margin(pad);
    const double full = std::floor(strip.width - 4 * m);
    return platform::graphics::Size{pad ? (full - m) * 0.5 : full, std::floor(strip.height - top - bottom)};
}

void StorePromotionCollectionView::setArrItems(const SPShopItemListPtr& items) {
    // A null list is kept as null and counts as zero cards, so the reload empties the strip.
    arrItems = items ? items->filtered(Promotion::shouldAddPromotionRecord) : nullptr;
    reloadData();
}

int StorePromotionCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return arrItems ? int(arrItems->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
StorePromotionCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*,
                                                                   const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<StorePromotionCollectionViewCell>(
        dequeueReusableCell(StorePromotionCollectionViewCell::kReuseIdentifier, ip));
    // A cell must be returned even for an index the list no longer covers; it then goes back
    // without a card or delegate set.
    if (!cell || !arrItems || ip.item < 0 || std::size_t(ip.item) >= arrItems->size()) return cell;
    cell->delegate = std::static_pointer_cast<StoreCellItemDelegate>(
        std::static_pointer_cast<StorePromotionCollectionView>(
            std::static_pointer_cast<ui::View>(shared_from_this())));
    cell->setPromotion(std::dynamic_pointer_cast<Promotion>(arrItems->at(std::size_t(ip.item))));
    return cell;
}

void StorePromotionCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                          const ui::IndexPath& ip) {
    if (arrItems && ip.item >= 0 && std::size_t(ip.item) < arrItems->size())
        performAction(std::dynamic_pointer_cast<Promotion>(arrItems->at(std::size_t(ip.item))));
}

void StorePromotionCollectionView::getNowPressedForItem(const vrnkit::VRObjectPtr& item) {
    performAction(std::dynamic_pointer_cast<Promotion>(item));
}

void StorePromotionCollectionView::performAction(const std::shared_ptr<Promotion>& card) {
    if (card) card->performAction();
}

std::optional<platform::graphics::Size>
StorePromotionCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView*,
                                                                         ui::CollectionViewLayout*,
                                                                         const ui::IndexPath&) {
    // The size follows the current bounds, so it has to be asked for again after the strip is
    // resized.
    return cardSize(bounds().size, contentInset().top, contentInset().bottom, isPadDevice());
}

void StorePromotionCollectionView::scrollViewWillEndDragging(ui::ScrollView*,
                                                             platform::graphics::Point velocity,
                                                             platform::graphics::Point* target) {
    // The target is both input and output: the proposed resting offset goes in and the layout's
    // choice replaces it. The cast below holds only while the layout is the one the constructor
    // made.
    if (!target) return;
    auto layout = std::static_pointer_cast<StoreCollectionPromotionViewFlowLayout>(collectionViewLayout());
    *target = layout->targetContentOffsetForProposedContentOffset(*target, velocity);
}

} // namespace tintora
