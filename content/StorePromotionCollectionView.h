#pragma once
// The strip of promotion cards in a catalogue promotion row: one card a screen on a phone
// (two on a pad), paging card by card.

#include "content/Promotion.h"
#include "content/SPShopItemList.h"
#include "content/StoreCollectionViewDelegate.h"
#include "content/StorePromotionCollectionViewCell.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <vector>

namespace tintora {

class StorePromotionCollectionView : public platform::ui::CollectionView,
                                     public platform::ui::CollectionViewDataSource,
                                     public platform::ui::CollectionViewDelegateFlowLayout,
                                     public StoreCellItemDelegate {
public:
    explicit StorePromotionCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<StorePromotionCollectionView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<StorePromotionCollectionView>(frame);
    }
    std::string className() const override { return "StorePromotionCollectionView"; }
    void didCreate() override;

    // Spacing s and card margin m: 5 and 5 on a phone, 13.5 and 12.5 on a pad.
    static double spacing(bool pad) { return pad ? 13.5 : 5; }
    static double margin(bool pad) { return pad ? 12.5 : 5; }
    // A card's size in a strip of `strip` with vertical insets `insets`.
    static platform::graphics::Size cardSize(platform::graphics::Size strip, double insetTop,
                                             double insetBottom, bool pad);

    // The section's cards that may be shown now; a card's model is built when it is shown.
    void setArrItems(const SPShopItemListPtr& items);
    SPShopItemListPtr arrItems;
    std::weak_ptr<StoreItemCollectionDelegate> storeItemCollectionDelegate;

    void getNowPressedForItem(const vrnkit::VRObjectPtr& item) override;

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void scrollViewWillEndDragging(platform::ui::ScrollView* sv, platform::graphics::Point velocity,
                                   platform::graphics::Point* targetContentOffset) override;

private:
    void performAction(const std::shared_ptr<Promotion>& card);
};

} // namespace tintora
