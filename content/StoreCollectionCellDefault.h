#pragma once
// A catalogue row for one section of downloadable items: its title over a horizontal grid
// of the section's items. The row passes the grid's reports up to the list.

#include "content/SPShopInfoSection.h"
#include "content/StoreDefaultCollectionView.h"

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

namespace tintora {

class StoreCollectionCellDefault : public platform::ui::CollectionViewCell,
                                   public StoreItemCollectionDelegate {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "StoreCollectionCellDefault";
    std::string className() const override { return "StoreCollectionCellDefault"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void setShopInfoSection(const SPShopInfoSectionPtr& section);
    SPShopInfoSectionPtr shopInfoSection;
    std::weak_ptr<StoreItemCollectionDelegate> storeItemCollectionDelegate;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<StoreDefaultCollectionView> collectionView;

    void showDetailForItem(const vrnkit::VRObjectPtr& item) override;
    void getItem(const vrnkit::VRObjectPtr& item) override;
};

} // namespace tintora
