#pragma once
// The post-save sheet's list of the maker's apps from the realtime database, under a
// "More Apps" header. Tapping an app or its button opens it with the placement
// "Share Screen". shouldShowMoreApps says whether the last load found any app.

#include "engagement/VRNMoreAppsBaseCV.h"
#include "engagement/VRNMoreAppsSH.h"

namespace tintora {

class VRNSelProjMoreApps : public VRNMoreAppsBaseCV {
public:
    using VRNMoreAppsBaseCV::VRNMoreAppsBaseCV;
    std::string className() const override { return "VRNSelProjMoreApps"; }
    void initialization() override;

    CellFactory getCellNib() override;
    std::string getReusableIdentifier() override { return "VRNMoreAppsVCCVCellIndetifier"; }
    void loadDataModel() override;
    platform::graphics::Size getCellSizeForItemAtIndexPath(const platform::ui::IndexPath& ip) override;
    platform::graphics::EdgeInsets getEdgeInsetForSection(int section) override;
    double getMinimumSpace() override { return 0; }
    void adjustCellView(VRNMoreAppsCVCell& cell, const platform::ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(const platform::ui::IndexPath& ip) override { openAppOfIndex(ip.item); }

    virtual void addSectionHeader();
    virtual std::string placement() const;
    void openAppOfIndex(long index);
    void btngetpressed(platform::ui::Control& sender);
    bool shouldShowMoreApps() const { return m_shouldShowMoreApps; }

    std::shared_ptr<platform::ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(platform::ui::CollectionView* cv, const std::string& kind,
                                                    const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size> collectionViewLayoutReferenceSizeForHeaderInSection(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;

    std::shared_ptr<VRNMoreAppsSH> sectionHeader;

protected:
    // The list cell of both database lists, with the rating picture each uses.
    void adjustListCell(VRNMoreAppsCVCell& cell, const platform::ui::IndexPath& ip, bool remoteRating);
    void layoutHeader(VRNMoreAppsSH& header, double labelLeftOnPhone, double top);
    bool m_shouldShowMoreApps = false;
};

} // namespace tintora
