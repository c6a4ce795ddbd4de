#pragma once
// The home content strip: promotion cards side by side, one per swipe (CustomFlow), with a
// native ad card in front when remote configuration allows it and an ad came. A tap on a
// card runs its promotion's action; a tap on the ad card is the ad's own.

#include "content/CustomFlow.h"
#include "content/DynamicContent.h"
#include "content/DynamicContentCollectionDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <memory>
#include <optional>
#include <vector>

namespace tintora {

class VRNNativeAdManager;

class DynamicContentCollectionView : public platform::ui::CollectionView,
                                     public platform::ui::CollectionViewDataSource,
                                     public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCardReuseIdentifier = "Cell";
    static constexpr const char* kAdReuseIdentifier = "AdCell";
    static constexpr const char* kAdViewNibName = "GNAdViewPromotion";

    DynamicContentCollectionView(const platform::ui::Rect& frame, std::shared_ptr<CustomFlow> layout,
                                 std::vector<DynamicContentPtr> contents);
    static std::shared_ptr<DynamicContentCollectionView>
    initWithFrame(const platform::ui::Rect& frame, std::shared_ptr<CustomFlow> layout,
                  std::vector<DynamicContentPtr> contents) {
        return platform::ui::make<DynamicContentCollectionView>(frame, std::move(layout),
                                                                std::move(contents));
    }
    std::string className() const override { return "DynamicContentCollectionView"; }
    void didCreate() override;

    bool nativeAdLoaded = false;
    std::vector<DynamicContentPtr> arrDataSource;
    std::shared_ptr<VRNNativeAdManager> vrnNativeAdManager;
    long nativeAdType = 0;
    std::shared_ptr<DynamicContentCollectionDelegate> dynamicContentDelegate() const {
        return m_dynamicContentDelegate.lock();
    }
    void setDynamicContentDelegate(const std::shared_ptr<DynamicContentCollectionDelegate>& d) {
        m_dynamicContentDelegate = d;
    }

    // Asks remote configuration whether the ad card may show and, when it may, loads it.
    void loadNativeAd();
    void updateDataSourceWithContents(std::vector<DynamicContentPtr> contents);
    // Drops the cards whose show rule no longer holds; tells the delegate when none is left.
    void reloadDynamicContent();
    void contentActionForIndex(long index);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    void scrollViewWillEndDragging(platform::ui::ScrollView* sv, platform::graphics::Point velocity,
                                   platform::graphics::Point* target) override;

private:
    void loadAdCard();
    std::shared_ptr<CustomFlow> m_flow;
    std::weak_ptr<DynamicContentCollectionDelegate> m_dynamicContentDelegate;
    platform::foundation::ObserverToken m_reachability;
};

} // namespace tintora
