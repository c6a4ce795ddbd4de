#pragma once
// The content catalogue screen: the catalogue's sections as rows (promotion strips and item
// grids), a top bar with a title and a close button, and the loading / no-internet
// overlay. Getting an item queues its pack with the download centre (fonts, filters and
// collage layouts; artwork packs need no download) and the rows follow the download.
// A download that fails hides its progress, offers GET again and says "Download failed";
//
// The sticker chooser presents it over itself from its shop button; `shopClosed` runs
// when it is closed.

#include "content/SPShopInfo.h"
#include "content/StoreCollectionView.h"
#include "content/StoreCollectionViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/ShopInternetCheckerView.h"
#include "vrnkit/VRObject.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class TNContentDownloadableShopVC : public platform::ui::ViewController, public StoreCollectionViewDelegate {
public:
    static constexpr const char* kStoryboardName = "ShopMain";
    static constexpr const char* kSceneIdentifier = "TNContentDownloadableShopVC";
    static constexpr const char* kItemDownLoadStartedNotification = "kItemDownLoadStartedNotification";
    static constexpr const char* kItemDownLoadCompletedNotification = "kItemDownLoadCompletedNotification";
    static constexpr const char* kContentIDKey = "kContentID";
    // The opening request's keys.
    static constexpr const char* kClassNameKey = "className";
    static constexpr const char* kShouldShowInterstitialKey = "boolShouldShowIntersitialForSkip";
    static constexpr const char* kDownloadFailedText = "Download failed";
    // In the overlay, in the spinner's place, when the catalogue was read and refused.
    static constexpr const char* kShopUnavailableText =
        "The shop cannot be shown now. Please try again later.";
    static constexpr double kTopBarThreshold = 53;

    static void registerScenes();
    // A new screen from the storyboard registry.
    static std::shared_ptr<TNContentDownloadableShopVC> instantiate();
    std::string className() const override { return "TNContentDownloadableShopVC"; }
    ~TNContentDownloadableShopVC() override;

    vrnkit::VRObjectPtr info;
    bool shouldHighlightItem = false;
    bool boolShouldLoadMoreApps = false;
    std::shared_ptr<SPShopInfo> shop;
    std::function<void()> shopClosed;

    std::shared_ptr<platform::ui::View> viewTopBar;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Button> btnCross;
    std::shared_ptr<StoreCollectionView> storeCollectionView;
    std::shared_ptr<ShopInternetCheckerView> internetCheckerView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    void initialSetting();
    void fetchItemFromServer();
    void fetchShopData(bool reRead, bool shouldHighlight);
    void highlightItem();
    void downloadContentForItem(const vrnkit::VRObjectPtr& item);
    void downloadDone(const platform::foundation::Dictionary& userInfo);
    void btnCrossPressed(bool fromButton);
    void dissmissViewController() { btnCrossPressed(false); }
    void finalActionForShopClose();

    // StoreCollectionViewDelegate
    void showDetailForItem(const vrnkit::VRObjectPtr& item) override { getItem(item); }
    void getItem(const vrnkit::VRObjectPtr& item) override { downloadContentForItem(item); }
    bool answersShowTopBar() const override { return true; }
    void showTopBar(bool show) override;

private:
    void showDownloadFailed(const std::string& contentURL);
    platform::foundation::ObserverToken m_downloadDone, m_reachability, m_fetchCompleted;
};

} // namespace tintora
