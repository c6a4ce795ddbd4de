/*
 * Takes each URL handed to the app, records it, logs it redacted and sends it down one of three
 * paths. File links are left for the home screen, links with an app host run the matching action,
 * and the rest go to the browser sheet. The sheet is presented on the screen stored in
 * rootViewController, which has to be captured before openUrl runs. The mail and app-list
 * components are kept as members, so each stays alive after the call that presented it.
 */
#include "app/VRNDeeplink.h"

#include "app/FeedbackMail.h"
#include "app/PhotoFileRequest.h"
#include "app/PromotionLinkNotice.h"
#include "app/Rateus.h"
#include "device/DeepLinkHosts.h"
#include "engagement/VornikMoreAppsViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/screens/BrowserViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "routing/AppStoryboard.h"
#include "vrnkit/ContactUs.h"
#include "vrnkit/MoreApps.h"

namespace tintora {

using namespace platform::ui;
using platform::foundation::URL;
using platform::services::BrowserViewController;
namespace log = platform::foundation::log;

namespace {

// Closing the browser sheet dismisses it from whatever presented it.
class DeeplinkBrowserDelegate : public platform::services::BrowserViewControllerDelegate {
public:
    void browserViewControllerDidFinish(BrowserViewController* controller) override {
        // A sheet that has already been dismissed has no presenter and is left alone.
        if (controller && controller->presentingViewController()) controller->dismissViewController(true);
    }
};

} // namespace

// One delegate without state serves every sheet that openUrl presents, so it can be shared for the
// router's whole life.
VRNDeeplink::VRNDeeplink() : m_browserDelegate(std::make_shared<DeeplinkBrowserDelegate>()) {}

VRNDeeplink& VRNDeeplink::sharedVRNDeeplink() {
    static VRNDeeplink instance;
    return instance;
}

// The browser delegate is kept, since it is made only in the constructor and openUrl still needs
// it after a reset.
void VRNDeeplink::reset() {
    m_urls.clear();
    rootViewController.reset();
    contactus.reset();
    moreApps.reset();
}

void VRNDeeplink::requestToOpenURL(const std::string& url, Window*) {
    // Recorded before any check, so requestedURLs() also lists links that are ignored further
    // down. The list grows until reset().
    m_urls.push_back(url);
    // Only the redacted form reaches the log: the rest of a link may carry user data.
    log::info("Deep link requested: " + URL::redactedForLog(url));
    // A photo file (from the desktop's file manager or the command line) waits for the home
    // screen, which opens it in the selective-colour editor (no screen is kept for it here).
    if (url.rfind("file:", 0) == 0) {
        if (!PhotoFileRequest::fileURL(url))
            log::warning("Deep link: a file link without an absolute path was ignored");
        // Returning here leaves rootViewController as the previous link set it.
        return;
    }
    // Captured afresh for each link, because openUrl presents on it and the top-most screen may
    // have changed since the last one.
    setRootViewControllerForWindow();
    // No host means this is not an app link, and it is tried as a web page. An app link whose host
    // equals none of the names below does nothing and never reaches the browser.
    auto host = deeplinks::hostOfAppLink(url);
    if (!host) {
        openUrl(url);
        return;
    }
    // Each host stands alone; a link has one host, so at most one action runs.
    if (*host == deeplinks::kMoreApps) openMoreAppsScreen();
    if (*host == deeplinks::kRate) Rateus::sharedInstance().openRateUsPage();
    if (*host == deeplinks::kContactUs) showContactUs();
    if (*host == deeplinks::kNotification) requstingPermissionForPushNotification();
    if (*host == deeplinks::kPromoArtwork) presentPromoArtworkForUrl(url);
    if (*host == deeplinks::kPromoCDShop) presentCDShopPromoSectionForUrl(url);
    if (*host == deeplinks::kPromoTintora) presentPromoTintora();
}

void VRNDeeplink::setRootViewControllerForWindow() {
    auto* window = Application::shared().keyWindow();
    // Without a key window this becomes null, and openUrl then logs a warning instead of
    // presenting.
    rootViewController = window ? visibleViewController(window->rootViewController()) : nullptr;
}

// Climbs one presentation per call until a controller presents nothing. For example, if A presents
// a navigation controller showing B, and B presents nothing, the result is B. Only presented
// navigation controllers are unwrapped: one passed in that presents nothing is returned itself.
ViewControllerPtr VRNDeeplink::visibleViewController(const ViewControllerPtr& controller) {
    if (!controller) return nullptr;
    auto presented = controller->presentedViewController();
    if (!presented) {
        log::debug("Window rootViewController");
        return controller;
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(presented)) {
        log::debug("Window navigationController");
        return visibleViewController(nav->visibleViewController());
    }
    log::debug("Window presentedViewController");
    return visibleViewController(presented);
}

// For "?a=1+2&b=x=y&c#f" the query text is "a=1+2&b=x=y&c". It gives a → "1 2" and b → "x", while
// c is skipped because it has no equals sign. Keys are taken as written, without decoding.
std::map<std::string, std::string> VRNDeeplink::getQueryStringFrom(const std::string& url) {
    // Read from the text itself: one badly escaped value must not lose the other keys.
    std::map<std::string, std::string> out;
    auto mark = url.find('?');
    if (mark == std::string::npos) return out;
    auto end = url.find('#', mark);
    const std::string query =
        url.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
    std::size_t pos = 0;
    // The last part sets pos to size + 1, which ends the loop. An empty query still makes one
    // pass, whose empty part is skipped for lack of an equals sign.
    while (pos <= query.size()) {
        auto amp = query.find('&', pos);
        const std::string part = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        pos = amp == std::string::npos ? query.size() + 1 : amp + 1;
        auto eq = part.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = part.substr(0, eq);
        // The value ends at a second equals sign, if there is one.
        auto next = part.find('=', eq + 1);
        std::string value =
            part.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        // Plus signs must become blanks before percent-decoding. Done afterwards, an escaped plus
        // would be lost too: "1%2B2+3" has to give "1+2 3".
        for (auto& c : value)
            if (c == '+') c = ' ';
        // The last occurrence of a key decides, even when it is undecodable: erasing the key also
        // drops a good value stored by an earlier occurrence.
        if (auto decoded = URL::percentDecode(value))
            out[key] = *decoded;
        else
            out.erase(key);
    }
    return out;
}

// Unlike getQueryStringFrom, this keeps an item without a value, as an empty string. A URL that
// does not parse, or has no query items, gives an empty map.
std::map<std::string, std::string> VRNDeeplink::getQuaryStringsFromUrl(const std::string& url) {
    std::map<std::string, std::string> out;
    auto components = platform::foundation::URLComponents::parse(url);
    if (components && components->queryItems)
        for (const auto& item : *components->queryItems)
            out[item.name] = item.value.value_or("");
    return out;
}

void VRNDeeplink::openMoreAppsScreen() {
    moreApps =
        std::make_shared<vrnkit::MoreApps>("MoreApps", [] { return VornikMoreAppsViewController::create(); });
    // The lookup lists the maker's apps: it is filled with the maker's (artist) identifier.
    moreApps->setArtistID("lookup?id=" + std::to_string(platform::services::BuildSettings::shared().integer(
                                             platform::services::BuildSettings::kArtistIdentifier)));
    // The component sees only a general screen, so the cast recovers the list that the factory
    // above creates. Any other screen is answered at once with a failure, so the caller still gets
    // its completion.
    moreApps->setLoadAppsWithPathAndCompletionBlock([](ViewController& screen, const std::string& path,
                                                       std::function<void(bool, const std::string&)> done) {
        auto* list = dynamic_cast<VornikMoreAppsViewController*>(&screen);
        if (!list) return done(false, "not the app list");
        // The completion is captured by value because the lookup may answer after this block has
        // returned. Success needs both a true flag and no error; a false flag without an error
        // reports failure with an empty message.
        list->loadAppsWithPath(path, [done](bool ok, std::optional<platform::services::ServiceError> error) {
            done(ok && !error, error ? "the lookup failed" : "");
        });
    });
    if (!moreApps->isComponentEnabled()) return;
    // Presented on the storyboard's visible controller, not on rootViewController, so this action
    // also works when called without a link.
    if (auto top = AppStoryboard::visibleViewController()) moreApps->presentOn(top.get());
}

void VRNDeeplink::showContactUs() {
    // The attachment is produced while the content is being built, so it is ready before the
    // composer is put on screen.
    contactus = std::make_shared<vrnkit::ContactUs>(
        FeedbackMail::content(FeedbackMailCaller::DeepLink, getContentAttachmentData()));
    // The link only opens the composer: nothing leaves before the user's Send.
    if (!contactus->isComponentEnabled()) return;
    if (auto top = AppStoryboard::visibleViewController()) contactus->presentOn(top.get());
}

std::optional<platform::foundation::Data> VRNDeeplink::getContentAttachmentData() {
    auto* window = Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // The view comes from the window's root controller, not from the top-most screen. Without a
    // window or root controller, a null view is passed on.
    return FeedbackMail::deviceSpecificationJPEG(root ? root->view().get() : nullptr);
}

void VRNDeeplink::requstingPermissionForPushNotification() {
    auto& app = Application::shared();
    // The mask combines three flags: 1 + 2 + 4 = 7.
    app.registerUserNotificationSettings(7); // badge, sound and alert
    app.registerForRemoteNotifications();
}

// Shared by the artwork and catalogue links, which differ only in the kind and in the query key it
// selects. Only the key's presence is checked, so an empty decoded value is still posted.
void VRNDeeplink::postPromotion(const std::string& url, PromotionLinkKind kind) {
    PromotionLinkNotice notice;
    notice.kind = kind;
    auto query = getQueryStringFrom(url);
    auto it = query.find(PromotionLinkNotice::queryKey(notice.kind));
    // Receivers need the value: a link without it, or with one that does not decode, posts nothing.
    if (it == query.end()) {
        log::warning("Deep link: a promotion link without its " +
                     std::string(PromotionLinkNotice::queryKey(notice.kind)) + " was ignored");
        return;
    }
    notice.value = it->second;
    PromotionLinkNotice::post(notice);
}

void VRNDeeplink::presentPromoArtworkForUrl(const std::string& url) {
    postPromotion(url, PromotionLinkKind::Artwork);
}

void VRNDeeplink::presentCDShopPromoSectionForUrl(const std::string& url) {
    postPromotion(url, PromotionLinkKind::CatalogueSection);
}

void VRNDeeplink::presentPromoTintora() {
    // This kind carries no value, so the URL is not needed and nothing can be missing from it.
    PromotionLinkNotice::post({PromotionLinkKind::Tintora, {}});
}

void VRNDeeplink::openUrl(const std::string& url) {
    // A null result marks a link that cannot be shown as a web page. It is tested before the
    // screen, so such a link logs this warning even when there is no screen either.
    auto browser = BrowserViewController::create(url);
    if (!browser) {
        log::warning("Deep link: a link of another kind than a web page was ignored: " +
                     URL::redactedForLog(url));
        return;
    }
    if (!rootViewController) {
        log::warning("Deep link: no screen to show the page on");
        return;
    }
    // Set before presenting, so that the sheet can already be closed through the delegate when it
    // appears.
    browser->delegate = m_browserDelegate;
    rootViewController->presentViewController(browser, true);
}

// Runs the same action as the rate host in requestToOpenURL, for callers that have no link.
void VRNDeeplink::openRateUsPage() {
    Rateus::sharedInstance().openRateUsPage();
}

} // namespace tintora
