/*
 * Feeds the strip from two sources: the cards in arrDataSource and at most one ad, which takes
 * item 0 while nativeAdLoaded is true. That flag shifts every card by one, so the item count, the
 * cell lookup and the tap handling must apply the same offset. The ad arrives asynchronously
 * through loadNativeAd, or through a retry when the network returns. The strip is its own data
 * source and delegate, and reports to its container when filtering has removed the last card.
 */
#include "content/DynamicContentCollectionView.h"

#include "content/DynamicContentCollectionViewCell.h"
#include "engagement/RemoteConfigManager.h"
#include "engagement/VRNNativeAdManager.h"
#include "engagement/VRNNativeAdvanceAd.h"
#include "platform/net/Reachability.h"
#include "routing/AppStoryboard.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

using namespace platform::ui;

namespace {
// The home screen's class: an ad card that arrives while it shows slides in as a new item.
constexpr const char* kHomeScreenClassName = "AllProjectViewController";
} // namespace

// The base class is initialised first and takes a copy of the layout pointer; only then is the
// parameter moved into m_flow, so both hold the same layout.
DynamicContentCollectionView::DynamicContentCollectionView(const Rect& frame,
                                                           std::shared_ptr<CustomFlow> layout,
                                                           std::vector<DynamicContentPtr> contents)
    : CollectionView(frame, layout), arrDataSource(std::move(contents)), m_flow(std::move(layout)) {}

// Setup that needs shared_from_this sits here and not in the constructor, where no shared owner
// exists yet. Both reuse identifiers must be registered before a cell is dequeued with them.
void DynamicContentCollectionView::didCreate() {
    CollectionView::didCreate();
    auto self = std::static_pointer_cast<DynamicContentCollectionView>(
        std::static_pointer_cast<View>(shared_from_this()));
    registerCellClass<DynamicContentCollectionViewCell>(kCardReuseIdentifier);
    registerCellClass<CollectionViewCell>(kAdReuseIdentifier);
    setBackgroundColor(Color::clear());
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    alwaysBounceHorizontal = true;
    setDataSource(self);
    setDelegate(self);
    accessibilityIdentifier = "dynamicContentCV";
    // The observer holds the strip weakly, so the notification registration does not keep it
    // alive.
    std::weak_ptr<DynamicContentCollectionView> weak = self;
    m_reachability = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        platform::net::kNetworkReachabilityChangedNotification, nullptr,
        [weak](const platform::foundation::Notification&) {
            auto strip = weak.lock();
            if (!strip) return;
            if (vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
                // nativeAdType stays 0 until loadNativeAd has run, so a network change before that
                // never starts an ad load.
                if (!strip->nativeAdLoaded && strip->nativeAdType == 1) strip->loadAdCard();
                // Reloading configures the visible cards again, which makes them ask for their
                // pictures once more.
                strip->reloadData();
            }
        });
}

void DynamicContentCollectionView::loadNativeAd() {
    nativeAdType =
        RemoteConfigManager::sharedInstance().getNativeAdTypeForPlacement(NativeAdPlacementHomePromotion);
    // Cleared before the load, because the callback in loadAdCard ignores an ad that arrives while
    // the flag is still true.
    nativeAdLoaded = false;
    if (nativeAdType == 1) loadAdCard();
}

void DynamicContentCollectionView::loadAdCard() {
    auto setting = VRNNativeAdvanceAd::iniWithParentVC(nullptr, kAdViewNibName);
    // The ad view gets the size of a card from the layout, so itemSize has to be set before an ad
    // is loaded.
    if (setting->nativeAdView)
        setting->nativeAdView->setFrame(Rect(0, 0, m_flow->itemSize.width, m_flow->itemSize.height));
    // The manager is kept in a member because the cell lookup later takes the ad view from it.
    vrnNativeAdManager = VRNNativeAdManager::create();
    std::weak_ptr<DynamicContentCollectionView> weak = std::static_pointer_cast<DynamicContentCollectionView>(
        std::static_pointer_cast<View>(shared_from_this()));
    vrnNativeAdManager->loadNativeForSettingInfo(setting, [weak](bool loaded) {
        auto strip = weak.lock();
        // If two loads overlap, the first success sets the flag and the second returns here, so
        // only one item is ever added for the ad.
        if (!strip || !loaded || strip->nativeAdLoaded) return;
        // The flag must change before the insert: the item count has to include the new item by
        // then. With 3 cards it goes from 3 to 4.
        strip->nativeAdLoaded = true;
        auto visible = AppStoryboard::visibleViewController();
        if (visible && visible->className() == kHomeScreenClassName)
            strip->insertItems({IndexPath(0, 0)});
        else
            strip->reloadData();
    });
}

