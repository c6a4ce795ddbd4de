/*
 * Fills an app entry from a record dictionary and opens that app. The main path is
 * openAppWithPlacement: it sends the click event, tries the installed app by its scheme, then
 * needs a store link and a connection before it presents the product sheet or opens the link. The
 * scheme and link getters return an empty string for values that fail their checks, and the
 * callers take that as "cannot be opened". The source of the visible screen is process-wide state
 * guarded by a mutex.
 */
#include "engagement/VRNAppInfo.h"

#include "device/DeepLinkHosts.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/screens/StoreProductSheetViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "vrnkit/VRNInternetConnection.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace tintora {

namespace svc = platform::services;
namespace ui = platform::ui;
namespace log = platform::foundation::log;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// Function-local statics are built on first use, so the mutex and the source below are ready even
// when called during another file's static initialisation.
std::mutex& visibleSourceMutex() {
    static std::mutex m;
    return m;
}
std::function<ui::ViewControllerPtr()>& visibleSource() {
    static std::function<ui::ViewControllerPtr()> source;
    return source;
}

std::string recordText(const Dictionary& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end()) return {};
    // Integers get their own path, so an identifier stored as the number 12345 becomes "12345" and
    // passes the digit check later.
    if (it->second.isInteger()) return std::to_string(it->second.toInt());
    return it->second.toString();
}

} // namespace

// The constructor is protected and std::make_shared cannot reach it, so this friend calls new
// itself.
struct VRNAppInfoFactory {
    static std::shared_ptr<VRNAppInfo> make() { return std::shared_ptr<VRNAppInfo>(new VRNAppInfo()); }
};

std::shared_ptr<VRNAppInfo> VRNAppInfo::initWithDict(const Dictionary& dict) {
    auto info = VRNAppInfoFactory::make();
    info->setInfoFrom(dict);
    return info;
}

// Overwrites each text field and the icon, so a second call with a smaller dictionary clears the
// values it lacks. The icon is looked up after its name is read, and an empty name gives a null
// image without a lookup.
void VRNAppInfo::setInfoFrom(const Dictionary& dict) {
    strIconName = recordText(dict, "strIconName");
    imgIcon = strIconName.empty()
                  ? nullptr
                  : ui::NamedImages::imageNamed(strIconName, platform::foundation::Bundle::main());
    strAppId = recordText(dict, "strAppId");
    strAppName = recordText(dict, "strAppName");
    strScheme = recordText(dict, "strScheme");
    strAppstoreUrl = recordText(dict, "strAppstoreUrl");
    strRating = recordText(dict, "strRating");
    strDesc = recordText(dict, "strDesc");
    strPT = recordText(dict, "strPT");
}

bool VRNAppInfo::isPlainAppScheme(const std::string& scheme) {
    // The cast to unsigned char matters: the cctype functions have undefined behaviour for
    // negative char values, which bytes outside ASCII can be.
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    std::string lower = scheme;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Compared with the lowered copy, so "HTTPS" is refused just as "https" is. An entry added
    // here has to be in lower case, or it will not match.
    static const std::set<std::string> refused{
        "http", "https", "file",  deeplinks::kScheme, "data", "javascript", "about", "ftp", "mailto",
        "tel",  "sms",   "prefs", "app-settings"};
    return !refused.count(lower);
}

