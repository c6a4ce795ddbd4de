/*
 * Builds the settings screen in code and carries out the actions its list asks for. The list
 * reaches the controller through a weak delegate set once the view has loaded, and each action
 * ends in a presented screen, an alert or, for an unusable address, a logged warning. The
 * controller is also the web page sheet's delegate, so it closes that sheet when the sheet reports
 * it is finished. Frames are worked out in the layout pass, not when the views are made.
 */
#include "app/SettingsViewController.h"

#include "app/ActivityItemSource.h"
#include "app/FeedbackMail.h"
#include "app/ProductPages.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Screen.h"

namespace tintora {

using namespace platform::ui;
using platform::services::BrowserViewController;
using platform::services::ShareSheet;
namespace log = platform::foundation::log;

namespace {
constexpr double kSettingsHeaderHeight = 56;
constexpr double kSettingsSideInset = 16;
} // namespace

void SettingsViewController::loadView() {
    auto root = View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->setBackgroundColor(Color(0.07, 0.07, 0.08, 1));
    root->accessibilityIdentifier = "settingsView";
    m_header = View::create();
    root->addSubview(m_header);
    auto title = Label::create("Settings");
    title->setFont(platform::graphics::Font::boldSystemFont(28));
    title->setTextColor(Color::white());
    title->accessibilityIdentifier = "settingsTitle";
    title->setFrame(Rect(kSettingsSideInset + 4, 8, 240, 40));
    m_header->addSubview(title);
    btnClose = Button::create(ButtonType::Custom);
    btnClose->setImage(NamedImages::imageNamed("st_close", platform::foundation::Bundle::main()));
    btnClose->accessibilityIdentifier = "btnClosePressed";
    // The controller owns the button and the button keeps this handler, so a strong capture would
    // form a cycle and neither would be freed. The cast back is sound because the pointer came
    // from this very object.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    btnClose->addTarget(
        [weakSelf](Control&) {
            if (auto s = std::static_pointer_cast<SettingsViewController>(weakSelf.lock()))
                s->btnClosePressed();
        },
        ControlEventTouchUpInside);
    m_header->addSubview(btnClose);
    settingsTableView = make<SettingsTableView>(Rect(), TableViewStyle::Grouped);
    settingsTableView->accessibilityIdentifier = "settingsTableView";
    root->addSubview(settingsTableView);
    setView(root);
}

void SettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The cast comes first because shared_from_this() yields the base controller type, which does
    // not implement the list's delegate interface. The list holds the result weakly, so it does
    // not keep its owner alive.
    settingsTableView->settingDelegate = std::static_pointer_cast<SettingsViewController>(shared_from_this());
}

void SettingsViewController::viewWillLayoutSubviews() {
    auto root = viewIfLoaded();
    // A layout pass may come before loadView has made the views; there is nothing to place then.
    if (!root || !m_header) return;
    const auto b = root->bounds();
    const double top = safeAreaInsets().top;
    // On a pad the list keeps a readable column.
    const double w = std::min(b.width(), 600.0);
    // Centres the column: with a root 1024 wide, w is 600 and x is 212, so the list runs from 228
    // to 796. On a root of 600 or less x is 0.
    const double x = (b.width() - w) / 2;
    m_header->setFrame(Rect(x, top, w, kSettingsHeaderHeight));
    // The button lives inside the header, so its frame leaves out x and top; adding them would
    // shift it twice.
    btnClose->setFrame(Rect(w - kSettingsSideInset - 40, 8, 40, 40));
    settingsTableView->setFrame(Rect(x + kSettingsSideInset, top + kSettingsHeaderHeight,
                                     w - 2 * kSettingsSideInset, b.height() - top - kSettingsHeaderHeight));
}

void SettingsViewController::btnClosePressed() {
    dismissViewController(true);
}

void SettingsViewController::openWebPage(const std::string& url) {
    auto browser = BrowserViewController::create(url);
    if (!browser) {
        log::warning("Settings: the page's address is not a web address");
        return;
    }
    browser->delegate = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    presentViewController(browser, true);
}

void SettingsViewController::browserViewControllerDidFinish(BrowserViewController* controller) {
    // A sheet that is no longer presented is left alone, so a late or repeated report does not
    // start a second dismissal.
    if (controller && controller->presentingViewController()) controller->dismissViewController(true);
}

Rect SettingsViewController::shareAnchor(std::optional<Rect> sourceRect) {
    // Converting to a null view gives window coordinates, so the row's rectangle must come in this
    // controller's view coordinates.
    if (sourceRect) return view()->convertRectTo(*sourceRect, nullptr);
    // Without the row: the central half of the screen.
    auto s = Screen::main().bounds().size;
    // A 1024 by 768 screen gives the rectangle (256, 192, 512, 384).
    return Rect(s.width / 4, s.height / 4, s.width / 2, s.height / 2);
}

void SettingsViewController::shareApp(std::optional<Rect> sourceRect) {
    auto image = NamedImages::imageNamed("launch-img", platform::foundation::Bundle::main());
    auto store = ProductPages::storePageURL();
    if (!platform::foundation::URL::parse(store) || store.empty()) {
        log::warning("Settings: the store page's address is not a URL; nothing to share");
        return;
    }
    auto source = std::make_shared<ActivityItemSource>("", kShareText, image);
    auto sheet = ShareSheet::create(source, store);
    sheet->popoverPresentation.sourceView = view().get();
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
        // The rect is in window coordinates; the sheet reads it against its source view,
        // which fills the window.
        sheet->popoverPresentation.sourceRect = shareAnchor(sourceRect);
    }
    // The member is a weak reference: the local pointer keeps the sheet alive up to the
    // presentation, and the member empties by itself once the sheet is released.
    shareSheet = sheet;
    presentViewController(sheet, true);
}

void SettingsViewController::sendFeedbackMail() {
    auto attachment = FeedbackMail::deviceSpecificationJPEG(view().get());
    // Kept in a member because a local would drop this reference as soon as the method returns,
    // while the mail screen is still up. Another request replaces it.
    email =
        std::make_shared<vrnkit::EmailShare>(FeedbackMail::content(FeedbackMailCaller::Settings, attachment));
    if (!email->isComponentEnabled()) {
        FeedbackMail::showSettingsAlert(*this);
        return;
    }
    // The callback captures nothing, so it may run after this controller is gone.
    email->presentOn(this,
                     [](bool sent) { log::info(std::string("Mail Sent : ") + (sent ? "true" : "false")); });
}

} // namespace tintora
