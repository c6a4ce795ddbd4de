/*
 * Keeps the playback position as an anchor, an item time paired with the clock reading taken with
 * it, and derives the current time from that pair and the rate instead of counting ticks. Changes
 * of rate, item or position settle a new anchor and then call reschedule, which drops the run loop
 * timers and builds new ones for the observers and the item's end. Status changes of the item
 * arrive as notifications and start or stop this cycle. Callbacks that follow a jump or a start go
 * through the main queue with a weak reference to the player.
 */
#include "platform/media/Player.h"

#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

namespace {

// Seconds of item time. The floor also keeps the divisions by the interval in scheduleObserver
// away from zero.
constexpr double kMinimumInterval = 0.001;

foundation::RunLoop& clock() {
    return foundation::RunLoop::main();
}

} // namespace

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item) {
    std::shared_ptr<Player> player(new Player());
    // The item is set only once a shared pointer owns the player, because replaceCurrentItem may
    // need weak_from_this.
    if (item) player->replaceCurrentItem(std::move(item));
    return player;
}

std::shared_ptr<Player> Player::create(const std::string& pathOrURL) {
    return create(PlayerItem::create(pathOrURL));
}

Player::~Player() {
    // The timers capture a raw this, so they must be invalidated before the object goes.
    cancelTimers();
    // The item may outlive the player. It takes the position back and loses its raw pointer, or
    // its currentTime would call into a destroyed object.
    if (m_item && m_item->m_player == this) {
        m_item->m_time = currentTime();
        m_item->m_player = nullptr;
    }
}

bool Player::isItemReady() const {
    return m_item && m_item->status() == PlayerItem::Status::ReadyToPlay;
}

bool Player::isAdvancing() const {
    // An item of zero length does not advance, since the anchor 0 is not below its duration.
    return m_rate > 0 && isItemReady() && !m_atEnd && m_anchorTime < m_item->duration();
}

double Player::currentTime() const {
    if (!isAdvancing()) return m_anchorTime;
    double t = m_anchorTime + (clock().now() - m_anchorClock) * m_rate;
    // The end timer can fire slightly late, so the result is capped: anchor 8, rate 2, duration 10
    // and 1.5 elapsed clock seconds give 11, reported as 10.
    return std::min(t, m_item->duration());
}

void Player::anchor() {
    // The time is worked out first because currentTime still reads the old clock anchor. Call this
    // before changing m_rate: 3 clock seconds played from 0 at rate 1 would otherwise turn into 6
    // on a switch to rate 2.
    m_anchorTime = currentTime();
    m_anchorClock = clock().now();
}

Player::TimeControlStatus Player::timeControlStatus() const {
    // Only the rate and readiness count here, so a player that keeps its rate at the end still
    // reports Playing, and one without an item but with a positive rate reports waiting.
    if (m_rate <= 0) return TimeControlStatus::Paused;
    return isItemReady() ? TimeControlStatus::Playing : TimeControlStatus::WaitingToPlayAtSpecifiedRate;
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    if (item == m_item) return;
    anchor();
    cancelTimers();
    m_statusToken.reset();
    if (m_item) {
        m_item->m_time = m_anchorTime;
        m_item->m_player = nullptr;
    }
    // The other player stores its position in the item's m_time while letting go, and this player
    // carries on from there.
    if (item && item->m_player && item->m_player != this) item->m_player->replaceCurrentItem(nullptr);
    m_item = std::move(item);
    m_atEnd = false;
    m_anchorTime = 0;
    if (m_item) {
        m_anchorTime = m_item->m_time;
        m_item->m_player = this;
        m_statusToken = foundation::NotificationCenter::defaultCenter().addObserver(
            PlayerItem::statusDidChangeNotification, m_item.get(),
            [this](const foundation::Notification&) { itemStatusChanged(); });
        // An item that has already failed posts no further status change, so its failure is
        // announced from here. The check on the next turn drops the announcement if the item was
        // replaced meanwhile.
        if (m_item->status() == PlayerItem::Status::Failed) {
            std::weak_ptr<Player> weak = weak_from_this();
            std::weak_ptr<PlayerItem> weakItem = m_item;
            foundation::dispatch::main().async([weak, weakItem] {
                auto self = weak.lock();
                if (self && self->m_item && self->m_item == weakItem.lock()) self->postFailure();
            });
        }
    }
    m_anchorClock = clock().now();
    reschedule();
}

