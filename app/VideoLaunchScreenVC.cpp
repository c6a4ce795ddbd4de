#include "app/VideoLaunchScreenVC.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <map>

namespace tintora {

using namespace platform::ui;
namespace foundation = platform::foundation;
namespace media = platform::media;

void VideoLaunchScreenVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(Color::black());
    root->accessibilityIdentifier = "videoLaunchScreen";
    // The loop video waits, hidden, under the first one.
    auto loop = VRNBasePlayerView::create(root->bounds());
    loop->autoresizingMask = FlexibleWidth | FlexibleHeight;
    loop->accessibilityIdentifier = "videoPlayerLoop";
    loop->videoGravity = media::PlayerLayer::gravityResizeAspectFill;
    loop->setHidden(true);
    root->addSubview(loop);
    auto main = VRNBasePlayerView::create(root->bounds());
    main->autoresizingMask = FlexibleWidth | FlexibleHeight;
    main->accessibilityIdentifier = "videoPlayerMain";
    main->videoGravity = media::PlayerLayer::gravityResizeAspectFill;
    root->addSubview(main);
    loop->awakeFromNib();
    main->awakeFromNib();
    videoPlayerLoop = loop;
    videoPlayerMain = main;
    boolPlayerIsReady = false;
}

void VideoLaunchScreenVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    foundation::UserDefaults::standard().setBool(kShouldHideStatusBar, true);
    if (!boolPlayerIsReady) {
        initVideoPlayers();
        boolPlayerIsReady = true;
    }
}

namespace {
std::shared_ptr<foundation::Bundle>& defaultBundleSlot() {
    static std::shared_ptr<foundation::Bundle> bundle;
    return bundle;
}
} // namespace

void VideoLaunchScreenVC::setDefaultVideoBundle(std::shared_ptr<foundation::Bundle> bundle) {
    defaultBundleSlot() = std::move(bundle);
}

std::shared_ptr<foundation::Bundle> VideoLaunchScreenVC::defaultVideoBundle() {
    return defaultBundleSlot();
}

namespace {
// Videos read ahead of the overlay, by path; each is taken by the first player that asks.
std::map<std::string, std::shared_ptr<media::Asset>>& preloadedVideos() {
    static std::map<std::string, std::shared_ptr<media::Asset>> videos;
    return videos;
}
} // namespace

std::string VideoLaunchScreenVC::videoPath(const foundation::Bundle& bundle, const std::string& name) {
    std::string path = bundle.pathForResource(name, kVideoExtension);
    if (path.empty()) {
        foundation::log::error("VideoLaunch: no " + name + "." + kVideoExtension + " in the bundle");
        // An asset that fails to load: its player reports the failure like an end.
        path = (bundle.bundlePath() / (name + "." + kVideoExtension)).string();
    }
    return path;
}

void VideoLaunchScreenVC::preloadVideos() {
    auto chosen = defaultVideoBundle();
    const foundation::Bundle& bundle = chosen ? *chosen : foundation::Bundle::main();
    for (const char* name : {kMainVideoName, kLoopVideoName}) {
        const std::string path = videoPath(bundle, name);
        auto& slot = preloadedVideos()[path];
        if (slot) continue;
        slot = media::Asset::create(path);
        // The first picture too: the overlay's first frame then costs no decoding on the
        // main thread.
        slot->preparePlayback();
        slot->loadValuesAsynchronously(
            {media::Asset::keyPlayable, media::Asset::keyDuration, media::Asset::keyTracks}, nullptr);
    }
}

std::shared_ptr<media::Asset> VideoLaunchScreenVC::assetNamed(const std::string& name) const {
    auto chosen = videoBundle ? videoBundle : defaultVideoBundle();
    const foundation::Bundle& bundle = chosen ? *chosen : foundation::Bundle::main();
    const std::string path = videoPath(bundle, name);
    auto& preloaded = preloadedVideos();
    if (auto found = preloaded.find(path); found != preloaded.end()) {
        auto asset = std::move(found->second);
        preloaded.erase(found);
        return asset;
    }
    return media::Asset::create(path);
}

