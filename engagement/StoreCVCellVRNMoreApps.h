#pragma once
// The content catalogue's cell holding the row of the maker's apps under a title. Reused,
// the row scrolls back to its start.

#include "engagement/VRNShopMoreAppsCV.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

namespace tintora {

class StoreCVCellVRNMoreApps : public platform::ui::CollectionViewCell {
public:
    using platform::ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "StoreCVCellVRNMoreApps"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<VRNShopMoreAppsCV> vrnMoreAppsCV;
    std::shared_ptr<platform::ui::Label> lblTitle;
};

} // namespace tintora
