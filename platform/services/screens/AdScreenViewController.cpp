/*
 * Builds the ad page when its view loads and routes the close button back to the ad. The screen
 * does not dismiss itself: the button asks the ad to dismiss, and the screen goes when the ad's
 * dismissal takes it down. The ad is held weakly and locked at each use.
 */
#include "platform/services/screens/AdScreenViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform::services {

using graphics::Color;
using graphics::Rect;

void AdScreenViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(Color::fromBytes(0x2A, 0x2A, 0x2A));
    root->accessibilityIdentifier = "adScreen";
    auto bounds = root->bounds();

    auto ad = m_ad.lock();
    // An ad that is already gone gets the interstitial title, since the other one needs a live
    // app-open ad.
    auto title =
        ui::Label::create(ad && ad->kind() == FullScreenPresentingAd::Kind::AppOpen ? "Test Ad: app open"
                                                                                    : "Test Ad: interstitial",
                          Rect{20, bounds.size.height / 2 - 20, bounds.size.width - 40, 40});
    title->setTextColor(Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->accessibilityIdentifier = "adTitle";
    // Flexible margins above and below keep the title centred vertically when the height changes.
    title->autoresizingMask = ui::FlexibleWidth | ui::FlexibleTopMargin | ui::FlexibleBottomMargin;
    root->addSubview(title);

    auto close = ui::Button::create(ui::ButtonType::Custom, Rect{bounds.size.width - 64, 44, 44, 44});
    close->setTitle("X");
    close->setTitleColor(Color::white());
    close->accessibilityIdentifier = "btnClosePressed";
    close->autoresizingMask = ui::FlexibleLeftMargin | ui::FlexibleBottomMargin;
    // The button lives in this screen's own view, so a strong capture would be a cycle that keeps
    // the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    close->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<AdScreenViewController>(weak.lock()))
                self->btnClosePressed();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(close);
}

void AdScreenViewController::btnClosePressed() {
    if (auto ad = m_ad.lock()) ad->dismiss();
}

} // namespace platform::services
