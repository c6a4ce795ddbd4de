#pragma once
// The side menu: the maker's profile on the photo-sharing app; the tutorial, FAQ, privacy
// and terms pages; the maker's app list; the store's reviews page; the feedback mail; and a
// close button. It is presented through AllSideMenuPresenter with its own animator.

#include "app/AllButtonApps.h"
#include "app/AllButtonContact.h"
#include "app/AllButtonInstagram.h"
#include "app/AllButtonReview.h"
#include "app/AllButtonTutorial.h"
#include "app/AllCustomButtonWithShadow.h"
#include "app/VRNAppView.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "vrnkit/EmailShare.h"

#include <memory>
#include <vector>

namespace tintora {

class AllSideMenu : public platform::ui::ViewController,
                    public platform::services::BrowserViewControllerDelegate {
public:
    static constexpr const char* kStoryboardName = "AllSideMenu";
    static constexpr const char* kSceneIdentifier = "AllSideMenu";
    static constexpr const char* kInstagramMissing = "Instagram is not installed.";
    static constexpr const char* kNoInternet = "No Internet Connection!";

    std::string className() const override { return "AllSideMenu"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- button actions
    void btnInstagramPressed();
    void btnTutorialPressed();
    void btnAllAppsPressed();
    void btnReviewPressed();
    void btnFAQPressed();
    void btnPrivacyPressed();
    void btnTermsPressed();
    void btnContactPressed();
    void btnCrossPressed();

    void contactUS();
    void openUrl(const std::string& url);
    void browserViewControllerDidFinish(platform::services::BrowserViewController* controller) override;
    std::shared_ptr<platform::ui::AlertController> showAlertForShareOption(const std::string& message,
                                                                           bool withCancelOption);
    bool isNetConnnectedWithShowAlert(bool showAlert);
    // Fills the two app tiles from the packaged records of the two menu apps.
    void setVRNAppButtons();
    // The views the presentation moves, in order; the close button is last.
    std::vector<platform::ui::ViewPtr> animatedViews() const;

    // ---- outlets
    std::shared_ptr<platform::ui::View> viewParent;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<AllButtonInstagram> btnInstagram;
    std::shared_ptr<AllButtonTutorial> btnTutorial;
    std::shared_ptr<AllButtonApps> btnAllApps;
    std::shared_ptr<AllButtonReview> btnReview;
    std::shared_ptr<AllCustomButtonWithShadow> btnFAQ;
    std::shared_ptr<AllButtonContact> btnContact;
    std::shared_ptr<AllCustomButtonWithShadow> btnPrivacy;
    std::shared_ptr<AllCustomButtonWithShadow> btnTerms;
    std::shared_ptr<AllCustomButton> btnCross;
    std::shared_ptr<VRNAppView> viewVrnAppQF;
    std::shared_ptr<VRNAppView> viewVrnAppZK;
    std::shared_ptr<platform::ui::VisualEffectView> visualEffectView;

    std::shared_ptr<vrnkit::EmailShare> email;

private:
    void makeCloseButtonSquare(bool largerSide);
};

} // namespace tintora
