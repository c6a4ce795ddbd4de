/*
 * Handles what the shared player does at the end of an item, when the app leaves the foreground
 * and on a tap, and can cover it with a still. The resign and end paths deactivate the player
 * before they call the owner, which may be absent.
 */
#include "ui/VRNBasePlayerView.h"

#include "platform/foundation/Log.h"

namespace tintora {

using namespace platform::ui;

void VRNBasePlayerView::appWillResignActive() {
    makePlayerDeactive();
    if (auto o = owner()) o->appWillResignActive();
}

void VRNBasePlayerView::tapDetected() {
    if (boolDisableUserInteraction) return;
    playAction();
}

void VRNBasePlayerView::handleItemEnd() {
    // Pausing leaves the position alone, so playback stays at the end; otherwise the player and
    // the progress both go back to 0 before the owner is told.
    if (boolShouldPauseAtEnd) {
        makePlayerDeactive();
    } else {
        if (avPlayer) avPlayer->seek(0, true);
        setPlayerProgress(0);
        makePlayerDeactive();
    }
    // The owner may drop this view from its callbacks.
    auto keep = shared_from_this();
    if (auto o = owner()) {
        o->playerReachEnd();
        o->actionForPlayerReachEnd(*this);
    }
}

void VRNBasePlayerView::enableCurrenPlayerScreenShot(bool enable) {
    // Built on first use and then reused; hiding it keeps the last snapshot.
    if (!imgViewPlayerCurrentFrame) {
        imgViewPlayerCurrentFrame = make<ImageView>(frame());
        imgViewPlayerCurrentFrame->contentMode = ContentMode::ScaleAspectFit;
        imgViewPlayerCurrentFrame->accessibilityIdentifier = "imgViewPlayerCurrentFrame";
        addSubview(imgViewPlayerCurrentFrame);
    }
    if (enable) {
        imgPlayerSnapshot = getAVPlayerScreenshot();
        imgViewPlayerCurrentFrame->setImage(imgPlayerSnapshot);
        imgViewPlayerCurrentFrame->setHidden(false);
    } else {
        imgViewPlayerCurrentFrame->setHidden(true);
    }
    platform::foundation::log::info(std::string("enableCurrenPlayerScreenShot ") + (enable ? "YES" : "NO") +
                                    " => " + (imgViewPlayerCurrentFrame->isHidden() ? "YES" : "NO"));
}

} // namespace tintora
