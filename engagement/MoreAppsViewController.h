#pragma once
// "More Apps": a table of the maker's apps from the store's lookup service with their
// ratings and a GET / OPEN button, shown inside a navigation controller with a "Close"
// button when presented. Offline with nothing to show, a no-connection view replaces the
// table. An app counts as installed when a record of the maker's apps (packaged or from the
// database) gives its URL scheme and that scheme can be opened.

#include "engagement/StoreAppRecord.h"
#include "engagement/StoreAppsLookup.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ContentSizeCategory.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tintora {

class MoreAppsViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::services::StoreProductSheetDelegate {
public:
    static constexpr const char* kStoryboardName = "MoreAppsStoryboard";
    static constexpr const char* kSceneIdentifier = "MoreAppsViewController";
    static constexpr double kRowHeight = 100;
    // Measured in the preferred subheadline font to grow the rows at the largest text sizes.
    static constexpr const char* kSampleSubtitle = "Edit photos in a few easy taps";
    // Screen width less this is the width the sample wraps to.
    static constexpr double kSampleInset = 105;
    using LoadCompletion =
        std::function<void(bool success, std::optional<platform::services::ServiceError> error)>;

    std::string className() const override { return "MoreAppsViewController"; }

    void loadAllAppsWithArtistId(long artistId, LoadCompletion completion);
    void loadAppsWithArtistId(long artistId, LoadCompletion completion);
    void loadAppsWithPath(const std::string& path, const std::string& defaultTitle,
                          LoadCompletion completion);
    void loadRequestPath(const std::string& path, StoreAppsLookup::Completion completion);
    void setIsPresentedModally(bool modally) { isPresentedModally = modally; }
    void setIsPresenterNavHidden(bool hidden) { isPresenterNavHidden = hidden; }

    void btnCrossPressed();
    void btngetpressed(int row);
    static platform::graphics::ImagePtr getImageForRating(double averageRating);
    bool isAppInstalled(long appId) const;
    // The URL scheme of a store identifier, from the maker's app records; "" when unknown.
    static std::string getUrlScheme(long appId);
    // The standard height, or at the two largest standard text sizes and every accessibility
    // size that height plus the sample subtitle's wrapped height in the preferred
    // subheadline font.
    static double rowHeightFor(platform::ui::ContentSizeCategory category, double screenWidth);
    void configureRowHeight();
    void presentAppObjectAtIndexPath(const platform::ui::IndexPath& indexPath);

    bool isPresentedModally = false;
    bool isPresenterNavHidden = false;
    std::shared_ptr<platform::ui::TableView> tableViewMoreApps;
    std::shared_ptr<platform::ui::View> viewNoInternet;
    std::shared_ptr<platform::ui::ActivityIndicatorView> loadingProgress;
    std::vector<StoreAppRecord> appsArray;
    std::function<void(long appId)> didViewAppBlock;
    std::string affiliateToken;
    std::string campaignToken;
    std::string pageTitle;
    std::string defaultTitle;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView* tv, int section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView* tv, const platform::ui::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView* tv,
                                          const platform::ui::IndexPath& ip) override;
    void tableViewWillDisplayCell(platform::ui::TableView* tv, platform::ui::TableViewCell* cell,
                                  const platform::ui::IndexPath& ip) override;
    // A pressed row shrinks to 95 % and grows back when let go, a quarter second each way.
    void tableViewDidHighlightRowAtIndexPath(platform::ui::TableView* tv,
                                             const platform::ui::IndexPath& ip) override;
    void tableViewDidUnhighlightRowAtIndexPath(platform::ui::TableView* tv,
                                               const platform::ui::IndexPath& ip) override;
    static constexpr double kPressedScale = 0.95;
    static constexpr double kPressDuration = 0.25;
    void productViewControllerDidFinish(platform::services::StoreProductSheet& sheet) override;

private:
    // The product sheet this screen presented (from its container when it sits in one).
    std::weak_ptr<platform::ui::ViewController> m_sheetScreen;
    // A packaged image by name, looked up once per screen: every row shows the same few.
    platform::graphics::ImagePtr packagedImage(const std::string& name);
    void updateStateViews();
    void restoreNavigationBar();
    StoreAppsLookup m_lookup;
    platform::foundation::ObserverToken m_contentSizeObserver;
    std::map<std::string, platform::graphics::ImagePtr> m_packagedImages;
};

} // namespace tintora
