#pragma once
// The full player view: the shared player machinery plus a stop-on-the-last-frame mode,
// a switch that makes taps do nothing, and a still of the current frame that can be laid
// over the player (while the app is in the background, for instance). The end of the item
// is reported to the owner with `playerReachEnd` and `actionForPlayerReachEnd`.

#include "ui/PlayerViewBase.h"

namespace tintora {

class VRNBasePlayerView : public PlayerViewBase {
public:
    using PlayerViewBase::PlayerViewBase;
    static std::shared_ptr<VRNBasePlayerView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNBasePlayerView>(frame);
    }
    std::string className() const override { return "VRNBasePlayerView"; }

    void appWillResignActive() override;
    void tapDetected() override;
    // Shows (true) or hides (false) a still of the current frame over the player.
    void enableCurrenPlayerScreenShot(bool enable);

    bool boolShouldPauseAtEnd = false;
    bool boolDisableUserInteraction = false;
    std::shared_ptr<platform::ui::ImageView> imgViewPlayerCurrentFrame;

protected:
    void handleItemEnd() override;
};

} // namespace tintora
