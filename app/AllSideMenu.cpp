/*
 * Builds a full-screen menu in code and answers its taps. loadView creates the views and ties each
 * button to a member function, viewDidLoad fills the app tiles and styles the close button, and
 * viewWillLayoutSubviews places the content from the current bounds. A tap leads to a browser
 * screen, another app, the app list, the reviews page, a mail or the menu's own closing. The view
 * pointers are null until loadView has run, so the other steps depend on it.
 */
#include "app/AllSideMenu.h"

#include "app/FeedbackMail.h"
#include "app/MakerAppList.h"
#include "app/ProductPages.h"
#include "app/Rateus.h"
#include "engagement/EventTracker.h"
#include "engagement/VRNMoreAppsDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "ui/VRNColor.h"
#include "ui/ViewEffects.h"
#include "vrnkit/VRNInternetConnection.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;
namespace log = platform::foundation::log;

namespace {
constexpr double kMenuColumnMax = 400;
constexpr double kMenuGap = 12;
constexpr double kWideButtonHeight = 76;
constexpr double kTallButtonHeight = 104;
constexpr double kLinkButtonHeight = 40;
constexpr double kCrossSide = 44;

// The close button's shadow, shared by every shadowed button of the menu.
void addMenuShadow(View& v) {
    v.setClipsToBounds(false);
    v.shadow.color = Color::black();
    v.shadow.offset = {0, 3};
    v.shadow.radius = 3;
    v.shadow.opacity = 0.07;
}
} // namespace

// Builds the tree from back to front: the blur first, then the tinted parent that holds the title,
// buttons and tiles. Their places are left to viewWillLayoutSubviews.
void AllSideMenu::loadView() {
    auto root = View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->accessibilityIdentifier = "AllSideMenu";
    visualEffectView = VisualEffectView::create(BlurEffectStyle::ExtraLight, root->bounds());
    visualEffectView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->addSubview(visualEffectView);
    viewParent = View::create();
    viewParent->setBackgroundColor(Color::fromBytes(0xF4, 0xF2, 0xEF, 0xE6));
    viewParent->accessibilityIdentifier = "viewParent";
    root->addSubview(viewParent);

    lblTitle = Label::create("Create, learn and share");
    lblTitle->setFont(Font::boldSystemFont(20));
    lblTitle->setTextColor(VRNColor::colorWithHexaValue("383838", 1));
    lblTitle->setTextAlignment(TextAlignment::Center);
    viewParent->addSubview(lblTitle);

    // The buttons belong to this controller and keep their handlers, so a handler with a strong
    // pointer back would form a cycle and neither would be freed. Each tap locks the weak pointer
    // instead and does nothing once the menu is gone.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Shared set-up for the buttons: the action name doubles as the accessibility identifier, and
    // the member pointer selects the method that a tap calls.
    auto wire = [&](const std::shared_ptr<Button>& b, const char* action, void (AllSideMenu::*method)()) {
        b->accessibilityIdentifier = action;
        b->setBackgroundColor(Color::white());
        b->addTarget(
            [weakSelf, method](Control&) {
                if (auto s = std::static_pointer_cast<AllSideMenu>(weakSelf.lock())) ((*s).*method)();
            },
            ControlEventTouchUpInside);
        viewParent->addSubview(b);
    };
    btnInstagram = make<AllButtonInstagram>();
    wire(btnInstagram, "btnInstagramPressed", &AllSideMenu::btnInstagramPressed);
    btnTutorial = make<AllButtonTutorial>();
    wire(btnTutorial, "btnTutorialPressed", &AllSideMenu::btnTutorialPressed);
    btnAllApps = make<AllButtonApps>();
    wire(btnAllApps, "btnAllAppsPressed", &AllSideMenu::btnAllAppsPressed);
    btnReview = make<AllButtonReview>();
    wire(btnReview, "btnReviewPressed", &AllSideMenu::btnReviewPressed);
    btnContact = make<AllButtonContact>();
    wire(btnContact, "btnContactPressed", &AllSideMenu::btnContactPressed);
    auto link = [&](const char* title, const char* action, void (AllSideMenu::*method)()) {
        auto b = make<AllCustomButtonWithShadow>();
        b->setTitle(title);
        b->setFont(Font::boldSystemFont(12));
        b->setTitleColor(VRNColor::colorWithHexaValue("383838", 1));
        wire(b, action, method);
        return b;
    };
    btnFAQ = link("FAQ", "btnFAQPressed", &AllSideMenu::btnFAQPressed);
    btnPrivacy = link("Privacy", "btnPrivacyPressed", &AllSideMenu::btnPrivacyPressed);
    btnTerms = link("Terms", "btnTermsPressed", &AllSideMenu::btnTermsPressed);
    viewVrnAppQF = make<VRNAppView>();
    viewVrnAppQF->accessibilityIdentifier = "viewVrnAppQF";
    viewParent->addSubview(viewVrnAppQF);
    viewVrnAppZK = make<VRNAppView>();
    viewVrnAppZK->accessibilityIdentifier = "viewVrnAppZK";
    viewParent->addSubview(viewVrnAppZK);
    btnCross = make<AllCustomButton>(Rect(0, 0, kCrossSide, kCrossSide));
    btnCross->setImage(NamedImages::imageNamed("ALL_cross", platform::foundation::Bundle::main()));
    wire(btnCross, "btnCrossPressed", &AllSideMenu::btnCrossPressed);
    // wire has just painted the button white, so the background must be cleared after that call,
    // or the cross would sit on a white square.
    btnCross->setBackgroundColor(Color::clear());
    setView(root);
}

