/*
 * Builds and lays out a dimmed error panel and passes its button presses to a delegate. The
 * constructor only stores the texts; didCreate makes the views from them, and layoutSubviews
 * relies on those views being there. The delegate is held weakly, so presses do nothing once it is
 * gone. No handler here removes the panel, so closing it is up to the delegate.
 */
#include "serverprocessing/ModelAlert.h"

#include "ui/CustomAlertManager.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::FontWeight;

ModelAlert::ModelAlert(const Rect& frame, std::string title, std::string first, std::string second)
    : View(frame), m_title(std::move(title)), m_first(std::move(first)), m_second(std::move(second)) {}

void ModelAlert::didCreate() {
    View::didCreate();
    accessibilityIdentifier = "modelAlert";
    setBackgroundColor(Color(0, 0, 0, 0.55));
    mainView = View::create();
    mainView->setBackgroundColor(Color(0.14, 0.13, 0.18, 1));
    mainView->accessibilityIdentifier = "modelAlertPanel";
    addSubview(mainView);
    auto label = [](const std::string& text, double size, FontWeight weight) {
        auto l = Label::create(text);
        l->setFont(Font::systemFont(size, weight));
        l->setTextColor(Color::white());
        l->setTextAlignment(TextAlignment::Center);
        return l;
    };
    errorMessage = label(m_title, 20, FontWeight::Bold);
    firstLabel = label(m_first, 14, FontWeight::Regular);
    secondLabel = label(m_second, 14, FontWeight::Regular);
    // shared_from_this needs an owning shared_ptr, which does not exist during construction, so
    // the buttons are wired here. The capture is weak because the panel owns the buttons and they
    // own their closures.
    std::weak_ptr<ModelAlert> weak = std::static_pointer_cast<ModelAlert>(shared_from_this());
    // Takes a member function pointer so that all three buttons share the same weak check before
    // the call.
    auto button = [weak](const std::string& title, const std::string& identifier, void (ModelAlert::*fn)()) {
        auto b = Button::create(ButtonType::System);
        b->setTitle(title);
        b->setTitleColor(Color::white());
        b->accessibilityIdentifier = identifier;
        b->addTarget(
            [weak, fn](Control&) {
                if (auto self = weak.lock()) (self.get()->*fn)();
            },
            ControlEventTouchUpInside);
        return b;
    };
    tryAgainBtn = button("Try Again", "tryAgainBtnPressed", &ModelAlert::tryAgainBtnPressed);
    tryAgainBtn->setBackgroundColor(Color(0.43, 0.22, 1.0, 1.0));
    dismissBtn = button("Dismiss", "dismissBtnPressed", &ModelAlert::dismissBtnPressed);
    goHomeBtn = button("Home", "goHomeBtnPressed", &ModelAlert::goHomeBtnPressed);
    for (ViewPtr v : std::initializer_list<ViewPtr>{errorMessage, firstLabel, secondLabel, tryAgainBtn,
                                                    dismissBtn, goHomeBtn})
        mainView->addSubview(v);
}

void ModelAlert::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // Leaves at least 24 points on each side and stops growing at 320: a 390-point screen gives
    // 320, a 320-point screen 272.
    const double w = std::min(b.width() - 48, 320.0), h = 230;
    mainView->setFrame(Rect((b.width() - w) / 2, (b.height() - h) / 2, w, h));
    errorMessage->setFrame(Rect(16, 20, w - 32, 28));
    firstLabel->setFrame(Rect(16, 58, w - 32, 20));
    secondLabel->setFrame(Rect(16, 80, w - 32, 20));
    tryAgainBtn->setFrame(Rect(24, 120, w - 48, 44));
    // The lower two buttons share the row: 56 is the two outer margins of 24 plus a gap of 8. With
    // w at 320 each is 132 wide, spanning 24 to 156 and 164 to 296.
    dismissBtn->setFrame(Rect(24, 172, (w - 56) / 2, 40));
    goHomeBtn->setFrame(Rect(32 + (w - 56) / 2, 172, (w - 56) / 2, 40));
    // The radii come from frames, so they are set after the frames above; half of the height gives
    // round ends.
    tryAgainBtn->setCornerRadius(tryAgainBtn->frame().height() / 2);
    goHomeBtn->setCornerRadius(goHomeBtn->frame().height() / 2);
    mainView->setCornerRadius(tryAgainBtn->frame().height() / 2);
    mainView->setClipsToBounds(true);
}

void ModelAlert::tryAgainBtnPressed() {
    // Checked at the moment of the press, so a retry without a connection never reaches the
    // delegate and the panel stays up for another try.
    if (!vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected()) {
        CustomAlertManager::showNoInternetConnectionAlert();
        return;
    }
    if (auto d = errorAlertDelegate.lock()) d->tryAgain();
}

void ModelAlert::dismissBtnPressed() {
    if (auto d = errorAlertDelegate.lock()) d->goHome();
}

void ModelAlert::goHomeBtnPressed() {
    if (auto d = errorAlertDelegate.lock()) d->goHome();
}

} // namespace tintora
