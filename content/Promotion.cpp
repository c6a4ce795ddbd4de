/*
 * Turns one promotion record into a card that decides whether it may be shown, gives its colours,
 * fetches its picture and acts on a tap. The show rule sits in one private overload, fed either
 * from a card's fields or from a record no card was built for. A tap enters at performAction,
 * which chooses by action type between the system route and openUrl; both ask isOpenableLink
 * before they open a link. Pictures come through the container's image manager, and resizing runs
 * on a background queue before the result returns to the main one.
 */
#include "content/Promotion.h"

#include "content/PromotionContainer.h"
#include "device/DeepLinkHosts.h"
#include "device/LaunchCounts.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tintora {

using platform::foundation::URL;
using platform::graphics::Color;

namespace {

std::string lowerCaseOf(std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

const Promotion::PropertyTable& Promotion::propertyTable() const {
    // Built once and shared by all cards. shouldAddPromotionRecord reads three of these keys by
    // name, so a key renamed here must be renamed there too.
    static const PropertyTable t = {bind("title", &Promotion::title),
                                    bind("subtitle", &Promotion::subtitle),
                                    bind("actionTitle", &Promotion::actionTitle),
                                    bind("actionLink", &Promotion::actionLink),
                                    bind("actionType", &Promotion::actionType),
                                    bind("bgContentLink", &Promotion::bgContentLink),
                                    bind("appStoreLink", &Promotion::appStoreLink),
                                    bind("promotion_from_launch_no", &Promotion::promotion_from_launch_no),
                                    bind("titleColor", &Promotion::titleColor),
                                    bind("actionBgColor", &Promotion::actionBgColor),
                                    bind("actionTitleColor", &Promotion::actionTitleColor)};
    return t;
}

std::shared_ptr<AsynchImage> Promotion::imageLoader() {
    // The loader gets the link as it stands at the first call; a later change of bgContentLink
    // does not make a new one.
    if (!m_imageLoader) m_imageLoader = VRObject::initWithInfo<AsynchImage>({{"imageLink", bgContentLink}});
    return m_imageLoader;
}

Color Promotion::colorFromHexString(const std::string& hex, double alpha) {
    std::string digits = hex.empty() ? std::string("FFFFFF") : hex;
    if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
    // Parsing stops at the first character that is not hexadecimal, and text with no digits gives
    // 0, which is black. "#FF8000" becomes 0xFF8000: red 255/255 = 1, green 128/255, about 0.5,
    // and blue 0.
    const unsigned long v = std::strtoul(digits.c_str(), nullptr, 16);
    return Color(double((v >> 16) & 255) / 255.0, double((v >> 8) & 255) / 255.0, double(v & 255) / 255.0,
                 alpha);
}

Color Promotion::getTitleColor() const {
    return colorFromHexString(titleColor, 1);
}
Color Promotion::getSubtitleColor() const {
    return colorFromHexString(titleColor, 0.7);
}
Color Promotion::getActionButtonBGColor() const {
    return colorFromHexString(actionBgColor, 1);
}
Color Promotion::getActionTitleColor() const {
    return colorFromHexString(actionTitleColor, 1);
}

bool Promotion::isOpenableLink(const std::string& link) {
    auto url = URL::parse(link);
    // A host is required for both kinds of link, so text that does not parse or names no host is
    // refused before the scheme is looked at.
    if (!url || url->host().empty()) return false;
    // The scheme is compared in lower case, so "HTTPS" passes as well.
    if (lowerCaseOf(url->scheme()) == "https") return true;
    // An app link only when the app's deep-link handling acts on it as written.
    return deeplinks::isHandledAppLink(link);
}

bool Promotion::shouldAddPromotion() const {
    return shouldAddPromotion(actionType, actionLink, promotion_from_launch_no);
}

bool Promotion::shouldAddPromotionRecord(const platform::services::DataSnapshot& record) {
    // The three fields as the card's properties would hold them.
    auto field = [&record](const char* key) { return record.childSnapshot(key).value(); };
    // The values go through typed conversions into the same overload a built card uses, which lets
    // a caller filter records without constructing a card for each.
    return shouldAddPromotion(vrnkit::ValueTraits<long long>::from(field("actionType")),
                              vrnkit::ValueTraits<std::string>::from(field("actionLink")),
                              vrnkit::ValueTraits<long long>::from(field("promotion_from_launch_no")));
}

bool Promotion::shouldAddPromotion(long long type, const std::string& link, long long fromLaunch) {
    auto& app = platform::ui::Application::shared();
    // The type can only rule a card out here; a case that breaks still has to pass the launch
    // check below.
    switch (type) {
    case PromotionActionTypeApp:
        // Asking is harmless: it tells whether the promoted app is installed.
        if (app.canOpenURL(link)) return false;
        break;
    case PromotionActionTypeNeverShown:
    case PromotionActionTypeHidden:
        return false;
    case PromotionActionTypeInApp:
        if (!isOpenableLink(link)) return false;
        break;
    default:
        // Other numbers, including the default 0, depend on the launch count alone.
        break;
    }
    // The bound is inclusive: with fromLaunch 3, a total of 2 hides the card and a total of 3
    // shows it.
    return launchcounts::totalApplicationLaunched() >= fromLaunch;
}

void Promotion::openWithSystem(const std::string& url) {
    // The check comes before both ways of opening, so neither is reached with a refused link. An
    // empty link is dropped without a log line.
    if (!isOpenableLink(url)) {
        if (!url.empty())
            platform::foundation::log::info("Promotion: a link the app does not open was ignored");
        return;
    }
    auto& app = platform::ui::Application::shared();
    // The system hands the app's own links back to the app.
    if (deeplinks::hostOfAppLink(url))
        app.deliverOpenURL(url);
    else if (app.canOpenURL(url))
        app.openURL(url);
}

void Promotion::performAction() {
    // For this type actionLink serves only as the installed test in the show rule; the tap opens
    // appStoreLink instead.
    if (actionType == PromotionActionTypeApp) {
        // Sent before the link is examined, so the tap is counted even when the store link is
        // empty or refused.
        setEventForPromotion();
        if (!appStoreLink.empty()) openWithSystem(appStoreLink);
        return;
    }
    if (actionType == PromotionActionTypeInApp && !actionLink.empty()) {
        openUrl(actionLink);
        return;
    }
    // Reached by the remaining types, and by an in-app card without a link, for which nothing
    // happens.
    if (!actionLink.empty()) openWithSystem(actionLink);
}

void Promotion::openUrl(const std::string& link) {
    if (!isOpenableLink(link)) {
        platform::foundation::log::info("Promotion: a link the app does not open was ignored");
        return;
    }
    // The app's own links must leave here, since the code below would try to load them as a page
    // in the browser.
    if (deeplinks::hostOfAppLink(link)) {
        platform::ui::Application::shared().deliverOpenURL(link);
        return;
    }
    // The delegate and its window may each be null; either way root ends up null and the page is
    // dropped with a log line.
    auto appDelegate = platform::ui::Application::shared().delegate();
    auto root = appDelegate && appDelegate->window ? appDelegate->window->rootViewController() : nullptr;
    auto browser = platform::services::BrowserViewController::create(link);
    if (!root || !browser) {
        platform::foundation::log::info("Promotion: no screen to show the page on");
        return;
    }
    // shared_from_this needs this card to be owned by a shared_ptr already; on one built on the
    // stack it throws std::bad_weak_ptr.
    browser->delegate = std::static_pointer_cast<Promotion>(shared_from_this());
    root->presentViewController(browser, true);
}

void Promotion::browserViewControllerDidFinish(platform::services::BrowserViewController* controller) {
    // A null controller, or one that nobody is presenting, is left alone.
    if (controller && controller->presentingViewController()) controller->dismissViewController(true);
}

void Promotion::setEventForPromotion() const {
    using platform::foundation::Value;
    platform::foundation::Dictionary attributes{
        {EventAttributeKey::kPlacement, Value(EventAttributeValue::kFeaturedBanner)},
        {EventAttributeKey::kPromotionLaunchNumber, Value(std::to_string(launchcounts::launchNumber()))},
        {EventAttributeKey::kInstalled, Value(EventAttributeValue::kNo)}};
    // A card without a title sends no app attribute rather than an empty one.
    if (!title.empty()) attributes[EventAttributeKey::kApp] = Value(title);
    platform::foundation::log::debug("EVENT  " + platform::foundation::Json::serialize(attributes));
    EventTracker::tagEvent(AnalyticsEvent::kCrossPromotionClicked, attributes);
}

void Promotion::asynchFetch(std::function<void(platform::graphics::ImagePtr)> completion) {
    // The callback captures the completion and not the card, so the card may be released while the
    // picture is loading.
    PromotionContainer::shared().imageFetchManager().loadImageWithURL(
        bgContentLink, platform::net::WebImageRetryFailed | platform::net::WebImageHighPriority,
        [completion](const platform::graphics::ImagePtr& image, const std::string&, const std::string&) {
            if (completion) completion(image);
        });
}

void Promotion::asynchFetchImageWithSize(platform::graphics::Size size,
                                         std::function<void(platform::graphics::ImagePtr)> completion) {
    asynchFetch([size, completion](platform::graphics::ImagePtr image) {
        // A failed load is reported straight away, with no trip through the background queue.
        if (!image) {
            if (completion) completion(nullptr);
            return;
        }
        // Three steps follow one another: fetch, resize in the background, then a hop back so that
        // the completion can touch the interface.
        platform::foundation::dispatch::global(platform::foundation::dispatch::Priority::Background)
            .async([image, size, completion] {
                auto resized = ImageEffects::vrn_resizeImageWithSize(image, size);
                platform::foundation::dispatch::main().async([resized, completion] {
                    if (completion) completion(resized);
                });
            });
    });
}

} // namespace tintora
