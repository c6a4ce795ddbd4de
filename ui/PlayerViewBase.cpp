/*
 * Builds a player around one item at a time, shows it through a player layer, and keeps the play
 * button, progress bar and loading still in step with it. The asset and URL entry points end in
 * rebuild, which detaches observers from the old item and player before replacing them, then
 * starts a fresh progress observer and readiness poll. Readiness is a flag shared by the status
 * observer, which sets it after the still has faded, and the polls, which give up waiting after
 * about three seconds. Playback state is likewise a flag, changed by the play and pause methods
 * and read by the tap toggle.
 */
#include "ui/PlayerViewBase.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace media = platform::media;
namespace foundation = platform::foundation;
namespace log = platform::foundation::log;

namespace {

// Whole seconds toward zero; a time that is not a number reads as zero.
long wholeSeconds(double seconds) {
    // Infinity is caught here as well as NaN, because casting either to long is undefined. Finite
    // values drop their fraction: 3.9 gives 3 and -0.5 gives 0.
    if (!std::isfinite(seconds)) return 0;
    return static_cast<long>(seconds);
}

ContentMode contentModeForGravity(media::VideoGravity gravity) {
    switch (gravity) {
    case media::VideoGravity::ResizeAspectFill:
        return ContentMode::ScaleAspectFill;
    case media::VideoGravity::Resize:
        return ContentMode::ScaleToFill;
    case media::VideoGravity::ResizeAspect:
        break;
    }
    // ResizeAspect breaks out of the switch to arrive here, so a gravity value without a case of
    // its own would also be fitted whole inside the view.
    return ContentMode::ScaleAspectFit;
}

} // namespace

platform::graphics::ImagePtr
PlayerViewBase::ItemVideoOutput::copyPixelBufferForItemTime(double itemTime) const {
    // The link to the item is weak, so an output never keeps a replaced item alive. Once rebuild
    // has cut the link, anyone still holding the old output gets nullptr.
    auto source = item.lock();
    return source ? source->frameImageAt(itemTime) : nullptr;
}

// Both constructors create the layer at once, since setPlayer, draw and the inline player()
// dereference it without a null check.
PlayerViewBase::PlayerViewBase() : m_layer(media::PlayerLayer::create()) {}

PlayerViewBase::PlayerViewBase(const Rect& frame) : View(frame), m_layer(media::PlayerLayer::create()) {}

// The callbacks hold only weak references to the view, but the player may be shared and outlive
// it, so the time observer has to be taken off explicitly. Stopping the polls spares them a last
// tick that would find no view.
PlayerViewBase::~PlayerViewBase() {
    if (m_fallbackPoll) m_fallbackPoll->invalidate();
    if (m_playWhenReadyPoll) m_playWhenReadyPoll->invalidate();
    removePlayerTimeObserver();
}

void PlayerViewBase::didCreate() {
    setBackgroundColor(Color::black());
    // Aspect-fill drawing can extend past the view's edges; clipping trims that overflow.
    setClipsToBounds(true);
    m_layer->setBounds(bounds());
}

void PlayerViewBase::awakeFromNib() {
    addGesturesToView();
    registerNotification();
}

void PlayerViewBase::registerNotification() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Both callbacks capture a bare this, so the registrations must not outlive the view; that is
    // why their tokens are kept as members. Registering again assigns over the old tokens.
    m_resignToken = center.addObserver(Application::WillResignActiveNotification, nullptr,
                                       [this](const foundation::Notification&) { appWillResignActive(); });
    m_activeToken = center.addObserver(Application::DidBecomeActiveNotification, nullptr,
                                       [this](const foundation::Notification&) { appDidBecomeActive(); });
    // Register before loading an item: clearing the flag after the fade has finished would make a
    // later play-when-ready request wait for the poll to run out.
    isPLayerItemReadyForPlay = false;
}

void PlayerViewBase::appWillResignActive() {
    makePlayerDeactive();
}

void PlayerViewBase::appDidBecomeActive() {
    // Nothing resumes here. The view stays paused after coming back unless the owner, if there
    // still is one, or a tap starts it again.
    if (auto o = owner()) o->appDidBecomeActive();
}

// ---- building the player