void Player::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 0) rate = 0;
    if (rate == m_rate) return;
    anchor();
    bool wasPaused = m_rate == 0;
    m_rate = rate;
    reschedule();
    // Observers are told only when the player goes from paused to running or back. A change from 1
    // to 2 just rebuilds the timers.
    if (wasPaused != (rate == 0)) notifyPeriodicObserversLater();
}

void Player::setVolume(float volume) {
    // std::clamp would let a NaN through, so a non-finite volume leaves the old one in place.
    if (!std::isfinite(volume)) return;
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void Player::seek(double time, bool exact, std::function<void(bool)> completion) {
    (void)exact; // the position is continuous and pictures are always decoded exactly
    if (!std::isfinite(time) || time < 0) time = time > 0 && isItemReady() ? m_item->duration() : 0;
    // Before the item is ready the time is kept as asked, and itemStatusChanged clamps it once the
    // length is known.
    if (isItemReady()) time = std::min(time, m_item->duration());
    m_anchorTime = time;
    m_anchorClock = clock().now();
    // Without this, play after the end would set the rate but the position would stay put.
    m_atEnd = false;
    reschedule();

    // One completion waits at a time; an older one is queued with false before the new seek queues
    // its own task.
    if (m_pendingSeekCompletion) {
        auto interrupted = std::move(m_pendingSeekCompletion);
        foundation::dispatch::main().async([interrupted] { interrupted(false); });
    }
    m_pendingSeekCompletion = std::move(completion);
    // Two seeks in one turn get generations 1 and 2. The first task then sees 2 and returns,
    // leaving the stored completion to the second.
    std::uint64_t generation = ++m_seekGeneration;
    std::weak_ptr<Player> weak = weak_from_this();
    foundation::dispatch::main().async([weak, generation] {
        auto self = weak.lock();
        if (!self || self->m_seekGeneration != generation) return;
        // Taken out and cleared before the call, so that a seek made inside the completion can
        // store its own.
        auto done = std::move(self->m_pendingSeekCompletion);
        self->m_pendingSeekCompletion = nullptr;
        if (done) done(true);
    });
    notifyPeriodicObserversLater();
}

Player::TimeObserverToken Player::addPeriodicTimeObserver(double interval, std::function<void(double)> fn) {
    if (!fn) return {};
    if (!std::isfinite(interval) || interval < kMinimumInterval) interval = kMinimumInterval;
    std::uint64_t id = m_nextObserverId++;
    Observer& o = m_observers[id];
    o.periodic = true;
    o.interval = interval;
    o.periodicFn = std::move(fn);
    // Otherwise no timer is made now; reschedule picks the observer up when playback starts.
    if (isAdvancing()) {
        // Rebase every schedule on one anchor so that they keep their order.
        anchor();
        reschedule();
    }
    return {id};
}

Player::TimeObserverToken Player::addBoundaryTimeObserver(std::vector<double> times,
                                                          std::function<void()> fn) {
    if (!fn) return {};
    std::uint64_t id = m_nextObserverId++;
    Observer& o = m_observers[id];
    o.periodic = false;
    // A NaN would pass both range tests in scheduleObserver and yield a timer with a NaN delay.
    // Duplicate times stay, and each gets its own timer.
    times.erase(
        std::remove_if(times.begin(), times.end(), [](double t) { return !std::isfinite(t) || t < 0; }),
        times.end());
    o.times = std::move(times);
    o.boundaryFn = std::move(fn);
    if (isAdvancing()) {
        anchor();
        reschedule();
    }
    return {id};
}

void Player::removeTimeObserver(TimeObserverToken token) {
    // Ids start at 1, so a default token finds nothing here.
    auto it = m_observers.find(token.id);
    if (it == m_observers.end()) return;
    for (auto& t : it->second.timers)
        t->invalidate();
    m_observers.erase(it);
}

void Player::cancelTimers() {
    if (m_endTimer) m_endTimer->invalidate();
    m_endTimer.reset();
    for (auto& [id, o] : m_observers) {
        for (auto& t : o.timers)
            t->invalidate();
        o.timers.clear();
    }
}

// Needs an item and a positive rate, which the isAdvancing test in reschedule ensures. With anchor
// 2.5, interval 1 and rate 2 the next tick is at 3, so the first delay is 0.25 clock seconds and
// the repeat 0.5. The small term added before rounding down makes an anchor a hair below 3 count
// as 3, so the next tick is 4.
void Player::scheduleObserver(Observer& o) {
    for (auto& t : o.timers)
        t->invalidate();
    o.timers.clear();
    double duration = m_item->duration();
    if (o.periodic) {
        // Fire at the next multiple of the interval, then every interval of item time.
        double next = (std::floor(m_anchorTime / o.interval + 1e-9) + 1) * o.interval;
        if (next > duration) return;
        // Copied into the timer, which therefore does not refer to a map entry that
        // removeTimeObserver may erase.
        auto fn = o.periodicFn;
        o.timers.push_back(clock().schedule((next - m_anchorTime) / m_rate, [this, fn] { fn(currentTime()); },
                                            o.interval / m_rate));
        return;
    }
    auto fn = o.boundaryFn;
    for (double b : o.times) {
        // A time equal to the anchor counts as passed, so a boundary at 0 does not fire when
        // playback starts from 0.
        if (b <= m_anchorTime || b > duration) continue;
        o.timers.push_back(clock().schedule((b - m_anchorTime) / m_rate, [fn] { fn(); }));
    }
}

// Delays are measured from m_anchorTime as if it were the present position, so the anchor must be
// fresh when this is called.
void Player::reschedule() {
    cancelTimers();
    if (!isAdvancing()) return;
    // Observers are scheduled before the end, so a tick or boundary that falls exactly on
    // the end still runs, before the end stops everything.
    for (auto& [id, o] : m_observers)
        scheduleObserver(o);
    m_endTimer = clock().schedule((m_item->duration() - m_anchorTime) / m_rate, [this] { reachEnd(); });
}

void Player::notifyPeriodicObserversLater() {
    bool any =
        std::any_of(m_observers.begin(), m_observers.end(), [](const auto& e) { return e.second.periodic; });
    if (!any) return;
    std::weak_ptr<Player> weak = weak_from_this();
    foundation::dispatch::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Callbacks may add or remove observers, which could upset a running map iteration. The
        // ids are therefore collected first and looked up again one by one.
        std::vector<std::uint64_t> ids;
        for (auto& [id, o] : self->m_observers)
            if (o.periodic) ids.push_back(id);
        for (auto id : ids) {
            auto it = self->m_observers.find(id);
            if (it == self->m_observers.end()) continue; // removed by an earlier callback
            // A local copy, since the callback may remove its own observer and destroy the stored
            // function.
            auto fn = it->second.periodicFn;
            fn(self->currentTime());
        }
    });
}

