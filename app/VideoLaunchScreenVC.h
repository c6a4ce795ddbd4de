#pragma once
// The launch overlay: the first launch video plays once and stops on its last frame; when
// it ends the loop video takes over behind it, its delegate (the launch sequence) is told,
// and the overlay fades to transparent in 0.5 s, lifting off the screen under it: at once
// when that screen is ready, else as soon as it says so. The first video failing to play
// counts as its end, so the overlay never waits for an end that will not come.

#include "platform/foundation/Bundle.h"
#include "platform/media/Asset.h"
#include "platform/ui/ViewController.h"
#include "ui/VRNBasePlayerView.h"
#include "ui/ViewControllerProtocol.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class VideoLaunchScreenVC : public platform::ui::ViewController, public ViewControllerProtocol {
public:
    static constexpr const char* kStoryboardName = "VideoLaunchScreenVC";
    static constexpr const char* kSceneIdentifier = "VideoLaunchScreenVC";
    static constexpr const char* kPadSceneIdentifier = "VideoLaunchScreenVC_iPad";
    static constexpr const char* kShouldHideStatusBar = "ShouldHideStatusBar";
    static constexpr const char* kVideoExtension = "mp4";
    static constexpr double kFadeDuration = 0.5;

    std::string className() const override { return "VideoLaunchScreenVC"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    void initVideoPlayers();
    static constexpr const char* kMainVideoName = "splash_video_main";
    static constexpr const char* kLoopVideoName = "splash_video_loop";
    virtual std::string getMainSplashVideoName() const { return kMainVideoName; }
    virtual std::string getLoopSplashVideoName() const { return kLoopVideoName; }
    void actionForPlayerReachEnd(VRNBasePlayerView& playerView) override;
    void appWillResignActive() override;
    void appDidBecomeActive() override;
    // Stops both players, lets go of their items and forgets both outlets.
    void removePlayers();
    bool isIPhoneXRatioDevice() const;

    std::weak_ptr<VRNBasePlayerView> videoPlayerMain;
    std::weak_ptr<VRNBasePlayerView> videoPlayerLoop;
    bool boolPlayerIsReady = false;
    std::weak_ptr<ViewControllerProtocol> viewCtrlDelegate;
    // Where the two videos are looked up; unset means the default video bundle.
    std::shared_ptr<platform::foundation::Bundle> videoBundle;
    // The bundle every new overlay looks its videos up in; unset (the default) means the
    // main bundle. A packager or a test may point it elsewhere.
    static void setDefaultVideoBundle(std::shared_ptr<platform::foundation::Bundle> bundle);
    static std::shared_ptr<platform::foundation::Bundle> defaultVideoBundle();

    // True once the first video has ended (or failed) and the loop video has taken over.
    bool mainVideoEnded() const { return m_mainVideoEnded; }
    // The screen under the overlay is ready to take touches; the overlay fades once that and
    // the first video's end have both happened.
    void hostScreenReady();
    bool isHostScreenReady() const { return m_hostReady; }
    // True once the overlay has begun to fade (from then on touches reach the screen under it).
    bool hasLifted() const { return m_lifted; }
    static constexpr const char* kLiftedMessage = "VideoLaunch: home takes touches";
    // Called as the overlay lifts.
    std::function<void()> onLifted;

    // Starts reading both videos of the default video bundle (probed on a background queue),
    // so that the players made when the overlay appears find them ready instead of waiting
    // for the probe then.
    static void preloadVideos();

private:
    std::shared_ptr<platform::media::Asset> assetNamed(const std::string& name) const;
    static std::string videoPath(const platform::foundation::Bundle& bundle, const std::string& name);
    void liftIfReady();
    bool m_mainVideoEnded = false;
    bool m_hostReady = false;
    bool m_lifted = false;
};

} // namespace tintora
