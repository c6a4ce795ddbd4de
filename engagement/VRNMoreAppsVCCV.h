#pragma once
// The full-screen list of the maker's apps: the database list under a header with a close
// button, a top bar that fades in once the header has scrolled away, and a footer as large
// as the screen when there is nothing to list ("No Internet" offline). Apps open with the
// placement "More Apps".

#include "engagement/VRNSelProjMoreApps.h"

namespace tintora {

class VRNMoreAppsVCCV : public VRNSelProjMoreApps {
public:
    static constexpr double kTopBarFadeDuration = 0.2;
    static constexpr const char* kFooterIdentifier = "FooterView";

    using VRNSelProjMoreApps::VRNSelProjMoreApps;
    std::string className() const override { return "VRNMoreAppsVCCV"; }
    void initialization() override;

    void loadDataModel() override;
    platform::graphics::Size getCellSizeForItemAtIndexPath(const platform::ui::IndexPath& ip) override;
    platform::graphics::EdgeInsets getEdgeInsetForSection(int section) override;
    void adjustCellView(VRNMoreAppsCVCell& cell, const platform::ui::IndexPath& ip) override;
    void addSectionHeader() override;
    std::string placement() const override;

    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    void hideTopBar(bool hide);

    std::shared_ptr<platform::ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(platform::ui::CollectionView* cv, const std::string& kind,
                                                    const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size> collectionViewLayoutReferenceSizeForFooterInSection(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;

    std::weak_ptr<platform::ui::View> viewTopBar;
    // Sets the bar that fades in and, on a notched device, places it at the top, 88 high.
    void setTopBar(const std::shared_ptr<platform::ui::View>& bar);
};

} // namespace tintora
