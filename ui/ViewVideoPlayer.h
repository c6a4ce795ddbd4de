#pragma once
// The project screen's video player: a PlayerView that drives its own player over its own
// item (the inherited tap toggle and progress act on the PlayerView player, which this
// class never sets), with a play button showing "play.png" while paused and a loading
// overlay with the status progress overlay while the player is being made.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Button.h"
#include "ui/PlayerView.h"

#include <memory>

namespace tintora {

class ViewVideoPlayer : public PlayerView {
public:
    using PlayerView::PlayerView;
    ~ViewVideoPlayer() override;
    static std::shared_ptr<ViewVideoPlayer> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<ViewVideoPlayer>(frame);
    }
    std::string className() const override { return "ViewVideoPlayer"; }

    // Seconds the loading overlay stays up at most once it is shown.
    static constexpr double kLoadingOverlayTimeout = 10.0;
    static constexpr double kLoadingFadeIn = 0.5;
    static constexpr double kLoadingFadeOut = 0.2;
    static constexpr const char* kProcessingText = "Processing..";
    static constexpr const char* kPlayImageName = "play";

    void initialize();
    void regenerateVideoCompositionAndSetToPlayer();
    void playVideo();
    void pauseVideo();
    void showProgressView();
    void hideProgressView();
    // The did-play-to-end notification about `item`.
    void playerReachEnd(const platform::media::PlayerItem* item);
    // What the play button does: pause while playing, else play.
    void btnPlayPressed();

    std::shared_ptr<platform::media::PlayerItem> avplayerItem;
    std::shared_ptr<platform::media::Player> avPlayer;
    std::shared_ptr<platform::ui::View> synchronizedLayer;
    bool isPlaying = false;
    long intSelectedProject = 0;
    std::shared_ptr<platform::ui::Button> btnPlay;
    std::shared_ptr<platform::ui::View> viewPlayerLoadingOverlay;

private:
    platform::foundation::ObserverToken m_reachEndToken;
    std::shared_ptr<platform::foundation::Timer> m_hideTimer;
};

} // namespace tintora
