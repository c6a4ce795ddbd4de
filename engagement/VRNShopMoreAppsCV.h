#pragma once
// The content catalogue's row of the maker's app icons, from the packaged list; a tap opens
// the app with the placement "Shop".

#include "engagement/VRNMoreAppsBaseCV.h"

namespace tintora {

class VRNShopMoreAppsCV : public VRNMoreAppsBaseCV {
public:
    using VRNMoreAppsBaseCV::VRNMoreAppsBaseCV;
    std::string className() const override { return "VRNShopMoreAppsCV"; }
    void initialization() override;

    void loadDataModel() override;
    platform::graphics::EdgeInsets getEdgeInsetForSection(int section) override;
    void adjustCellView(VRNMoreAppsCVCell& cell, const platform::ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(const platform::ui::IndexPath& ip) override;
};

} // namespace tintora
