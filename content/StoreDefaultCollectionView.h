#pragma once
// The horizontal grid of one catalogue section's items: square cells as high as the grid,
// 10 points apart on a phone (27 on a pad). It follows the download notifications of the
// catalogue screen: a started download shows the cell's progress view tied to the
// download's listener, a completed one hides it and shows the downloaded mark.

#include "content/SPShopItemList.h"
#include "content/StoreCollectionViewDelegate.h"
#include "content/StoreDefaultCollectionViewCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <memory>
#include <vector>

namespace tintora {

class StoreDefaultCollectionView : public platform::ui::CollectionView,
                                   public platform::ui::CollectionViewDataSource,
                                   public platform::ui::CollectionViewDelegateFlowLayout,
                                   public StoreCellItemDelegate {
public:
    explicit StoreDefaultCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<StoreDefaultCollectionView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<StoreDefaultCollectionView>(frame);
    }
    std::string className() const override { return "StoreDefaultCollectionView"; }
    void didCreate() override;

    static double spacing();
    // The section's items; a cell's model is built when the cell is shown.
    void setArrItems(const SPShopItemListPtr& items);
    SPShopItemListPtr arrItems;
    std::weak_ptr<StoreItemCollectionDelegate> storeItemCollectionDelegate;

    void getNowPressedForItem(const vrnkit::VRObjectPtr& item) override;
    void itemDownloadStarted();
    void itemDownloadCompleted(const std::string& contentID);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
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
    // Ties `cell` to its item's download, if one runs.
    void attachProgress(StoreDefaultCollectionViewCell& cell);
    platform::foundation::ObserverToken m_started, m_completed;
};

} // namespace tintora