void AllSideMenu::viewDidLoad() {
    ViewController::viewDidLoad();
    makeCloseButtonSquare(false);
    addMenuShadow(*btnCross);
    setVRNAppButtons();
}

void AllSideMenu::setVRNAppButtons() {
    using platform::services::BuildSettings;
    // Finds the app record for the identifier stored under the setting, then shows its icon. The
    // image name is the record's icon name plus "_menu", so "abc" loads "abc_menu".
    auto fill = [](VRNAppView& tile, const char* setting) {
        auto info =
            VRNMoreAppsDataManager::sharedInstance().getAppInfoOfId(BuildSettings::shared().string(setting));
        tile.setAppInfo(info);
        // The tile is handed a null record too, but there is no icon name to read from one, so the
        // image step is left out.
        if (!info) return;
        tile.adjustViewsWithImage(
            NamedImages::imageNamed(info->strIconName + "_menu", platform::foundation::Bundle::main()));
    };
    fill(*viewVrnAppQF, BuildSettings::kMenuAppIdentifierQF);
    fill(*viewVrnAppZK, BuildSettings::kMenuAppIdentifierZK);
}

void AllSideMenu::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    makeCloseButtonSquare(true);
}

void AllSideMenu::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto f = viewParent->frame();
    log::debug("Parent {{" + std::to_string(f.x()) + ", " + std::to_string(f.y()) + "}, {" +
               std::to_string(f.width()) + ", " + std::to_string(f.height()) + "}}");
}

// Makes the close button a square of its width, or of its longer edge when largerSide is set: 44
// by 50 becomes 44 by 44 or 50 by 50. The 44 by 44 frame from loadView is unchanged by either.
// viewWillLayoutSubviews reads the width back, so the side chosen here survives later layouts.
void AllSideMenu::makeCloseButtonSquare(bool largerSide) {
    const auto f = btnCross->frame();
    const double side = largerSide ? std::max(f.width(), f.height()) : f.width();
    ViewEffects::setSize(*btnCross, Size{side, side});
}

// Works downwards with y as the running top edge. With no top inset the title sits at 24, the
// Instagram button at 68, the row of three at 156, the contact button at 272, the tiles at 360,
// the links at 448 and the close button at 516. Changing one height or gap shifts everything below
// it.
void AllSideMenu::viewWillLayoutSubviews() {
    auto root = viewIfLoaded();
    if (!root || !viewParent) return;
    const auto b = root->bounds();
    viewParent->setFrame(b);
    // At a width of 390 the column is 350 with 20 on either side; at 768 it is capped at 400 and x
    // becomes 184.
    const double w = std::min(b.width() - 40, kMenuColumnMax);
    const double x = (b.width() - w) / 2;
    double y = safeAreaInsets().top + 24;
    lblTitle->setFrame(Rect(x, y, w, 30));
    y += 44;
    btnInstagram->setFrame(Rect(x, y, w, kWideButtonHeight));
    y += kWideButtonHeight + kMenuGap;
    const double third = (w - 2 * kMenuGap) / 3;
    btnTutorial->setFrame(Rect(x, y, third, kTallButtonHeight));
    btnAllApps->setFrame(Rect(x + third + kMenuGap, y, third, kTallButtonHeight));
    btnReview->setFrame(Rect(x + 2 * (third + kMenuGap), y, third, kTallButtonHeight));
    y += kTallButtonHeight + kMenuGap;
    btnContact->setFrame(Rect(x, y, w, kWideButtonHeight));
    y += kWideButtonHeight + kMenuGap;
    const double half = (w - kMenuGap) / 2;
    viewVrnAppQF->setFrame(Rect(x, y, half, kWideButtonHeight));
    viewVrnAppZK->setFrame(Rect(x + half + kMenuGap, y, half, kWideButtonHeight));
    y += kWideButtonHeight + kMenuGap;
    btnFAQ->setFrame(Rect(x, y, third, kLinkButtonHeight));
    btnPrivacy->setFrame(Rect(x + third + kMenuGap, y, third, kLinkButtonHeight));
    btnTerms->setFrame(Rect(x + 2 * (third + kMenuGap), y, third, kLinkButtonHeight));
    y += kLinkButtonHeight + 28;
    // The close button keeps the side it was made square at; only its place follows the layout.
    const double side = btnCross->frame().width() > 0 ? btnCross->frame().width() : kCrossSide;
    btnCross->setFrame(Rect(b.width() / 2 - side / 2, y, side, side));
}