// Accepts 1 to 20 digits. getAppStoreUrlWithPlacement puts the identifier into the link without
// encoding it, which relies on this check.
bool VRNAppInfo::isStoreIdentifier(const std::string& text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string VRNAppInfo::getAppScheme() const {
    return isPlainAppScheme(strScheme) ? strScheme + "://" : std::string();
}

bool VRNAppInfo::isAppInstalled() const {
    const std::string url = getAppScheme();
    return !url.empty() && ui::Application::shared().canOpenURL(url);
}

// Each space becomes "%20" and other characters are copied as they are: "Save Sheet" gives
// "TN%20Save%20Sheet", and an empty placement gives "TN%20".
std::string VRNAppInfo::getCampaignTokenForPlacement(const std::string& placement) {
    std::string token = "TN " + placement;
    std::string encoded;
    for (char c : token)
        encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    return encoded;
}

std::string VRNAppInfo::getAppStoreUrlWithPlacement(const std::string& placement) const {
    if (!isStoreIdentifier(strAppId)) return {};
    const std::string base = svc::BuildSettings::shared().string(svc::BuildSettings::kStoreWebBaseURL);
    const std::string url =
        base + "/app/apple-store/id" + strAppId +
        "?pt=" + platform::foundation::URL::percentEncode(strPT, platform::foundation::URL::Part::QueryItem) +
        "&ct=" + getCampaignTokenForPlacement(placement) + "&mt=8";
    log::debug("URL Campaign " + url);
    return url;
}

Dictionary VRNAppInfo::getProductParameterForPlacement(const std::string& placement) const {
    return Dictionary{
        {svc::StoreProductSheet::kItemIdentifier, Value(strAppId)},
        {svc::StoreProductSheet::kCampaignToken, Value(getCampaignTokenForPlacement(placement))},
        {svc::StoreProductSheet::kProviderToken, Value(strPT)}};
}

void VRNAppInfo::setEventForPlacement(const std::optional<std::string>& placement) const {
    // An absent placement or a record without a name sends no event; a placement that is present
    // but empty is still sent.
    if (!placement || strAppName.empty()) return;
    EventTracker::tagEvent(
        AnalyticsEvent::kCrossPromotionClicked,
        {{EventAttributeKey::kPlacement, Value(*placement)}, {EventAttributeKey::kApp, Value(strAppName)}});
}

void VRNAppInfo::setVisibleViewControllerSource(std::function<ui::ViewControllerPtr()> source) {
    std::lock_guard lock(visibleSourceMutex());
    visibleSource() = std::move(source);
}

ui::ViewControllerPtr VRNAppInfo::visibleViewController() {
    std::function<ui::ViewControllerPtr()> source;
    {
        // The source is copied under the lock and called after its release. Calling it while
        // locked would deadlock if it installed another source, since std::mutex is not recursive.
        std::lock_guard lock(visibleSourceMutex());
        source = visibleSource();
    }
    if (source) return source();
    auto* window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window the root is null, the cast gives null and null is returned. A navigation
    // controller without a visible screen is returned itself.
    if (auto* nav = dynamic_cast<ui::NavigationController*>(root.get()))
        if (auto top = nav->visibleViewController()) return top;
    return root;
}

void VRNAppInfo::openAppWithPlacement(const std::optional<std::string>& placement) {
    setEventForPlacement(placement);
    auto& app = ui::Application::shared();
    const std::string scheme = getAppScheme();
    // This comes before the connection check, so an installed app opens offline too.
    if (!scheme.empty() && app.canOpenURL(scheme)) {
        app.openURL(scheme);
        return;
    }
    // The link is built even when the sheet will be used: an empty link is how a bad store
    // identifier is caught, as getProductParameterForPlacement does not check it.
    const std::string link = getAppStoreUrlWithPlacement(placement.value_or(std::string()));
    if (link.empty()) {
        log::info("VRNAppInfo: the record has no store identifier to open");
        return;
    }
    if (!vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
        vrnkit::VRNInternetConnection::sharedInstance().showNoInternetAlert();
        return;
    }
    if (svc::StoreProductSheet::isAvailable()) {
        const Dictionary parameters = getProductParameterForPlacement(placement.value_or(std::string()));
        log::debug("VRNAppInfo: Product Parameter " + platform::foundation::describe(Value(parameters)) +
                   "\n\n" + link + "\n\n");
        auto sheet = svc::StoreProductSheet::create();
        // shared_from_this needs the entry to be owned by a shared_ptr already, which the
        // initWithDict functions ensure; otherwise it throws std::bad_weak_ptr.
        sheet->delegate = std::static_pointer_cast<svc::StoreProductSheetDelegate>(shared_from_this());
        sheet->loadProductWithParameters(parameters);
        auto visible = visibleViewController();
        // When the visible screen is already presenting another, the sheet goes on top of the
        // presented one. This looks one level up, not along a whole chain.
        auto host =
            visible && visible->presentedViewController() ? visible->presentedViewController() : visible;
        // Held weakly, so the entry does not keep the sheet's screen alive after it closes.
        m_sheetScreen = svc::StoreProductSheetViewController::presentSheet(sheet, host, true);
        return;
    }
    if (app.canOpenURL(link)) app.openURL(link);
}

void VRNAppInfo::productViewControllerDidFinish(svc::StoreProductSheet&) {
    // The screen may already be gone or dismissed by now. The lock and the presenting check make
    // the dismissal happen just when the screen is still up.
    if (auto screen = m_sheetScreen.lock())
        if (screen->presentingViewController()) screen->dismissViewController(true);
    m_sheetScreen.reset();
}

} // namespace tintora
