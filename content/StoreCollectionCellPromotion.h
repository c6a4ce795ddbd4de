/*
 * Declares a list cell that is itself a StoreItemCollectionDelegate and also points weakly at
 * another one. StoreCollectionView dequeues it by kReuseIdentifier, sets itself as
 * storeItemCollectionDelegate and then hands over the section through setShopInfoSection, in that
 * order.
 */
#pragma once
// A catalogue row for a promotion section: title, subtitle and the strip of its cards.

#include "content/SPShopInfoSection.h"
#include "content/StorePromotionCollectionView.h"

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

namespace tintora {

class StoreCollectionCellPromotion : public platform::ui::CollectionViewCell,
                                     public StoreItemCollectionDelegate {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "StoreCollectionCellPromotion";
    std::string className() const override { return "StoreCollectionCellPromotion"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void setShopInfoSection(const SPShopInfoSectionPtr& section);
    SPShopInfoSectionPtr shopInfoSection;
    // Weak, because the list holds its cells and a strong pointer back would form a cycle.
    std::weak_ptr<StoreItemCollectionDelegate> storeItemCollectionDelegate;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<StorePromotionCollectionView> collectionView;

    void showDetailForItem(const vrnkit::VRObjectPtr& item) override;
    void getItem(const vrnkit::VRObjectPtr& item) override;
    // The interface answers false by default; this true announces that contentDidEmpty is handled
    // here.
    bool answersContentDidEmpty() const override { return true; }
    void contentDidEmpty() override;
};

} // namespace tintora
