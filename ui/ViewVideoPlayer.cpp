/*
 * Plays one item in a view with a play button and a loading overlay. Set avplayerItem before
 * initialize(), which registers for the end of playback, builds the player and starts it. The play
 * button's image and isPlaying change together in playVideo and pauseVideo, and reaching the end
 * rewinds and pauses. Callbacks hold the view weakly, so a late one does nothing once the view is
 * gone.
 */
#include "ui/ViewVideoPlayer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/ImageEffects.h"

namespace tintora {

using namespace platform::ui;
namespace media = platform::media;
namespace foundation = platform::foundation;

ViewVideoPlayer::~ViewVideoPlayer() {
    if (m_hideTimer) m_hideTimer->invalidate();
}

void ViewVideoPlayer::initialize() {
    // Before the first player is made this is null and names no particular item, so playerReachEnd
    // checks the item itself.
    const void* item = avPlayer && avPlayer->currentItem() ? avPlayer->currentItem().get() : nullptr;
    std::weak_ptr<View> weak = weak_from_this();
    m_reachEndToken = foundation::NotificationCenter::defaultCenter().addObserver(
        media::PlayerItem::didPlayToEndTimeNotification, item, [weak](const foundation::Notification& n) {
            if (auto self = std::static_pointer_cast<ViewVideoPlayer>(weak.lock()))
                self->playerReachEnd(static_cast<const media::PlayerItem*>(n.object));
        });
    regenerateVideoCompositionAndSetToPlayer();
    playVideo();
}

void ViewVideoPlayer::regenerateVideoCompositionAndSetToPlayer() {
    showProgressView();
    // A repeated call replaces the old layer instead of stacking another. The new one lies on top
    // but takes no touches.
    if (synchronizedLayer) synchronizedLayer->removeFromSuperview();
    synchronizedLayer = View::create(bounds());
    synchronizedLayer->setClipsToBounds(true);
    synchronizedLayer->userInteractionEnabled = false;
    synchronizedLayer->accessibilityIdentifier = "synchronizedLayer";
    synchronizedLayer->addSubview(View::create(bounds()));
    addSubview(synchronizedLayer);
    avPlayer = media::Player::create(avplayerItem);
    setPlayer(avPlayer);
    avPlayer->seek(0);
    hideProgressView();
}

void ViewVideoPlayer::playVideo() {
    if (avPlayer) avPlayer->play();
    isPlaying = true;
    if (btnPlay) btnPlay->setImage(nullptr);
}

void ViewVideoPlayer::pauseVideo() {
    if (btnPlay)
        btnPlay->setImage(ImageEffects::vrn_imageWithName(kPlayImageName, foundation::Bundle::main()));
    if (avPlayer) avPlayer->pause();
    isPlaying = false;
}

void ViewVideoPlayer::btnPlayPressed() {
    if (isPlaying)
        pauseVideo();
    else
        playVideo();
}

void ViewVideoPlayer::showProgressView() {
    ProgressHUD::showStatus(kProcessingText, false);
    if (btnPlay && btnPlay->superview())
        ProgressHUD::setStatusCenter(btnPlay->superview()->convertPointTo(btnPlay->center(), nullptr));
    if (btnPlay) btnPlay->setHidden(true);
    // Without an overlay there is no fade and no timeout; the status stays until hideProgressView
    // is called.
    if (!viewPlayerLoadingOverlay) return;
    viewPlayerLoadingOverlay->setHidden(false);
    viewPlayerLoadingOverlay->setAlpha(0);
    auto overlay = viewPlayerLoadingOverlay;
    std::weak_ptr<View> weak = weak_from_this();
    View::animateWithDuration(
        kLoadingFadeIn, [overlay] { overlay->setAlpha(1); },
        [weak](bool) {
            auto self = std::static_pointer_cast<ViewVideoPlayer>(weak.lock());
            if (!self) return;
            // The countdown starts after the 0.5 s fade, so the timeout comes about 10.5 s after
            // showing. Dropping the old timer keeps an earlier showing from cutting this one
            // short.
            if (self->m_hideTimer) self->m_hideTimer->invalidate();
            self->m_hideTimer = foundation::RunLoop::main().schedule(kLoadingOverlayTimeout, [weak] {
                if (auto s = std::static_pointer_cast<ViewVideoPlayer>(weak.lock())) s->hideProgressView();
            });
        });
}

void ViewVideoPlayer::hideProgressView() {
    // A timer that fires after the overlay has already been hidden ends here.
    if (viewPlayerLoadingOverlay && viewPlayerLoadingOverlay->isHidden()) return;
    if (viewPlayerLoadingOverlay) viewPlayerLoadingOverlay->setAlpha(1);
    // With no overlay the animation still runs, as its completion dismisses the status and brings
    // the play button back.
    auto overlay = viewPlayerLoadingOverlay;
    std::weak_ptr<View> weak = weak_from_this();
    View::animateWithDuration(
        kLoadingFadeOut,
        [overlay] {
            if (overlay) overlay->setAlpha(0);
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<ViewVideoPlayer>(weak.lock());
            if (!self) return;
            ProgressHUD::dismissStatus();
            if (self->viewPlayerLoadingOverlay) self->viewPlayerLoadingOverlay->setHidden(true);
            if (self->btnPlay) self->btnPlay->setHidden(false);
        });
}

void ViewVideoPlayer::playerReachEnd(const media::PlayerItem* item) {
    // Only the addresses are compared; the item is not dereferenced.
    if (!avPlayer || !item || avPlayer->currentItem().get() != item) {
        foundation::log::info("ViewVideoPlayer: end of another item ignored");
        return;
    }
    // Rewinds as well as pausing, so the next press of the play button starts from the beginning.
    avPlayer->seek(0);
    pauseVideo();
}

} // namespace tintora