void VideoLaunchScreenVC::initVideoPlayers() {
    auto self = std::dynamic_pointer_cast<VideoLaunchScreenVC>(shared_from_this());
    auto mainAsset = assetNamed(getMainSplashVideoName());
    if (auto main = videoPlayerMain.lock()) {
        main->registerNotification();
        main->viewCtrlDelegate = self;
        main->boolShouldPauseAtEnd = true;
        main->boolDisableUserInteraction = true;
        main->setupWith(mainAsset, true);
        main->play();
    }
    auto loopAsset = assetNamed(getLoopSplashVideoName());
    if (auto loop = videoPlayerLoop.lock()) {
        loop->registerNotification();
        loop->viewCtrlDelegate = self;
        loop->boolDisableUserInteraction = true;
        loop->setupWith(loopAsset, true);
        loop->pause();
    }
    foundation::log::info("VideoLaunch " + getMainSplashVideoName() + " " + getLoopSplashVideoName() +
                          " => " + mainAsset->path() + " " + loopAsset->path());
}

void VideoLaunchScreenVC::actionForPlayerReachEnd(VRNBasePlayerView& playerView) {
    auto main = videoPlayerMain.lock();
    auto loop = videoPlayerLoop.lock();
    if (main.get() == &playerView) {
        // The first video may report its end twice (its end and a late failure): the hand-over
        // happens once.
        if (m_mainVideoEnded) return;
        m_mainVideoEnded = true;
        if (loop) {
            loop->seekTime(0);
            loop->pause();
        }
        main->pause();
        if (loop) loop->setHidden(false);
        if (auto d = viewCtrlDelegate.lock()) d->playerReachEnd();
        liftIfReady();
    } else if (loop.get() == &playerView) {
        loop->seekTime(0);
        loop->play();
    }
}

void VideoLaunchScreenVC::hostScreenReady() {
    if (m_hostReady) return;
    m_hostReady = true;
    liftIfReady();
}

void VideoLaunchScreenVC::liftIfReady() {
    if (m_lifted || !m_mainVideoEnded || !m_hostReady) return;
    m_lifted = true;
    foundation::log::info(kLiftedMessage);
    if (onLifted) onLifted();
    auto root = view();
    std::weak_ptr<VRNBasePlayerView> weakMain = videoPlayerMain, weakLoop = videoPlayerLoop;
    View::animateWithDuration(
        kFadeDuration, [root] { root->setAlpha(0); },
        [weakMain, weakLoop](bool) {
            if (auto m = weakMain.lock()) m->setHidden(true);
            if (auto l = weakLoop.lock()) l->play();
        });
}

void VideoLaunchScreenVC::appWillResignActive() {
    for (auto& weak : {videoPlayerLoop, videoPlayerMain}) {
        if (auto p = weak.lock()) {
            p->pause();
            p->enableCurrenPlayerScreenShot(true);
        }
    }
}

void VideoLaunchScreenVC::appDidBecomeActive() {
    // Each player view forwards the activation, so this runs once per player: resume only
    // the video that is on show (the loop once the first one has ended, else the first),
    // which also keeps a finished first video from being played past its end.
    if (auto loop = videoPlayerLoop.lock()) {
        loop->enableCurrenPlayerScreenShot(false);
        if (m_mainVideoEnded) loop->play();
    }
    if (auto main = videoPlayerMain.lock()) {
        main->enableCurrenPlayerScreenShot(false);
        if (!m_mainVideoEnded) main->play();
    }
}

void VideoLaunchScreenVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    foundation::UserDefaults::standard().setBool(kShouldHideStatusBar, false);
}

void VideoLaunchScreenVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    removePlayers();
}

void VideoLaunchScreenVC::removePlayers() {
    // The overlay outlives its removal (the launch sequence keeps it): without this the loop
    // video would go on playing off screen for the rest of the run.
    for (auto& weak : {videoPlayerMain, videoPlayerLoop}) {
        if (auto p = weak.lock()) {
            p->pause();
            p->removeCurrentPlayerItemFromPlayer();
        }
    }
    videoPlayerMain.reset();
    videoPlayerLoop.reset();
}

bool VideoLaunchScreenVC::isIPhoneXRatioDevice() const {
    const Size screen = ViewController::screenSize();
    if (screen.height <= 0) return false;
    return static_cast<long>(std::trunc(screen.width / screen.height * 100)) == 46;
}

} // namespace tintora