void PlayerViewBase::setup(const std::shared_ptr<vrnkit::VideoExportModel>& m, bool shouldSetPlayer) {
    // A null model leaves the current player, item and progress as they were.
    if (!m) return;
    model = m;
    updatePlayerAndPlayerItemWithAsset(m->composition, m->avVidCompositionPlayable, m->audioMix,
                                       shouldSetPlayer);
    setPlayerProgress(0);
}

void PlayerViewBase::setupWith(const std::shared_ptr<media::Asset>& asset, bool shouldSetPlayer) {
    updatePlayerAndPlayerItemWithAsset(asset, nullptr, nullptr, shouldSetPlayer);
}

void PlayerViewBase::updatePlayerAndPlayerItemWithAsset(const std::shared_ptr<media::Asset>& asset,
                                                        const std::shared_ptr<void>& videoComposition,
                                                        const std::shared_ptr<void>& audioMix,
                                                        bool shouldSetPlayer) {
    // The media layer has no compositions or mixes yet: an item plays its asset as it is.
    (void)videoComposition;
    (void)audioMix;
    if (!asset) {
        log::warning("Player view: no asset to play");
        return;
    }
    rebuild(media::PlayerItem::create(asset), true, shouldSetPlayer);
}

void PlayerViewBase::createPlayerWithURL(const std::string& url, bool shouldSetPlayer) {
    // Items from a URL get no video output, so getAVPlayerScreenshot returns nullptr for them and
    // a snapshot of them is a black still with a spinner.
    rebuild(media::PlayerItem::create(url), false, shouldSetPlayer);
}

// Swaps in a new item and player. With shouldSetPlayer false the layer is left alone and goes on
// showing the player it had, while avPlayer and the transport methods already refer to the new
// one; the caller then has to call setPlayer itself.
void PlayerViewBase::rebuild(std::shared_ptr<media::PlayerItem> item, bool withVideoOutput,
                             bool shouldSetPlayer) {
    // The progress observer leaves the player that added it before that player goes.
    removePlayerTimeObserver();
    if (shouldSetPlayer) avPlayer.reset();
    // This must run while avPlayerItem still names the old item, because removal compares it with
    // the item recorded when the observers were added.
    removePlayerObserverForItem(avPlayerItem);
    if (avPlayerItemVideoOutput) avPlayerItemVideoOutput->item.reset();
    isPLayerItemReadyForPlay = false;
    // Clearing both flags lets the new item run its own fade and keeps the poll started below from
    // seeing the old item's readiness.
    isAnimationBlockInitiated = false;
    avPlayerItem.reset();
    avPlayerItemVideoOutput.reset();

    avPlayerItem = std::move(item);
    if (withVideoOutput) {
        avPlayerItemVideoOutput = std::make_shared<ItemVideoOutput>();
        avPlayerItemVideoOutput->item = avPlayerItem;
    }
    avPlayer = media::Player::create(avPlayerItem);
    addPlayerObserverForItem(avPlayerItem);
    if (shouldSetPlayer) setPlayer(avPlayer);

    // The new player has not been started, so this brings the button and isPlayerActive back in
    // line with it, even if the old one was playing.
    makePlayerDeactive();
    timeController();
    // Starts the time limit for the loading still. It has to follow the clearing of the ready
    // flag, or the first tick would count the item as ready and leave the still in place.
    forceRemoveImgViewPlayerSnapshot();
    setPlayerProgress(0);
}

// Changes only what is displayed. Play, pause, seek and volume go to avPlayer, so passing a
// different player here leaves those controls on the old one.
void PlayerViewBase::setPlayer(const std::shared_ptr<media::Player>& p) {
    m_layer->setPlayer(p);
    m_rasterize = true;
    m_rasterizationScale = Screen::main().scale();
    if (videoGravity) m_layer->setVideoGravity(*videoGravity);
    setNeedsDisplay();
}

// ---- transport

void PlayerViewBase::makePlayerActive() {
    if (auto b = playButton.lock()) b->setHidden(true);
    if (avPlayer) avPlayer->play();
    // The flag records the last request, not what the player is doing: it becomes true even
    // without a player, and playAction toggles on it.
    isPlayerActive = true;
}

void PlayerViewBase::makePlayerDeactive() {
    if (auto b = playButton.lock()) b->setHidden(false);
    if (avPlayer) avPlayer->pause();
    isPlayerActive = false;
}

