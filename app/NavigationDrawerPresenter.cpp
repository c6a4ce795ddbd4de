/*
 * Connects the drawer to its actions. Setup builds the entries and embeds the drawer in the host's
 * view; a chosen entry then calls back into one of the button methods, which opens a screen over
 * the host. The host is held weakly and looked up again at each use, so the actions that need it
 * do nothing once it is gone.
 */
#include "app/NavigationDrawerPresenter.h"

#include "app/FeedbackMail.h"
#include "app/MakerAppList.h"
#include "app/ProductPages.h"
#include "app/Rateus.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;
namespace log = platform::foundation::log;

// Setup is a separate step after construction because configureDrawer calls shared_from_this,
// which fails until a shared_ptr owns the object.
std::shared_ptr<NavigationDrawerPresenter>
NavigationDrawerPresenter::initWithPresenter(const ViewControllerPtr& host) {
    auto presenter = std::make_shared<NavigationDrawerPresenter>();
    presenter->presenterViewController = host;
    presenter->configureDrawer();
    return presenter;
}

// Row heights grow in proportion to the screen's width from a base of 768 points on a pad and 320
// on a phone. A phone 400 points wide gets 1.25 times the phone constant.
double NavigationDrawerPresenter::rowHeight() {
    const double w = Screen::main().bounds().width();
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad
               ? kPadRowHeightPer768 * w / 768
               : kPhoneRowHeightPer320 * w / 320;
}

void NavigationDrawerPresenter::configureDrawer() {
    auto host = presenterViewController.lock();
    // Without a host no drawer is made, and drawerActive then does nothing.
    if (!host) return;
    std::weak_ptr<NavigationDrawerPresenter> weak = shared_from_this();
    // Makes one entry from its title, optional icon, font and the method to run. A null icon name
    // leaves the image empty, as the bottom links need.
    auto item = [&](const char* title, const char* icon, Font font,
                    void (NavigationDrawerPresenter::*action)()) {
        auto i = std::make_shared<NavigationDrawerItem>();
        i->title = title;
        i->titleFont = font;
        i->titleColor = titleColor();
        if (icon) i->image = NamedImages::imageNamed(icon, platform::foundation::Bundle::main());
        // The presenter keeps the drawer that receives these items, so a strong pointer to it in
        // an action would form a cycle and neither would be freed.
        i->action = [weak, action](NavigationDrawerItem&) {
            if (auto p = weak.lock()) ((*p).*action)();
        };
        return i;
    };
    const Font listFont = Font::named("Quicksand-Bold", 16), linkFont = Font::named("Quicksand-Regular", 14);
    std::vector<NavigationDrawerItemPtr> items = {
        item("More Apps", "more_apps", listFont, &NavigationDrawerPresenter::btnMoreAppsPressed),
        item("Rate Us", "rate", listFont, &NavigationDrawerPresenter::btnRateUsPressed),
        item("Contact Us", "contact", listFont, &NavigationDrawerPresenter::btnContactPressed)};
    std::vector<NavigationDrawerItemPtr> bottom = {
        item("Terms", nullptr, linkFont, &NavigationDrawerPresenter::btnTermsPressed),
        item("Privacy", nullptr, linkFont, &NavigationDrawerPresenter::btnPrivacyPressed)};
    drawerView = NavigationDrawerView::embedInView(host->view(), std::move(items), std::move(bottom),
                                                   rowHeight(), kTopInset);
}

void NavigationDrawerPresenter::drawerActive(bool active, bool animated) {
    if (drawerView) drawerView->drawerActive(active, animated);
}

void NavigationDrawerPresenter::btnMoreAppsPressed() {
    // The connection is checked before the list is opened, so an offline user gets a message and
    // not an app list that cannot load.
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    if (!connection.isInternetConnected()) {
        connection.showAlertMessage(vrnkit::VRNInternetConnection::kNoInternetMessage, 0);
        return;
    }
    // With a connection the list opens as the side menu opens it.
    if (auto host = presenterViewController.lock()) MakerAppList::present(*host);
}

void NavigationDrawerPresenter::btnRateUsPressed() {
    Rateus::sharedInstance().openRateUsPage();
}

void NavigationDrawerPresenter::btnContactPressed() {
    auto host = presenterViewController.lock();
    if (!host) return;
    auto attachment = FeedbackMail::deviceSpecificationJPEG(host->view().get());
    // Kept in a member so that the mail object outlives this call while its screen is up; the next
    // request replaces it.
    email =
        std::make_shared<vrnkit::EmailShare>(FeedbackMail::content(FeedbackMailCaller::Drawer, attachment));
    // With no mail component available the user gets a brief alert and nothing is presented.
    if (!email->isComponentEnabled()) {
        FeedbackMail::showBriefAlert(*host, FeedbackMail::kNoMailMessage, false);
        return;
    }
    email->presentOn(host.get(),
                     [](bool sent) { log::info(std::string("Mail Sent : ") + (sent ? "true" : "false")); });
}

void NavigationDrawerPresenter::btnTermsPressed() {
    openUrl(ProductPages::page(ProductPages::kTermsPath));
}

void NavigationDrawerPresenter::btnPrivacyPressed() {
    openUrl(ProductPages::page(ProductPages::kPrivacyPath));
}

// Shared by the terms and privacy links. Nothing is shown when the host is gone or no browser
// could be made for the address.
void NavigationDrawerPresenter::openUrl(const std::string& url) {
    auto host = presenterViewController.lock();
    auto browser = platform::services::BrowserViewController::create(url);
    if (!host || !browser) return;
    // Set before presenting, so that browserViewControllerDidFinish can close the page when the
    // user is done.
    browser->delegate = shared_from_this();
    host->presentViewController(browser, true);
}

void NavigationDrawerPresenter::browserViewControllerDidFinish(
    platform::services::BrowserViewController* controller) {
    // Dismisses only a browser that is still presented, so a finish report for one already closed
    // has no effect.
    if (controller && controller->presentingViewController()) controller->dismissViewController(true);
}

} // namespace tintora