// The order decides when each view's spring starts: of the 11 entries the close button has index
// 10 and starts 0.2 s late. The title is not listed, so it only fades. Entries are null before
// loadView, and the animator skips those.
std::vector<ViewPtr> AllSideMenu::animatedViews() const {
    return {btnInstagram, btnTutorial, btnAllApps,   btnReview,    btnFAQ,  btnContact,
            btnTerms,     btnPrivacy,  viewVrnAppQF, viewVrnAppZK, btnCross};
}

void AllSideMenu::btnInstagramPressed() {
    const auto link = ProductPages::socialProfileURL();
    auto& app = Application::shared();
    if (app.canOpenURL(link))
        app.openURL(link);
    else
        showAlertForShareOption(kInstagramMissing, false);
}

void AllSideMenu::btnTutorialPressed() {
    EventTracker::tagEvent("TUTORIAL_CLICKED");
    openUrl(ProductPages::page(ProductPages::kTutorialPath));
}

void AllSideMenu::btnAllAppsPressed() {
    MakerAppList::present(*this);
}

void AllSideMenu::btnReviewPressed() {
    Rateus::sharedInstance().openRateUsPage();
}

void AllSideMenu::btnFAQPressed() {
    openUrl(ProductPages::page(ProductPages::kSupportPath));
}

void AllSideMenu::btnPrivacyPressed() {
    openUrl(ProductPages::page(ProductPages::kPrivacyPath));
}

void AllSideMenu::btnTermsPressed() {
    openUrl(ProductPages::page(ProductPages::kTermsPath));
}

void AllSideMenu::btnContactPressed() {
    contactUS();
}

// A presented menu, as AllSideMenuPresenter opens it, is dismissed; one on a navigation stack is
// popped instead. With neither, the tap does nothing.
void AllSideMenu::btnCrossPressed() {
    if (presentingViewController()) {
        dismissViewController(true);
        return;
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void AllSideMenu::contactUS() {
    auto attachment = FeedbackMail::deviceSpecificationJPEG(view().get());
    // Held in a member, so the mail object outlives this call; the next contact tap replaces it.
    email =
        std::make_shared<vrnkit::EmailShare>(FeedbackMail::content(FeedbackMailCaller::SideMenu, attachment));
    if (!email->isComponentEnabled()) {
        FeedbackMail::showSettingsAlert(*this);
        return;
    }
    email->presentOn(this,
                     [](bool sent) { log::info(std::string("Mail Sent : ") + (sent ? "true" : "false")); });
}

void AllSideMenu::openUrl(const std::string& url) {
    auto browser = platform::services::BrowserViewController::create(url);
    if (!browser) return;
    // shared_from_this yields a ViewController pointer, which does not convert to the delegate
    // interface; casting down to AllSideMenu first makes the conversion possible.
    browser->delegate = std::static_pointer_cast<AllSideMenu>(shared_from_this());
    presentViewController(browser, true);
}

void AllSideMenu::browserViewControllerDidFinish(platform::services::BrowserViewController* controller) {
    // A finish report that comes when the browser is no longer presented is ignored.
    if (controller && controller->presentingViewController()) controller->dismissViewController(true);
}

std::shared_ptr<AlertController> AllSideMenu::showAlertForShareOption(const std::string& message,
                                                                      bool withCancelOption) {
    return FeedbackMail::showBriefAlert(*this, message, withCancelOption);
}

// Returns the connection state whether or not an alert is shown; the alert needs both showAlert
// and a missing connection.
bool AllSideMenu::isNetConnnectedWithShowAlert(bool showAlert) {
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    const bool connected = connection.isInternetConnected();
    if (!connected && showAlert) connection.showAlertMessage(kNoInternet, 0);
    return connected;
}

} // namespace tintora