void PlayerViewBase::stop() {
    // Pausing first keeps a running player from playing on from the start after the seek.
    makePlayerDeactive();
    if (avPlayer) avPlayer->seek(0, true);
}

void PlayerViewBase::seekTime(double seconds) {
    if (!avPlayer) return;
    if (seconds != 0)
        avPlayer->seek(seconds, true);
    else
        avPlayer->seek(seconds);
}

void PlayerViewBase::playAction() {
    if (isPlayerActive)
        makePlayerDeactive();
    else
        makePlayerActive();
}

void PlayerViewBase::addGesturesToView() {
    // A second recogniser would call tapDetected twice for one tap, and a toggle run twice cancels
    // itself.
    if (m_tap) return;
    // The view owns the recogniser, so a strong reference in its handler would form a cycle and
    // neither would be freed.
    std::weak_ptr<View> weak = weak_from_this();
    m_tap = TapGestureRecognizer::create([weak](TapGestureRecognizer&) {
        if (auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock())) self->tapDetected();
    });
    addGestureRecognizer(m_tap);
}

void PlayerViewBase::setPlayerVolume(float volume) {
    if (avPlayer) avPlayer->setVolume(volume);
}

double PlayerViewBase::getCurrentTime() const {
    return avPlayer ? avPlayer->currentTime() : 0.0;
}

// ---- readiness

std::shared_ptr<foundation::Timer> PlayerViewBase::startReadyPoll(std::function<void(bool)> done) {
    struct PollState {
        int sleeps = 0;
        // The timer owns the closure and the closure owns this state, so a strong pointer back to
        // the timer would keep all three alive.
        std::weak_ptr<foundation::Timer> timer;
    };
    auto state = std::make_shared<PollState>();
    std::weak_ptr<View> weak = weak_from_this();
    auto timer = foundation::RunLoop::main().schedule(
        kReadyPollStep,
        [weak, state, done] {
            auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
            bool ready = self && self->isPLayerItemReadyForPlay;
            bool exhausted = ++state->sleeps >= kReadyPollLimit;
            if (!self || ready || exhausted) {
                if (auto t = state->timer.lock()) t->invalidate();
                if (self) done(ready);
            }
        },
        kReadyPollStep);
    state->timer = timer;
    return timer;
}

void PlayerViewBase::forceRemoveImgViewPlayerSnapshot() {
    // Only one fallback may be pending, or the previous item's time limit could remove the new
    // item's still too early.
    if (m_fallbackPoll) m_fallbackPoll->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    m_fallbackPoll = startReadyPoll([weak](bool becameReady) {
        // When the item became ready, the fade's completion has already removed the still, so only
        // a timeout needs work.
        if (becameReady) return;
        auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
        if (!self) return;
        // After a timeout the flag means that waiting is over, not that the item can play.
        self->isPLayerItemReadyForPlay = true;
        if (self->imgViewPlayerSnapshot) self->imgViewPlayerSnapshot->removeFromSuperview();
    });
}

void PlayerViewBase::makePlayerActiveWhenPlayerItemReadyForPlay() {
    std::weak_ptr<View> weak = weak_from_this();
    // The result is ignored on purpose of the wait: playback is requested after a timeout as well
    // as after real readiness.
    auto start = [weak](bool) {
        auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
        if (!self) return;
        if (self->imgViewPlayerSnapshot) self->imgViewPlayerSnapshot->removeFromSuperview();
        self->isPLayerItemReadyForPlay = true;
        self->makePlayerActive();
    };
    if (m_playWhenReadyPoll) m_playWhenReadyPoll->invalidate();
    if (isPLayerItemReadyForPlay) {
        // Even when the item is ready, starting goes through the main queue, so playback has not
        // begun when this method returns.
        foundation::dispatch::main().async([start] { start(true); });
        return;
    }
    m_playWhenReadyPoll = startReadyPoll(start);
}

// ---- item observers

