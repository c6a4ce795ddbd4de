#pragma once
// The modal screen around the full-screen list of the maker's apps; it closes when the
// list header's close button asks.

#include "engagement/VRNMoreAppsVCCV.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

namespace tintora {

class VRNMoreAppsVC : public platform::ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "VRNMoreAppsVC";

    std::string className() const override { return "VRNMoreAppsVC"; }
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    void btnCrossPressed();
    void sectionBtnClosePressed();

    std::shared_ptr<VRNMoreAppsVCCV> collectionView;
    std::shared_ptr<platform::ui::View> viewTopBar;

private:
    platform::foundation::ObserverToken m_closeToken;
};

} // namespace tintora
