/*
 * Drives the launch as a chain of callbacks, each step starting the next. Showing the overlay arms
 * a watchdog; the end of the first video, reported by the overlay or by that watchdog, enters
 * playerReachEnd, which starts the configuration refresh and its fallback timer. The first of
 * those two to call back schedules the overlay's removal, and removal leads on to the tracking
 * question and the ads. Since two sources can fire at both points, m_reachEndTaken and
 * boolRemoteConfigFetched let one pass through. Program warm-up runs on a separate branch, started
 * by the overlay's lift or by home-ready when there is no overlay.
 */
#include "app/LaunchSequenceManager.h"

#include "app/DefaultToolsNib.h"
#include "app/QuickToolsList.h"
#include "app/VideoLaunchScreenVC.h"
#include "effects/core/EffectWarmUp.h"
#include "engagement/FullScreenAd.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gl/GLProgramWarmUp.h"
#include "platform/gl/filters/LookupFilter.h"
#include "platform/ml/MlModule.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/TrackingManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NamedImages.h"
#include "routing/AppStoryboard.h"
#include "selectivecolor/ShaderManager.h"

namespace tintora {

using namespace platform::ui;
namespace foundation = platform::foundation;
namespace svc = platform::services;
namespace log = platform::foundation::log;

LaunchSequenceManager::Services LaunchSequenceManager::Services::makeDefault() {
    Services s;
    s.refreshConfig = [](std::function<void(bool)> done) {
        RemoteConfigManager::sharedInstance().refreshConfig(std::move(done));
    };
    // The authorisation status is dropped here: the ads are loaded whether the user agrees or
    // refuses, and the sequence needs to know only that an answer came.
    s.requestTrackingAuthorization = [](std::function<void()> answered) {
        svc::TrackingManager::requestTrackingAuthorization(
            [answered](svc::TrackingAuthorizationStatus) { answered(); });
    };
    s.preStartFullScreenAd = [] { FullScreenAd::shared().preStart(); };
    s.preloadInterstitialAds = [](const std::vector<std::string>& units) {
        InterstitialManager::sharedInstance().preloadInterstitialAds(units);
    };
    s.warmUpPrograms = [] {
        // The photo editor's first frame draws through the filter engine, on its own thread.
        platform::gl::LookupFilter::warmUp();
        // The masks' and face checks' OpenCV module, kept out of the program's start, and the
        // networks of the mask's road are loaded beside them, so the first editor opened waits
        // for none of it.
        platform::ml::MlModule::preload();
        platform::ml::PersonSegmenter::preload();
        return ShaderManager::warmUpPrograms();
    };
    s.warmUpEffects = [] { EffectWarmUp::start(); };
    return s;
}

// Created through make_shared because the methods call weak_from_this and shared_from_this. On an
// instance not owned by a shared_ptr the weak pointers would be empty, and every timer or callback
// below would do nothing.
std::shared_ptr<LaunchSequenceManager> LaunchSequenceManager::shareInstance() {
    static std::shared_ptr<LaunchSequenceManager> instance = std::make_shared<LaunchSequenceManager>();
    return instance;
}

std::vector<std::string> LaunchSequenceManager::interstitialAdUnitIDs() {
    // Slots: 0 catalogue close, 1 spare, 2 editor back to the menu, 3 and 4 a new project.
    auto& settings = svc::BuildSettings::shared();
    const foundation::Value units = settings.value(svc::BuildSettings::kInterstitialAdUnitIDs);
    auto unit = [&units](const char* role) { return units[role].toString(); };
    const std::string project = unit("NewProjectStarted");
    return {unit("CatalogueClose"), unit("Spare"), unit("EditorBackToMenu"), project, project};
}

void LaunchSequenceManager::prepareLaunch() {
    VideoLaunchScreenVC::preloadVideos();
    auto pictures = DefaultToolsNib::pictureNames();
    for (auto& name : QuickToolsList::thumbNames())
        pictures.push_back(std::move(name));
    platform::ui::NamedImages::prefetch(pictures);
}

// Only the first call counts, though the home screen reports each appearance. With an overlay the
// news is passed to it and the warm-up waits for onLifted; without one there is no lift to wait
// for, so the warm-up starts at once.
void LaunchSequenceManager::homeScreenReady() {
    if (m_homeReady) return;
    m_homeReady = true;
    if (videoLaunchScreenVC)
        videoLaunchScreenVC->hostScreenReady();
    else
        startProgramWarmUp();
}

void LaunchSequenceManager::startProgramWarmUp() {
    // Both onLifted and homeScreenReady can lead here; the stored handle makes a second call do
    // nothing.
    if (m_programWarmUp || !services.warmUpPrograms) return;
    {
        m_programWarmUp = services.warmUpPrograms();
        // The effect kernels have no handle here, so the cancel at termination reaches the GL
        // programs alone.
        if (services.warmUpEffects) services.warmUpEffects();
        std::weak_ptr<LaunchSequenceManager> weak = weak_from_this();
        m_terminateObserver = foundation::NotificationCenter::defaultCenter().addObserver(
            platform::ui::Application::WillTerminateNotification, nullptr,
            [weak](const foundation::Notification&) {
                // The handle is looked up when the notification arrives, not captured, because
                // reset() may have cleared it by then.
                if (auto self = weak.lock(); self && self->m_programWarmUp) self->m_programWarmUp->cancel();
            });
    }
}

void LaunchSequenceManager::presentAnimatedLaunchScreenOn(const std::shared_ptr<ViewController>& host) {
    vcParent = host;
    presentAnimatedLaunchScreen(true);
}

// With true it builds and attaches the overlay; with false it detaches it and carries the sequence
// on. The second half must run even when no overlay was made, as the notifications and the ads
// depend on it.
void LaunchSequenceManager::presentAnimatedLaunchScreen(bool show) {
    if (show) {
        if (!vcParent) return;
        const bool pad = Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
        const std::string scene =
            pad ? VideoLaunchScreenVC::kPadSceneIdentifier : VideoLaunchScreenVC::kSceneIdentifier;
        // The cast gives null when the scene is missing or is of another class. The watchdog is
        // therefore armed before the null check below, and playerReachEnd still comes after 15 s
        // with no overlay on screen.
        videoLaunchScreenVC = std::dynamic_pointer_cast<VideoLaunchScreenVC>(
            AppStoryboard::storyboard(std::string(VideoLaunchScreenVC::kStoryboardName))
                .viewControllerByStoryboardID(scene));

        // Whatever happens to the overlay, the sequence must not depend on a video end
        // that may never come.
        if (m_watchdog) m_watchdog->invalidate();
        std::weak_ptr<LaunchSequenceManager> weak = weak_from_this();
        m_watchdog = foundation::RunLoop::main().schedule(kFirstVideoWatchdog, [weak] {
            auto self = weak.lock();
            if (!self || self->m_reachEndTaken) return;
            log::warning("VideoLaunch: the first video did not end in time");
            self->playerReachEnd();
        });

        if (!videoLaunchScreenVC) {
            log::error("VideoLaunch: the overlay scene " + scene + " could not be made");
            return;
        }
        auto hostView = vcParent->view();
        auto overlayView = videoLaunchScreenVC->view();
        overlayView->setFrame(hostView->bounds());
        videoLaunchScreenVC->viewCtrlDelegate =
            std::static_pointer_cast<ViewControllerProtocol>(shared_from_this());
        // The manager owns the overlay, so a strong pointer to the manager in this callback would
        // keep both alive in a cycle.
        videoLaunchScreenVC->onLifted = [weak] {
            if (auto self = weak.lock()) self->startProgramWarmUp();
        };
        // The home screen may have become ready before this overlay existed. homeScreenReady
        // ignores repeated calls, so unless the overlay is told here it would never learn of it.
        if (m_homeReady) videoLaunchScreenVC->hostScreenReady();
        hostView->addSubview(overlayView);
        vcParent->addChildViewController(videoLaunchScreenVC);
        // A host already on screen does not forward appearance to a child added later.
        if (vcParent->appearance() == ViewController::Appearance::Appeared) {
            videoLaunchScreenVC->beginAppearanceTransition(true, false);
            videoLaunchScreenVC->endAppearanceTransition();
        }
        videoLaunchScreenVC->didMoveToParentViewController(vcParent.get());
        return;
    }

    // The order follows the rules of view controller containment: the disappearance begins while
    // the view is still in place, the view and then the controller are taken out, and the
    // transition ends last. An overlay that was never shown gets no appearance calls, which keeps
    // begin and end paired.
    if (auto overlay = videoLaunchScreenVC) {
        const auto state = overlay->appearance();
        const bool shown =
            state == ViewController::Appearance::Appeared || state == ViewController::Appearance::Appearing;
        if (shown) overlay->beginAppearanceTransition(false, false);
        if (auto v = overlay->viewIfLoaded()) v->removeFromSuperview();
        overlay->willMoveToParentViewController(nullptr);
        overlay->removeFromParentViewController();
        if (shown) overlay->endAppearanceTransition();
    }
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Posted after the overlay is detached, so observers find the home screen without it, and
    // before the tracking question is asked.
    center.post(kNotificationForLaunchScreenDismissed);
    ChildScreenNotice::postRemoved();
    requestIDFA();
}

// Reached from the overlay as its delegate and from the watchdog. The flag is set before anything
// else starts, so a late video end after the watchdog has fired cannot begin a second refresh.
void LaunchSequenceManager::playerReachEnd() {
    if (m_reachEndTaken) return;
    m_reachEndTaken = true;
    if (m_watchdog) m_watchdog->invalidate();
    requestToStartFetchRemoteConfig();
}

void LaunchSequenceManager::requestToStartFetchRemoteConfig() {
    std::weak_ptr<LaunchSequenceManager> weak = weak_from_this();
    if (m_fallback) m_fallback->invalidate();
    // Armed before the refresh is asked for, so a service that is unset, or that never answers,
    // still leaves one path to the removal.
    m_fallback = foundation::RunLoop::main().schedule(kRemoteConfigFallback, [weak] {
        if (auto self = weak.lock()) self->actionAfterRemoteConfigFetch();
    });
    if (services.refreshConfig)
        services.refreshConfig([weak](bool) {
            if (auto self = weak.lock()) self->actionAfterRemoteConfigFetch();
        });
}

// Takes the first of the refresh's answer and the fallback. If the answer comes 3 s after the
// video's end, the overlay goes at about 3.2 s, and the timer's call at 12 s finds the flag set
// and only logs. With no answer the overlay goes at about 12.2 s.
void LaunchSequenceManager::actionAfterRemoteConfigFetch() {
    if (boolRemoteConfigFetched) {
        log::info(kAlreadyCompletedMessage);
        return;
    }
    boolRemoteConfigFetched = true;
    std::weak_ptr<LaunchSequenceManager> weak = weak_from_this();
    foundation::dispatch::main().after(kRemovalDelay, [weak] {
        if (auto self = weak.lock()) self->presentAnimatedLaunchScreen(false);
    });
}

void LaunchSequenceManager::requestIDFA() {
    std::weak_ptr<LaunchSequenceManager> weak = weak_from_this();
    // The answer may arrive on another thread, so loadAds is sent through the main queue. The
    // branch without a tracking service uses the same route.
    auto answered = [weak] {
        foundation::dispatch::main().async([weak] {
            if (auto self = weak.lock()) self->loadAds();
        });
    };
    if (services.requestTrackingAuthorization)
        services.requestTrackingAuthorization(answered);
    else
        answered();
}

void LaunchSequenceManager::loadAds() {
    if (services.preStartFullScreenAd) services.preStartFullScreenAd();
    if (services.preloadInterstitialAds) services.preloadInterstitialAds(interstitialAdUnitIDs());
}

// Timers are invalidated before their pointers are dropped, and the program build is cancelled
// while its handle is still held. The services go back to the defaults too, so a test has to
// install its own after calling this, not before.
void LaunchSequenceManager::reset() {
    if (m_fallback) m_fallback->invalidate();
    if (m_watchdog) m_watchdog->invalidate();
    m_fallback.reset();
    m_watchdog.reset();
    m_reachEndTaken = false;
    m_homeReady = false;
    if (m_programWarmUp) m_programWarmUp->cancel();
    m_programWarmUp.reset();
    m_terminateObserver = {};
    boolRemoteConfigFetched = false;
    videoLaunchScreenVC.reset();
    animLaunchScreenVC.reset();
    vcParent.reset();
    services = Services::makeDefault();
}

} // namespace tintora