void PlayerViewBase::addPlayerObserverForItem(const std::shared_ptr<media::PlayerItem>& item) {
    if (!item) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<View> weak = weak_from_this();
    // A weak item keeps the observer's closure from prolonging the item's life.
    std::weak_ptr<media::PlayerItem> weakItem = item;
    m_statusToken = center.addObserver(media::PlayerItem::statusDidChangeNotification, item.get(),
                                       [this, weakItem](const foundation::Notification&) {
                                           if (auto i = weakItem.lock()) observeItemStatus(i);
                                       });
    m_endToken = center.addObserver(media::PlayerItem::didPlayToEndTimeNotification, item.get(),
                                    [weak](const foundation::Notification&) {
                                        // The end is handled in a later turn of the main queue.
                                        // The view may be destroyed in between, hence the weak
                                        // reference here where the status observer uses this.
                                        foundation::dispatch::main().async([weak] {
                                            auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
                                            if (self) self->itemDidFinishPlaying();
                                        });
                                    });
    // An item that cannot be played never reaches its end: it ends here, so an owner that
    // waits for the end (a launch overlay, a looping player) does not wait for ever.
    m_failToken = center.addObserver(
        media::PlayerItem::failedToPlayToEndTimeNotification, item.get(),
        [weak](const foundation::Notification& n) {
            auto reason = n.userInfo.find(media::PlayerItem::failedToPlayToEndTimeErrorKey);
            log::warning("Player item failed to play: " + (reason != n.userInfo.end()
                                                               ? reason->second.toString()
                                                               : std::string("(no reason)")));
            foundation::dispatch::main().async([weak] {
                auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
                if (self) self->itemDidFinishPlaying();
            });
        });
    m_observedItem = item;
}

void PlayerViewBase::removePlayerObserverForItem(const std::shared_ptr<media::PlayerItem>& item) {
    if (!item) return;
    // Observers are dropped only for the item they were added to. For another item, or when none
    // is observed, the tokens stay untouched and the subclass is told through its hook.
    if (m_observedItem.lock() != item) {
        observerRemovalFailed();
        return;
    }
    m_statusToken.reset();
    m_endToken.reset();
    m_failToken.reset();
    m_observedItem.reset();
}

void PlayerViewBase::observeItemStatus(const std::shared_ptr<media::PlayerItem>& item) {
    // A status report from an item that has since been replaced must not fade the new item's
    // still.
    if (item != avPlayerItem || item->status() != media::PlayerItem::Status::ReadyToPlay) return;
    setNeedsDisplay();
    // The status may be reported ready more than once; later reports only redraw, so the fade runs
    // once per rebuild.
    if (isAnimationBlockInitiated) return;
    isAnimationBlockInitiated = true;
    std::weak_ptr<View> weak = weak_from_this();
    auto still = imgViewPlayerSnapshot;
    View::animateWithDuration(
        kReadyFadeDuration,
        [still] {
            if (still) still->setAlpha(0);
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
            if (!self) return;
            if (self->imgViewPlayerSnapshot) self->imgViewPlayerSnapshot->removeFromSuperview();
            // Set only when the fade completes, so play-when-ready requests wait for the still to
            // go and not just for the item's status.
            self->isPLayerItemReadyForPlay = true;
        });
}

void PlayerViewBase::itemDidFinishPlaying() {
    handleItemEnd();
}

// ---- progress

void PlayerViewBase::timeController() {
    // Removing first makes repeated calls leave a single observer, so progress is not updated
    // twice per period.
    removePlayerTimeObserver();
    if (!avPlayer) return;
    std::weak_ptr<View> weak = weak_from_this();
    idTimeObserver = avPlayer->addPeriodicTimeObserver(kProgressInterval, [weak](double time) {
        auto self = std::static_pointer_cast<PlayerViewBase>(weak.lock());
        if (!self) return;
        self->setPlayerProgress(time);
        self->setNeedsDisplay();
    });
    m_observedPlayer = avPlayer;
}

void PlayerViewBase::removePlayerTimeObserver() {
    if (!idTimeObserver) return;
    // The token is returned to the player that issued it, which need not be avPlayer any more. If
    // that player is gone, forgetting the token is enough.
    if (auto p = m_observedPlayer.lock()) p->removeTimeObserver(idTimeObserver);
    idTimeObserver = {};
    m_observedPlayer.reset();
}

void PlayerViewBase::setPlayerProgress(double seconds) {
    updateProgressWithCurrentTime(seconds, avPlayerItem ? avPlayerItem->duration() : 0.0);
}

