#pragma once
// Plays one item on the main run loop's clock (virtual in tests): the position moves at
// `rate` seconds per clock second while the item is ready and before its end. At the end
// the player stops there (or keeps its rate, with ActionAtItemEnd::None) and posts
// PlayerItem::didPlayToEndTimeNotification once, with the item as object; looping is the
// owner's business (seek to zero and play again). When the current item fails, the
// player posts PlayerItem::failedToPlayToEndTimeNotification instead.
//
// Pictures are decoded only when asked (`currentFrameImage`). Sound is not rendered on
// this platform: volume and muting are kept and reported, nothing more.
//
// Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/media/PlayerItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

class Player : public std::enable_shared_from_this<Player> {
public:
    enum class ActionAtItemEnd { Pause, None };
    enum class TimeControlStatus { Paused, WaitingToPlayAtSpecifiedRate, Playing };

    // Identifies a time observer for removal; a default token identifies none.
    struct TimeObserverToken {
        std::uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
        bool operator==(const TimeObserverToken&) const = default;
    };

    static std::shared_ptr<Player> create(std::shared_ptr<PlayerItem> item = nullptr);
    static std::shared_ptr<Player> create(const std::string& pathOrURL);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::shared_ptr<PlayerItem>& currentItem() const { return m_item; }
    // The new item keeps its own position (zero for a fresh item). An item that is
    // another player's current item is taken from it.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }
    double rate() const { return m_rate; }
    // Forward rates only: a negative or non-finite rate pauses.
    void setRate(double rate);
    TimeControlStatus timeControlStatus() const;

    float volume() const { return m_volume; }
    void setVolume(float volume); // clamped to 0…1
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }

    ActionAtItemEnd actionAtItemEnd = ActionAtItemEnd::Pause;

    // Seconds into the current item.
    double currentTime() const;

    // Moves to `time` (clamped to the item's length once it is known). The position lands
    // on the time itself either way; `exact` only tells that no nearby keyframe may stand
    // in for it, and pictures here are always decoded exactly. The completion runs on the
    // main queue: true, or false when a later seek interrupted this one.
    void seek(double time, bool exact, std::function<void(bool finished)> completion = {});
    void seek(double time, std::function<void(bool finished)> completion = {}) {
        seek(time, false, std::move(completion));
    }

    // Calls `fn` with the current time at every multiple of `interval` of item time while
    // playing, and once (on the next turn) whenever the time jumps or playback starts or
    // stops. Intervals below a millisecond are raised to one.
    TimeObserverToken addPeriodicTimeObserver(double interval, std::function<void(double time)> fn);
    // Calls `fn` whenever playback crosses one of `times`.
    TimeObserverToken addBoundaryTimeObserver(std::vector<double> times, std::function<void()> fn);
    void removeTimeObserver(TimeObserverToken token);

    // The picture at the current time, upright, full size; nullptr when none can be shown.
    graphics::ImagePtr currentFrameImage();

private:
    Player() = default;
    struct Observer {
        bool periodic = true;
        double interval = 0;
        std::vector<double> times;
        std::function<void(double)> periodicFn;
        std::function<void()> boundaryFn;
        std::vector<std::shared_ptr<foundation::Timer>> timers;
    };

    bool isItemReady() const;
    bool isAdvancing() const;
    void anchor();
    void reschedule();
    void cancelTimers();
    void scheduleObserver(Observer& observer);
    void notifyPeriodicObserversLater();
    void reachEnd();
    void itemStatusChanged();
    void postFailure();

    std::shared_ptr<PlayerItem> m_item;
    foundation::ObserverToken m_statusToken;
    double m_rate = 0;
    float m_volume = 1.0f;
    bool m_muted = false;

    // Position = m_anchorTime + (clock − m_anchorClock) · rate while advancing.
    double m_anchorTime = 0;
    double m_anchorClock = 0;
    bool m_atEnd = false;

    std::shared_ptr<foundation::Timer> m_endTimer;
    std::map<std::uint64_t, Observer> m_observers;
    std::uint64_t m_nextObserverId = 1;

    std::uint64_t m_seekGeneration = 0;
    std::function<void(bool)> m_pendingSeekCompletion;
};

} // namespace platform::media
