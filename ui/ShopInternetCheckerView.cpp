/*
 * Switches a full-size overlay between a loading state and a message state by setting the alpha of
 * two stacked containers, with a separate cover that can hide both. didCreate builds the tree, and
 * its subviews own the parts; the fields are weak, so each use locks them and skips a part that
 * has gone. The show and hide methods set the alpha of the whole view as well and start or stop
 * the pulse to match.
 */
#include "ui/ShopInternetCheckerView.h"

#include "platform/ui/Label.h"
#include "ui/VRNColor.h"

namespace tintora {

using namespace platform::ui;

std::shared_ptr<ShopInternetCheckerView> ShopInternetCheckerView::create(const Rect& frame) {
    return make<ShopInternetCheckerView>(frame);
}

void ShopInternetCheckerView::didCreate() {
    accessibilityIdentifier = "ShopInternetCheckerView";
    auto topBar = View::create(Rect(0, 0, bounds().width(), kTopBarHeight));
    topBar->accessibilityIdentifier = "viewTopBar";
    auto loadingContainer = View::create();
    loadingContainer->accessibilityIdentifier = "viewLoadingContainer";
    auto loading = View::create(Rect(0, 0, 60, 60));
    loading->accessibilityIdentifier = "viewLoading";
    loadingContainer->addSubview(loading);
    auto noInternet = View::create();
    noInternet->accessibilityIdentifier = "viewNoInternetContainer";
    auto message = Label::create(kNoInternetText);
    message->setTextAlignment(TextAlignment::Center);
    // Zero means no line limit, so a long message wraps.
    message->setNumberOfLines(0);
    message->accessibilityIdentifier = "lblNoInternet";
    noInternet->addSubview(message);
    auto falseLaunch = View::create();
    falseLaunch->accessibilityIdentifier = "viewFalseLaunchScreen";
    falseLaunch->setBackgroundColor(Color::white());
    falseLaunch->setHidden(true);
    // The order sets the stacking: the bar stays above both state containers, and the false launch
    // screen covers everything, the bar included.
    for (const auto& v : {loadingContainer, noInternet, topBar, falseLaunch}) {
        v->autoresizingMask = FlexibleWidth | FlexibleHeight;
        addSubview(v);
    }
    // The bar keeps the height its screen gives it (taller under a notch).
    topBar->autoresizingMask = FlexibleWidth;
    viewTopBar = topBar;
    viewLoadingContainer = loadingContainer;
    viewLoading = loading;
    viewNoInternetContainer = noInternet;
    viewFalseLaunchScreen = falseLaunch;

    // The loading animation: the ball pulse tinted 20 % black, filling the loading holder.
    auto pulse = ActivityIndicatorAnimationView::create(loading->bounds(),
                                                        ActivityIndicatorAnimationView::Type::BallPulse,
                                                        VRNColor::colorWithHexaValue("000000", 0.2));
    // indicator() finds the pulse by this tag, as no field refers to it.
    pulse->tag = kActivityIndicatorTag;
    pulse->autoresizingMask = FlexibleWidth | FlexibleHeight;
    loading->addSubview(pulse);
}

void ShopInternetCheckerView::layoutSubviews() {
    Rect b = bounds();
    // Only the width follows the view; the bar's present height is read back and kept.
    if (auto bar = viewTopBar.lock()) bar->setFrame(Rect(0, 0, b.width(), bar->frame().height()));
    for (auto* weak : {&viewLoadingContainer, &viewNoInternetContainer, &viewFalseLaunchScreen})
        if (auto v = weak->lock()) v->setFrame(b);
    if (auto loading = viewLoading.lock()) loading->setCenter(b.center());
    if (auto noInternet = viewNoInternetContainer.lock())
        for (const auto& sub : noInternet->subviews())
            sub->setFrame(Rect(16, b.height() / 2 - 30, b.width() - 32, 60));
}

// Null when the holder has gone or the tagged view is of another type. The callers then do
// nothing.
std::shared_ptr<ActivityIndicatorAnimationView> ShopInternetCheckerView::indicator() const {
    auto loading = viewLoading.lock();
    if (!loading) return nullptr;
    return std::dynamic_pointer_cast<ActivityIndicatorAnimationView>(
        loading->viewWithTag(kActivityIndicatorTag));
}

// Leaves the top bar as it is, so a bar hidden earlier stays hidden while loading.
void ShopInternetCheckerView::showLoadingView() {
    setAlpha(1);
    if (auto v = viewLoadingContainer.lock()) v->setAlpha(1);
    if (auto v = viewNoInternetContainer.lock()) v->setAlpha(0);
    showActivityIndicator();
}

void ShopInternetCheckerView::showNoInternetAlert() {
    showMessage(kNoInternetText);
}

// Puts the text into each label of the message container before showing it.
void ShopInternetCheckerView::showMessage(const std::string& text) {
    if (auto box = viewNoInternetContainer.lock())
        for (const auto& sub : box->subviews())
            if (auto label = std::dynamic_pointer_cast<Label>(sub)) label->setText(text);
    setAlpha(1);
    if (auto v = viewLoadingContainer.lock()) v->setAlpha(0);
    if (auto v = viewNoInternetContainer.lock()) v->setAlpha(1);
    hideActivityIndicator();
    // The bar is brought back with a message even if it was hidden during loading.
    if (auto bar = viewTopBar.lock()) bar->setHidden(false);
}

// Only the outer alpha changes, since either show method sets both containers again. The pulse is
// stopped so that it does not run unseen.
void ShopInternetCheckerView::hideView() {
    setAlpha(0);
    hideActivityIndicator();
}

void ShopInternetCheckerView::showActivityIndicator() {
    if (auto pulse = indicator()) {
        pulse->setHidden(false);
        pulse->startAnimating();
    }
}

void ShopInternetCheckerView::hideActivityIndicator() {
    if (auto pulse = indicator()) {
        pulse->stopAnimating();
        pulse->setHidden(true);
    }
}

// Independent of the loading and message states, but still a subview, so hideView makes it
// invisible too.
void ShopInternetCheckerView::enableFalseLaunchScreen(bool enable) {
    if (auto v = viewFalseLaunchScreen.lock()) v->setHidden(!enable);
}

} // namespace tintora
