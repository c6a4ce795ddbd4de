#pragma once
// A row of the maker's-apps lists on the post-save sheet and the full-screen list: the
// app's rounded icon, name, one-line description, rating picture and number, a "Get" /
// "Open" button and a divider under it.

#include "engagement/VRNMoreAppsCVCell.h"
#include "platform/ui/Button.h"

namespace tintora {

class VRNMoreAppsVCCVCell : public VRNMoreAppsCVCell {
public:
    using VRNMoreAppsCVCell::VRNMoreAppsCVCell;
    std::string className() const override { return "VRNMoreAppsVCCVCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void adjustViews() override;
    void setButtonTitleForInstalledApp(bool installed);

    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<platform::ui::Label> lblRatings;
    std::shared_ptr<platform::ui::Label> lblRateNo;
    std::shared_ptr<platform::ui::Button> btnGet;
    std::shared_ptr<platform::ui::View> viewDivider;

private:
    platform::ui::ViewPtr m_gradient;
};

} // namespace tintora
