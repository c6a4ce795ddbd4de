#pragma once
// The one router for URLs handed to the app. A link of the app's scheme (device/DeepLinkHosts.h)
// runs the action of its host (compared exactly, case included): the maker's app list, the store's
// reviews page, the feedback mail, the notification permission request, or one of the three
// promotion broadcasts. A file:// link is a photo to open in the selective-colour editor
// (PhotoFileRequest.h). Any other http(s) link opens in the browser sheet over the top-most
// screen; a link of any other scheme is logged and ignored.

#include "app/PromotionLinkNotice.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}
namespace platform::services {
class BrowserViewControllerDelegate;
}
namespace vrnkit {
class ContactUs;
class MoreApps;
} // namespace vrnkit

namespace tintora {

class VRNDeeplink {
public:
    static VRNDeeplink& sharedVRNDeeplink();

    void requestToOpenURL(const std::string& url, platform::ui::Window* window);

    // The top-most controller presented above `controller` (itself when it presents none);
    // a presented navigation controller counts by its visible controller.
    static platform::ui::ViewControllerPtr
    visibleViewController(const platform::ui::ViewControllerPtr& controller);
    // The query as key → decoded value ("+" is a blank; later keys win; an undecodable value
    // leaves its key out).
    static std::map<std::string, std::string> getQueryStringFrom(const std::string& url);
    // The same from the URL's query items, name → value.
    static std::map<std::string, std::string> getQuaryStringsFromUrl(const std::string& url);

    // ---- the actions
    void openMoreAppsScreen();
    void showContactUs();
    void requstingPermissionForPushNotification();
    void presentPromoArtworkForUrl(const std::string& url);
    void presentCDShopPromoSectionForUrl(const std::string& url);
    void presentPromoTintora();
    // Shows an http(s) page in the browser sheet over `rootViewController`; any other link
    // opens nothing.
    void openUrl(const std::string& url);
    std::optional<platform::foundation::Data> getContentAttachmentData();
    void openRateUsPage();

    platform::ui::ViewControllerPtr rootViewController;
    std::shared_ptr<vrnkit::ContactUs> contactus;
    std::shared_ptr<vrnkit::MoreApps> moreApps;

    const std::vector<std::string>& requestedURLs() const { return m_urls; }
    void reset();

private:
    VRNDeeplink();
    void setRootViewControllerForWindow();
    void postPromotion(const std::string& url, PromotionLinkKind kind);

    std::vector<std::string> m_urls;
    std::shared_ptr<platform::services::BrowserViewControllerDelegate> m_browserDelegate;
};

} // namespace tintora
