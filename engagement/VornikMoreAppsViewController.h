#pragma once
// The maker's apps as the store's lookup service lists them for the maker's artist, without
// this app: the more-apps component's screen. A dark page with a top bar (back and the
// list's title: "Loading..." while a lookup runs, then the artist's name, or "Error") and
// one row per compatible app; a row or its "GET" button opens the app's store sheet.

#include "engagement/StoreAppRecord.h"
#include "engagement/StoreAppsLookup.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace tintora {

class VornikMoreAppsViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::services::StoreProductSheetDelegate {
public:
    static constexpr const char* kScreenTitle = "MoreApps Screen";
    static constexpr double kRowHeight = 83;
    using LoadCompletion =
        std::function<void(bool success, std::optional<platform::services::ServiceError> error)>;

    static std::shared_ptr<VornikMoreAppsViewController> create() {
        return platform::ui::make<VornikMoreAppsViewController>();
    }
    std::string className() const override { return "VornikMoreAppsViewController"; }

    void loadAppsWithPath(const std::string& path, LoadCompletion completion);
    void loadAppsWithPath(const std::string& path, const std::string& defaultTitle,
                          LoadCompletion completion);
    void loadAllAppsWithArtistId(long artistId, LoadCompletion completion);
    void loadAppsWithArtistId(long artistId, LoadCompletion completion);
    void loadAppsWithAppIds(const std::vector<std::string>& appIds, LoadCompletion completion);
    void loadAppsWithBundleIds(const std::vector<std::string>& bundleIds, LoadCompletion completion);
    void loadAppsWithSearchTerm(const std::string& term, LoadCompletion completion);
    void loadRequestPath(const std::string& path, StoreAppsLookup::Completion completion);

    std::vector<StoreAppRecord> compatibleAppsArray() const;
    const std::vector<StoreAppRecord>& appsArray() const { return m_apps; }
    void setAppsArray(std::vector<StoreAppRecord> apps);
    bool shouldShowIncompatibleApps() const { return m_showIncompatible; }
    void setShouldShowIncompatibleApps(bool show);
    const std::vector<std::string>& blockedApps() const { return m_blocked; }
    void setBlockedApps(std::vector<std::string> blocked);
    const std::string& pageTitle() const { return m_pageTitle; }
    void setPageTitle(const std::string& title);
    void updateTitle();
    void presentAppObjectAtIndexPath(const platform::ui::IndexPath& indexPath);
    void Back();

    std::function<void(long appId)> didViewAppBlock;
    std::string affiliateToken;
    std::string campaignToken;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Label> header;
    std::shared_ptr<platform::ui::View> topView;
    bool isLoading = false;
    std::string defaultTitle;
    bool boolShouldShowStatusBar = false;

    // The product parameters for a row's app.
    platform::foundation::Dictionary productParameters(const StoreAppRecord& app) const;
    // The language sent to the lookup: the user's locale's language code, "" when none.
    static std::string currentLanguageCode();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    int tableViewNumberOfRowsInSection(platform::ui::TableView* tv, int section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView* tv, const platform::ui::IndexPath& ip) override;
    void tableViewWillDisplayCell(platform::ui::TableView* tv, platform::ui::TableViewCell* cell,
                                  const platform::ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView* tv,
                                          const platform::ui::IndexPath& ip) override;
    void productViewControllerDidFinish(platform::services::StoreProductSheet& sheet) override;

private:
    // The product sheet this screen presented (from its container when it sits in one).
    std::weak_ptr<platform::ui::ViewController> m_sheetScreen;
    std::vector<StoreAppRecord> m_apps;
    bool m_showIncompatible = false;
    std::vector<std::string> m_blocked;
    std::string m_pageTitle;
    StoreAppsLookup m_lookup;
};

} // namespace tintora
