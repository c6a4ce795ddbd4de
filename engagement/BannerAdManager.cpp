/*
 * Requests an adaptive banner for one screen and, once an ad arrives, places a view for it at the
 * bottom of that screen. m_adBanner is the current request and m_bannerView the view on display;
 * an answer counts only if it comes from the current m_adBanner. A failure sets m_pending and
 * starts the reachability notifier, after which either a connectivity change or the screen's next
 * appearance repeats the request. The screen and the delegate are held weakly, so the manager does
 * not keep them alive.
 */
#include "engagement/BannerAdManager.h"

#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/services/AdRequest.h"
#include "platform/services/BannerView.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace tintora {

namespace svc = platform::services;
namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;

namespace {

// An inset of exactly 20 does not count as a notch. The view's own window decides when there is
// one; a view outside a window falls back on the device profile.
bool bannerHostHasNotch(const ui::View& view) {
    if (auto* window = view.window()) return window->safeAreaInsets().top > 20;
    return ui::DeviceProfile::current().safeAreaInsets.top > 20;
}

// The stand-in banner's face: a dark strip saying what it is.
std::shared_ptr<ui::View> makeBannerFace(const svc::AdSize& size) {
    auto face = ui::View::create(Rect{0, 0, size.width, size.height});
    face->setBackgroundColor(Color::fromBytes(0x2A, 0x2A, 0x2A));
    face->accessibilityIdentifier = "bannerAdView";
    auto label = ui::Label::create("Test Ad: banner", face->bounds());
    label->setTextColor(Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    face->addSubview(label);
    return face;
}

} // namespace

std::shared_ptr<BannerAdManager>
BannerAdManager::initWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                        const std::shared_ptr<BannerAdManagerDelegate>& delegate,
                                        const std::string& bannerID) {
    // The constructor is private, which rules out make_shared. Shared ownership from the start is
    // also what lets requestBanner call shared_from_this.
    auto manager = std::shared_ptr<BannerAdManager>(new BannerAdManager());
    manager->m_viewController = viewController;
    manager->m_delegate = delegate;
    manager->m_bannerID = bannerID;
    manager->m_reachability = platform::net::Reachability::reachabilityForInternetConnection();
    // A strong capture here could keep the manager alive through its own observer, and the
    // destructor would then not run.
    std::weak_ptr<BannerAdManager> weak = manager;
    manager->m_reachabilityToken =
        manager->m_reachability->observeChanges([weak](const platform::net::ReachabilityChange& change) {
            if (auto self = weak.lock()) self->connectivityChanged(change.reachable);
        });
    return manager;
}

BannerAdManager::~BannerAdManager() {
    if (m_reachability) m_reachability->stopNotifier();
}

void BannerAdManager::setupBannerView() {
    if (m_bannerView) return;
    requestBanner();
}

void BannerAdManager::bannerScreenWillAppear() {
    if (m_bannerView || !m_pending) return;
    if (m_adBanner && m_adBanner->isLoading()) return;
    // Cleared before the new request so that the other retry path, connectivityChanged, does not
    // send a second one for the same failure. A new failure sets it again.
    m_pending = false;
    requestBanner();
}

double BannerAdManager::bannerHeight() {
    return ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad ? kPadBannerHeight
                                                                             : kBannerHeight;
}

void BannerAdManager::requestBanner() {
    auto viewController = m_viewController.lock();
    if (!viewController) return;
    const double width = ui::DeviceProfile::current().screenSize.width;
    // Replacing the banner also retires the previous request: its late answer no longer matches
    // m_adBanner and is dropped.
    m_adBanner = svc::BannerView::create(svc::AdSize::currentOrientationAnchoredAdaptiveBanner(width));
    m_adBanner->adUnitID = m_bannerID;
    m_adBanner->delegate = std::static_pointer_cast<svc::BannerViewDelegate>(shared_from_this());
    m_adBanner->loadRequest(svc::AdRequest::request());
}

void BannerAdManager::bannerViewDidReceiveAd(svc::BannerView& banner) {
    if (&banner != m_adBanner.get()) return;
    m_pending = false;
    if (m_reachability) m_reachability->stopNotifier();
    auto viewController = m_viewController.lock();
    // The screen may have gone while the request was out, and a banner already on display is not
    // doubled.
    if (!viewController || m_bannerView) return;
    auto host = viewController->view();
    auto face = makeBannerFace(banner.adSize());
    const Rect bounds = host->bounds();
    // With a 390 by 844 host and a 390 by 60 ad, the left edge is (390 - 390) / 2 = 0 and the top
    // is 844 - 60 = 784, or 750 with the notch lift of 34.
    const double lift = bannerHostHasNotch(*host) ? kNotchBottomLift : 0;
    face->setFrame(Rect{(bounds.size.width - banner.adSize().width) / 2,
                        bounds.size.height - banner.adSize().height - lift, banner.adSize().width,
                        banner.adSize().height});
    // The bottom margin is the one left fixed, so the banner stays centred and keeps its distance
    // from the bottom edge when the host is resized.
    face->autoresizingMask = ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin;
    host->addSubview(face);
    // Stored before the delegate is told, so isBannerAdsShowing and bannerView are already right
    // inside its callback.
    m_bannerView = face;
    if (auto delegate = m_delegate.lock()) delegate->bannerAdLoaded(face, viewController);
}

void BannerAdManager::bannerViewDidFailToReceiveAdWithError(svc::BannerView& banner,
                                                            const svc::ServiceError& error) {
    if (&banner != m_adBanner.get()) return;
    platform::foundation::log::info("Banner failed to load: " + error.message);
    m_pending = true;
    if (m_reachability) m_reachability->startNotifier();
}

void BannerAdManager::connectivityChanged(bool reachable) {
    if (!reachable || !m_pending || m_bannerView) return;
    if (m_adBanner && m_adBanner->isLoading()) return;
    m_pending = false;
    requestBanner();
}

void BannerAdManager::removeBannerScreen() {
    if (m_bannerView) m_bannerView->removeFromSuperview();
    m_bannerView.reset();
    // With no current banner, the answer to a request still out matches nothing and is ignored.
    // Clearing m_pending as well means that only setupBannerView can start again.
    m_adBanner.reset();
    m_pending = false;
    if (m_reachability) m_reachability->stopNotifier();
}

} // namespace tintora
