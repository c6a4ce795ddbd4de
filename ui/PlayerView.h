#pragma once
// The plainer player view: the shared player machinery where a tap always toggles
// playback, resigning active only pauses, and the end always rewinds to the first frame
// and tells the owner `playerReachEnd`.

#include "ui/PlayerViewBase.h"

namespace tintora {

class PlayerView : public PlayerViewBase {
public:
    using PlayerViewBase::PlayerViewBase;
    static std::shared_ptr<PlayerView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<PlayerView>(frame);
    }
    std::string className() const override { return "PlayerView"; }

    void tapDetected() override { playAction(); }

protected:
    void handleItemEnd() override;
    void observerRemovalFailed() override;
    void screenshotCameOutEmpty() override;
};

} // namespace tintora
