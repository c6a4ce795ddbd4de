#pragma once
// What a player view tells the screen that owns it. Every member is optional: the
// defaults do nothing, which is how an owner "does not implement" a call. The player views
// call only the last four; the others are for owners that drive players themselves.

#include <memory>

namespace platform::ui {
class View;
}

namespace tintora {

class VRNBasePlayerView;

class ViewControllerProtocol {
public:
    virtual ~ViewControllerProtocol() = default;

    virtual void updateViews(const std::shared_ptr<platform::ui::View>& view) { (void)view; }
    virtual void updatePlayer() {}
    virtual void syncPlayerProgress(double progress, bool manual) {
        (void)progress;
        (void)manual;
    }
    virtual void playerReachEnd() {}
    virtual void appDidBecomeActive() {}
    virtual void appWillResignActive() {}
    virtual void actionForPlayerReachEnd(VRNBasePlayerView& playerView) { (void)playerView; }
};

} // namespace tintora
