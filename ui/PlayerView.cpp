/*
 * Handles the end of playback by rewinding, resetting the progress and then telling the owner; the
 * other two handlers only log.
 */
#include "ui/PlayerView.h"

#include "platform/foundation/Log.h"

namespace tintora {

void PlayerView::handleItemEnd() {
    if (avPlayer) avPlayer->seek(0, true);
    setPlayerProgress(0);
    makePlayerDeactive();
    // Keeps this view alive if the owner drops its last reference during the callback.
    auto keep = shared_from_this();
    if (auto o = owner()) o->playerReachEnd();
}

void PlayerView::observerRemovalFailed() {
    platform::foundation::log::info("Observer not exist");
}

void PlayerView::screenshotCameOutEmpty() {
    platform::foundation::log::info("PlayerView: no still of the current frame");
}

} // namespace tintora