void Player::reachEnd() {
    auto self = shared_from_this(); // an observer may drop the last reference
    // Held locally because an observer of the notification may replace the current item.
    auto item = m_item;
    if (!item) return;
    cancelTimers();
    m_anchorTime = item->duration();
    m_anchorClock = clock().now();
    m_atEnd = true;
    // Written directly, since setRate would reschedule and queue a second round of observer calls.
    if (actionAtItemEnd == ActionAtItemEnd::Pause) m_rate = 0;
    notifyPeriodicObserversLater();
    // Posted last, with the state settled, so that an observer can seek to zero and play again
    // from inside the call.
    foundation::NotificationCenter::defaultCenter().post(PlayerItem::didPlayToEndTimeNotification,
                                                         item.get());
}

void Player::itemStatusChanged() {
    if (!m_item) return;
    switch (m_item->status()) {
    case PlayerItem::Status::ReadyToPlay:
        m_anchorTime = std::min(m_anchorTime, m_item->duration());
        // The position stood still while the item loaded. Without a new clock reading, the waiting
        // time would count as played.
        m_anchorClock = clock().now();
        reschedule();
        if (m_rate > 0) notifyPeriodicObserversLater();
        break;
    case PlayerItem::Status::Failed:
        anchor();
        cancelTimers();
        postFailure();
        break;
    case PlayerItem::Status::Unknown:
        break;
    }
}

void Player::postFailure() {
    // Player and item are both held until the post returns, as an observer may let go of either.
    auto self = shared_from_this();
    auto item = m_item;
    if (!item) return;
    foundation::Dictionary info;
    if (item->error()) info[PlayerItem::failedToPlayToEndTimeErrorKey] = item->error()->message;
    foundation::NotificationCenter::defaultCenter().post(PlayerItem::failedToPlayToEndTimeNotification,
                                                         item.get(), std::move(info));
}

graphics::ImagePtr Player::currentFrameImage() {
    return m_item ? m_item->frameImageAt(currentTime()) : nullptr;
}

} // namespace platform::media
