#pragma once
// The catalogue list: one row per catalogue section (a promotion strip for promotion
// sections, a titled item grid for the others), and with `boolShouldLoadMoreApps` a last
// row for the maker's other apps. Rows are floor(W x 162 / 320) high (175 for promotions)
// on a phone, floor(W x 176 / 768) (189) on a pad. Scrolling 53 points or more asks the
// screen for its top bar.

#include "content/SPShopInfo.h"
#include "content/StoreCollectionViewDelegate.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

namespace tintora {

class StoreCollectionView : public platform::ui::CollectionView,
                            public platform::ui::CollectionViewDataSource,
                            public platform::ui::CollectionViewDelegateFlowLayout,
                            public StoreItemCollectionDelegate {
public:
    static constexpr const char* kMoreAppsReuseIdentifier = "StoreCVCellVRNMoreApps";
    explicit StoreCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<StoreCollectionView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<StoreCollectionView>(frame);
    }
    std::string className() const override { return "StoreCollectionView"; }
    void didCreate() override;

    void setShopInfo(const std::shared_ptr<SPShopInfo>& info);
    std::shared_ptr<SPShopInfo> shopInfo;
    bool boolShouldLoadMoreApps = false;
    std::weak_ptr<StoreCollectionViewDelegate> storeCollectionViewDelegate;

    // The height of a row for a list `width` wide.
    static double rowHeight(double width, bool promotion, bool pad);

    void showDetailForItem(const vrnkit::VRObjectPtr& item) override;
    void getItem(const vrnkit::VRObjectPtr& item) override;
    bool answersContentDidEmpty() const override { return true; }
    void contentDidEmpty() override;

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;

private:
    bool isPromotionRow(int row) const;
};

} // namespace tintora
