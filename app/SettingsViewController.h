#pragma once
// The settings screen: a close button and the settings list. It opens the web pages in the
// browser sheet, shares the app through the share sheet and writes the feedback mail.

#include "app/SettingTableViewDelegate.h"
#include "app/SettingsTableView.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/services/screens/ShareSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "vrnkit/EmailShare.h"

#include <memory>

namespace tintora {

class SettingsViewController : public platform::ui::ViewController,
                               public SettingTableViewDelegate,
                               public platform::services::BrowserViewControllerDelegate {
public:
    static constexpr const char* kStoryboardName = "Settings";
    static constexpr const char* kSceneIdentifier = "SettingsViewController";
    static constexpr const char* kShareText = "Tintora Effects gives your photos a dramatic look!";

    std::string className() const override { return "SettingsViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void btnClosePressed();

    // ---- SettingTableViewDelegate
    void openWebPage(const std::string& url) override;
    void shareApp(std::optional<platform::graphics::Rect> sourceRect) override;
    void sendFeedbackMail() override;
    // ---- BrowserViewControllerDelegate
    void browserViewControllerDidFinish(platform::services::BrowserViewController* controller) override;

    // Where the share sheet's popover points on a pad, in window coordinates.
    platform::graphics::Rect shareAnchor(std::optional<platform::graphics::Rect> sourceRect);

    std::shared_ptr<SettingsTableView> settingsTableView;
    std::shared_ptr<platform::ui::Button> btnClose;
    std::shared_ptr<vrnkit::EmailShare> email;
    // The share sheet last shown (tests look at its anchor).
    std::weak_ptr<platform::services::ShareSheet> shareSheet;

private:
    platform::ui::ViewPtr m_header;
};

} // namespace tintora