// Replaces the cards and leaves the ad state alone. An empty list given here does not reach the
// delegate; only reloadDynamicContent reports that.
void DynamicContentCollectionView::updateDataSourceWithContents(std::vector<DynamicContentPtr> contents) {
    arrDataSource = std::move(contents);
    reloadData();
}

void DynamicContentCollectionView::reloadDynamicContent() {
    // Taken before the filtering, so a strip that was already empty does not report again on the
    // next call.
    const bool hadCards = !arrDataSource.empty();
    std::erase_if(arrDataSource, [](const DynamicContentPtr& c) {
        return !c || !c->promotion() || !c->promotion()->shouldAddPromotion();
    });
    reloadData();
    // Only cards count: the delegate is told even if the ad is still showing. The call comes last,
    // after the view matches the filtered list.
    if (hadCards && arrDataSource.empty())
        if (auto d = dynamicContentDelegate()) d->contentDidEmpty();
}

// Takes an index into arrDataSource, not an item index, so callers subtract the ad first. An index
// out of range is ignored.
void DynamicContentCollectionView::contentActionForIndex(long index) {
    if (index < 0 || index >= long(arrDataSource.size())) return;
    if (auto promotion = arrDataSource[std::size_t(index)]->promotion()) promotion->performAction();
}

int DynamicContentCollectionView::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(arrDataSource.size()) + (nativeAdLoaded ? 1 : 0);
}

std::shared_ptr<CollectionViewCell>
DynamicContentCollectionView::collectionViewCellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
    if (nativeAdLoaded && ip.item == 0) {
        auto cell = cv->dequeueReusableCell(kAdReuseIdentifier, ip);
        cell->accessibilityIdentifier = "nativeAdCell";
        if (nativeAdType == 1 && vrnNativeAdManager && vrnNativeAdManager->nativeAdView) {
            auto adView = vrnNativeAdManager->nativeAdView;
            adView->setFrame(cell->contentView()->bounds());
            adView->autoresizingMask = FlexibleWidth | FlexibleHeight;
            // There is one ad view but the cell may change between reloads, so the view is moved
            // only when it sits in a different cell.
            if (adView->superview() != cell->contentView().get()) {
                adView->removeFromSuperview();
                cell->contentView()->addSubview(adView);
            }
            vrnNativeAdManager->adjustAdView();
        }
        return cell;
    }
    // Item index to card index: with the ad loaded item 3 is card 2, without it item 3 is card 3.
    const long card = ip.item - (nativeAdLoaded ? 1 : 0);
    auto base = cv->dequeueReusableCell(kCardReuseIdentifier, ip);
    auto cell = std::dynamic_pointer_cast<DynamicContentCollectionViewCell>(base);
    // A cell must be returned in any case, so an index outside the list yields the dequeued cell
    // without content.
    if (!cell || card < 0 || card >= long(arrDataSource.size())) return base;
    cell->setBackgroundColor(Color::clear());
    cell->setCornerRadius(6);
    cell->setBorderColor(Color::white(0.83));
    cell->setBorderWidth(1);
    cell->setClipsToBounds(true);
    cell->setContent(arrDataSource[std::size_t(card)]);
    return cell;
}

void DynamicContentCollectionView::collectionViewDidSelectItemAtIndexPath(CollectionView*,
                                                                          const IndexPath& ip) {
    // The ad card answers its own taps.
    if (nativeAdLoaded && ip.item == 0) return;
    contentActionForIndex(ip.item - (nativeAdLoaded ? 1 : 0));
}

void DynamicContentCollectionView::scrollViewWillEndDragging(ScrollView*, Point velocity, Point* target) {
    // target is both input and output: the proposed resting point goes in and the layout's choice
    // replaces it, which makes the strip come to rest where the layout wants.
    if (target) *target = m_flow->targetContentOffsetForProposedContentOffset(*target, velocity);
}

} // namespace tintora
