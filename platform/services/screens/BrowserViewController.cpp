/*
 * Builds a sheet around one web address that is fixed at construction. loadView creates the bar,
 * the card and their contents without frames, viewWillLayoutSubviews places them from the current
 * bounds and safe area, and viewDidAppear records the showing. The button actions go through done
 * and openInBrowser, which a caller can also use directly.
 */
#include "platform/services/screens/BrowserViewController.h"

#include "platform/foundation/URL.h"
#include "platform/graphics/Font.h"
#include "platform/services/Browser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform::services {

using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {
constexpr double kBrowserBarHeight = 50;
const Color kBrowserTint(0, 0.48, 1);
} // namespace

// Does not check the address; that test is in create, so code that constructs the sheet directly
// must pass a web address itself.
BrowserViewController::BrowserViewController(std::string url) : m_url(std::move(url)) {
    modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
}

std::shared_ptr<BrowserViewController> BrowserViewController::create(const std::string& url) {
    if (!Browser::isWebURL(url)) return nullptr;
    return ui::make<BrowserViewController>(url);
}

// A live delegate takes over the closing entirely. The sheet dismisses itself only when the
// delegate is unset or gone and something is presenting it.
void BrowserViewController::done() {
    if (auto d = delegate.lock())
        d->browserViewControllerDidFinish(this);
    else if (presentingViewController())
        dismissViewController(true);
}

bool BrowserViewController::openInBrowser() {
    return Browser::open(m_url);
}

void BrowserViewController::loadView() {
    auto root = ui::View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->setBackgroundColor(Color::white(0.96));
    root->accessibilityIdentifier = "browserSheet";

    m_bar = ui::View::create();
    m_bar->setBackgroundColor(Color::white(0.99));
    m_bar->accessibilityIdentifier = "browserBar";
    root->addSubview(m_bar);

    // The buttons belong to this controller, so their actions lock a weak pointer at each tap; a
    // strong one would keep the sheet alive after it closes.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<BrowserViewController>(weakSelf.lock()); };
    m_done = ui::Button::create(ui::ButtonType::System);
    m_done->setTitle(kDoneTitle);
    m_done->setTitleColor(kBrowserTint);
    m_done->setFont(Font::boldSystemFont(17));
    m_done->accessibilityIdentifier = kDoneTitle;
    m_done->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->done();
        },
        ui::ControlEventTouchUpInside);
    m_bar->addSubview(m_done);

    // An address that does not parse is shown whole where the host would stand, both in the bar
    // and in the card.
    auto parsed = foundation::URL::parse(m_url);
    std::string host = parsed ? parsed->host() : m_url;
    m_address = ui::Label::create(host);
    m_address->setFont(Font::systemFont(15));
    m_address->setTextAlignment(ui::TextAlignment::Center);
    m_address->setTextColor(Color::white(0.2));
    m_address->accessibilityIdentifier = "browserAddress";
    m_bar->addSubview(m_address);

    m_page = ui::View::create();
    m_page->setBackgroundColor(Color::white());
    m_page->setCornerRadius(14);
    root->addSubview(m_page);

    m_host = ui::Label::create(host);
    m_host->setFont(Font::boldSystemFont(22));
    m_host->setTextAlignment(ui::TextAlignment::Center);
    m_page->addSubview(m_host);

    // The whole address, so the user sees exactly which page would open.
    m_note = ui::Label::create(m_url);
    m_note->setFont(Font::systemFont(14));
    m_note->setTextColor(Color::white(0.4));
    m_note->setTextAlignment(ui::TextAlignment::Center);
    m_note->setNumberOfLines(3);
    m_note->accessibilityIdentifier = "browserURL";
    m_page->addSubview(m_note);

    m_open = ui::Button::create(ui::ButtonType::System);
    m_open->setTitle(kOpenInBrowserTitle);
    m_open->setTitleColor(Color::white());
    m_open->setBackgroundColor(kBrowserTint);
    m_open->setCornerRadius(10);
    m_open->setFont(Font::boldSystemFont(17));
    m_open->accessibilityIdentifier = kOpenInBrowserTitle;
    m_open->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->openInBrowser();
        },
        ui::ControlEventTouchUpInside);
    m_page->addSubview(m_open);
    setView(root);
}

void BrowserViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Runs at each appearance until recordShown answers true; a false answer leaves the flag
    // clear, so the next appearance tries again.
    if (!m_recorded) m_recorded = Browser::recordShown(m_url);
}

void BrowserViewController::viewWillLayoutSubviews() {
    auto root = viewIfLoaded();
    // loadView creates all the subviews together, so testing m_bar is enough for the others used
    // below.
    if (!root || !m_bar) return;
    const auto b = root->bounds();
    // The bar's background reaches up under the safe area while its contents stay below it: a top
    // inset of 47 makes the bar 97 high and starts the button at 52.
    const double top = safeAreaInsets().top;
    m_bar->setFrame(Rect(0, 0, b.width(), top + kBrowserBarHeight));
    m_done->setFrame(Rect(8, top + 5, 70, kBrowserBarHeight - 10));
    // Equal margins of 86 on both sides keep the host centred and clear of the button, which ends
    // at x 78.
    m_address->setFrame(Rect(86, top + 5, b.width() - 172, kBrowserBarHeight - 10));
    // The card keeps 16 free on each side until it reaches 520: a width of 390 gives 358, and 1024
    // gives 520 starting at x 252.
    const double w = std::min(b.width() - 32, 520.0);
    const Rect page((b.width() - w) / 2, top + kBrowserBarHeight + 24, w, 230);
    m_page->setFrame(page);
    m_host->setFrame(Rect(16, 28, w - 32, 30));
    m_note->setFrame(Rect(16, 66, w - 32, 60));
    m_open->setFrame(Rect(24, 150, w - 48, 50));
}

} // namespace platform::services
