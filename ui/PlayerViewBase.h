#pragma once
// What the app's player views share: a view showing a player (its "layer" is a
// PlayerLayer), one item at a time built from an asset or a URL, a progress bar with two
// time labels, a loading still that fades once the item is ready (or goes after about
// 3 s when it never is), a periodic progress observer, pause on resigning active, and the
// end of the item reported to the owner. The subclasses differ only in the hooks below.
//
// Main thread only. The readiness polls run on the run loop's clock (0.01 s steps), so
// tests drive them with the virtual clock.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/PlayerLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "ui/PlayerViewProtocol.h"
#include "ui/VRPlayerTimeLabel.h"
#include "ui/ViewControllerProtocol.h"
#include "vrnkit/VideoExportModel.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class PlayerViewBase : public platform::ui::View, public PlayerViewProtocol {
public:
    // The readiness polls: this many steps of this many seconds (about 3 s).
    static constexpr double kReadyPollStep = 0.01;
    static constexpr int kReadyPollLimit = 300;
    // Seconds of the loading still's fade once the item is ready.
    static constexpr double kReadyFadeDuration = 0.5;
    // The progress observer's period: often enough for a smooth bar, not a flood of redraws.
    static constexpr double kProgressInterval = 1.0 / 30.0;

    // A pixel-buffer output attached to an item, from which stills of the current frame
    // are copied (32-bit BGRA). Only items built from an asset get one.
    struct ItemVideoOutput {
        std::weak_ptr<platform::media::PlayerItem> item;
        std::string pixelFormat = "BGRA32";
        // The frame shown at `itemTime`; nullptr without one.
        platform::graphics::ImagePtr copyPixelBufferForItemTime(double itemTime) const;
    };

    PlayerViewBase();
    explicit PlayerViewBase(const platform::ui::Rect& frame);
    ~PlayerViewBase() override;
    void didCreate() override;

    // What a nib-loaded view does after loading: the tap recogniser, then the notifications.
    virtual void awakeFromNib();
    // Observes the app going inactive and coming back; clears the ready flag. Idempotent.
    void registerNotification();
    virtual void appWillResignActive();
    void appDidBecomeActive();

    void setup(const std::shared_ptr<vrnkit::VideoExportModel>& model, bool shouldSetPlayer);
    void setupWith(const std::shared_ptr<platform::media::Asset>& asset, bool shouldSetPlayer);
    void updatePlayerAndPlayerItemWithAsset(const std::shared_ptr<platform::media::Asset>& asset,
                                            const std::shared_ptr<void>& videoComposition,
                                            const std::shared_ptr<void>& audioMix, bool shouldSetPlayer);
    void createPlayerWithURL(const std::string& url, bool shouldSetPlayer);

    void makePlayerActive();
    void makePlayerDeactive();
    void play() override { makePlayerActive(); }
    void pause() override { makePlayerDeactive(); }
    void stop() override;
    void seekTime(double seconds) override;
    void playAction();
    void addGesturesToView();
    virtual void tapDetected() = 0;

    void makePlayerActiveWhenPlayerItemReadyForPlay();
    void forceRemoveImgViewPlayerSnapshot();

    std::shared_ptr<platform::media::Player> player() const { return m_layer->player(); }
    void setPlayer(const std::shared_ptr<platform::media::Player>& player);
    const std::shared_ptr<platform::media::PlayerLayer>& playerLayer() const { return m_layer; }

    void addPlayerObserverForItem(const std::shared_ptr<platform::media::PlayerItem>& item);
    void removePlayerObserverForItem(const std::shared_ptr<platform::media::PlayerItem>& item);
    // The item's status changed (the stand-in for observing "status").
    void observeItemStatus(const std::shared_ptr<platform::media::PlayerItem>& item);
    // The end of the item (did-play-to-end), handled on the main queue.
    void itemDidFinishPlaying();

    void timeController();
    void removePlayerTimeObserver();
    void setPlayerProgress(double seconds);
    void updateProgressWithCurrentTime(double current, double end);
    double getCurrentTime() const;
    std::shared_ptr<platform::media::PlayerItem> getAVPlayerItem() const { return avPlayerItem; }
    void setPlayerVolume(float volume);
    platform::graphics::ImagePtr getAVPlayerScreenshot();
    void createCurrentPlayerSnapshot();
    void removeCurrentPlayerItemFromPlayer();
    bool getIsPLayerItemReadyForPlay() const { return isPLayerItemReadyForPlay; }

    // Draws the player's current frame by the video gravity.
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
    void layoutSubviews() override;

    std::shared_ptr<platform::media::Player> avPlayer;
    std::shared_ptr<platform::media::PlayerItem> avPlayerItem;
    std::shared_ptr<ItemVideoOutput> avPlayerItemVideoOutput;
    bool isProgressComponentsVisible = false;
    platform::graphics::ImagePtr imgPlayerSnapshot;
    bool isPLayerItemReadyForPlay = false;
    bool isAnimationBlockInitiated = false;
    std::shared_ptr<platform::ui::ImageView> imgViewPlayerSnapshot;
    platform::media::Player::TimeObserverToken idTimeObserver;
    bool isPlayerActive = false;
    std::shared_ptr<vrnkit::VideoExportModel> model;
    std::weak_ptr<ViewControllerProtocol> viewCtrlDelegate;
    std::weak_ptr<platform::ui::Button> playButton;
    std::weak_ptr<VRPlayerTimeLabel> lblSeekTimeEnd;
    std::weak_ptr<VRPlayerTimeLabel> lblSeekTimeStart;
    std::weak_ptr<platform::ui::View> progressForgroundView;
    std::weak_ptr<platform::ui::View> progressBackgroundView;
    // The player layer's video-gravity name; unset keeps the layer's default.
    std::optional<std::string> videoGravity;

protected:
    // The hooks of the subclasses.
    virtual void handleItemEnd() = 0;
    virtual void observerRemovalFailed() {}
    virtual void screenshotCameOutEmpty() {}

    std::shared_ptr<ViewControllerProtocol> owner() const { return viewCtrlDelegate.lock(); }
    void rebuild(std::shared_ptr<platform::media::PlayerItem> item, bool withVideoOutput,
                 bool shouldSetPlayer);

private:
    // Polls `isPLayerItemReadyForPlay` every kReadyPollStep seconds, at most kReadyPollLimit
    // times; `done(becameReady)` runs once at the end.
    std::shared_ptr<platform::foundation::Timer> startReadyPoll(std::function<void(bool becameReady)> done);

    std::shared_ptr<platform::media::PlayerLayer> m_layer;
    std::weak_ptr<platform::media::Player> m_observedPlayer; // the player idTimeObserver belongs to
    std::weak_ptr<platform::media::PlayerItem> m_observedItem;
    platform::foundation::ObserverToken m_statusToken, m_endToken, m_failToken;
    platform::foundation::ObserverToken m_resignToken, m_activeToken;
    std::shared_ptr<platform::foundation::Timer> m_fallbackPoll, m_playWhenReadyPoll;
    std::shared_ptr<platform::ui::TapGestureRecognizer> m_tap;
    bool m_rasterize = false;
    double m_rasterizationScale = 1;
};

} // namespace tintora