void PlayerViewBase::updateProgressWithCurrentTime(double current, double end) {
    auto start = lblSeekTimeStart.lock();
    auto endLabel = lblSeekTimeEnd.lock();
    auto fill = progressForgroundView.lock();
    auto track = progressBackgroundView.lock();
    // The components are revealed once, at the first update; an alpha changed afterwards is not
    // overridden, and views connected later are not revealed.
    if (!isProgressComponentsVisible) {
        for (View* v :
             {static_cast<View*>(start.get()), static_cast<View*>(endLabel.get()), fill.get(), track.get()})
            if (v) v->setAlpha(1);
        isProgressComponentsVisible = true;
    }
    if (start) start->updateTimeLabel(wholeSeconds(current));
    if (endLabel) endLabel->updateTimeLabel(wholeSeconds(end));
    // Without a positive duration there is no fraction to show (0/0 and x/0 alike).
    if (!fill || !(end > 0) || !std::isfinite(end) || !std::isfinite(current)) return;
    const double trackWidth = track ? track->frame().width() : 0.0;
    // The fill takes the elapsed share of the track. At 3 s of 12 s on a track 200 wide: 100 - 9 *
    // 100 / 12 = 25 percent, so the width is 50. Without a track the width is 0.
    const double width = (100.0 - (end - current) * 100.0 / end) * trackWidth / 100.0;
    if (!std::isfinite(width)) return;
    Rect f = fill->frame();
    fill->setFrame(Rect(f.x(), f.y(), width, f.height()));
}

// ---- stills

platform::graphics::ImagePtr PlayerViewBase::getAVPlayerScreenshot() {
    platform::graphics::ImagePtr still;
    if (avPlayerItemVideoOutput) {
        const double itemTime = avPlayerItem ? avPlayerItem->currentTime() : 0.0;
        still = avPlayerItemVideoOutput->copyPixelBufferForItemTime(itemTime);
    }
    if (!still) screenshotCameOutEmpty();
    return still;
}

void PlayerViewBase::createCurrentPlayerSnapshot() {
    imgPlayerSnapshot.reset();
    imgPlayerSnapshot = getAVPlayerScreenshot();
    if (!imgViewPlayerSnapshot) {
        // The still becomes a sibling of this view, so it uses frame(), in the parent's
        // coordinates. The spinner lives inside the still and starts at 0, 0.
        imgViewPlayerSnapshot = make<ImageView>(frame());
        imgViewPlayerSnapshot->contentMode = ContentMode::ScaleAspectFit;
        imgViewPlayerSnapshot->accessibilityIdentifier = "imgViewPlayerSnapshot";
        auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
        spinner->setFrame(Rect(0, 0, frame().width(), frame().height()));
        spinner->startAnimating();
        imgViewPlayerSnapshot->addSubview(spinner);
    }
    imgViewPlayerSnapshot->setImage(nullptr);
    imgViewPlayerSnapshot->setImage(imgPlayerSnapshot);
    imgViewPlayerSnapshot->setBackgroundColor(imgPlayerSnapshot ? Color::clear() : Color::black());
    imgViewPlayerSnapshot->setFrame(frame());
    // The still is reused, and an earlier fade leaves its alpha at 0.
    imgViewPlayerSnapshot->setAlpha(1);
    // Without a superview the still is prepared but not shown.
    if (auto* parent = superview()) parent->insertSubviewAbove(imgViewPlayerSnapshot, shared_from_this());
}

void PlayerViewBase::removeCurrentPlayerItemFromPlayer() {
    // Observers go first: item removal needs avPlayerItem to match the observed item. Afterwards
    // the transport methods find no player and touch only the button and the flag.
    removePlayerTimeObserver();
    removePlayerObserverForItem(avPlayerItem);
    if (avPlayer) avPlayer->pause();
    avPlayer.reset();
    avPlayerItem.reset();
    m_layer->setPlayer(nullptr);
    setNeedsDisplay();
}

// ---- drawing

void PlayerViewBase::layoutSubviews() {
    m_layer->setBounds(bounds());
}

void PlayerViewBase::draw(platform::graphics::DrawingContext& ctx, const Rect& rect) {
    View::draw(ctx, rect);
    if (!m_layer->player()) return;
    auto frameImage = m_layer->currentFrame();
    if (!frameImage) return;
    // The picture is placed against the full bounds, not the dirty rect, so a partial redraw keeps
    // its position and scale.
    ImageView::drawImage(ctx, frameImage, contentModeForGravity(m_layer->videoGravity()), bounds());
}

} // namespace tintora
