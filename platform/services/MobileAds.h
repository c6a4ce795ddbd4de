#pragma once
// The stand-in mobile-ads network. It serves local test ads, never third-party ones: each
// load answers after the unit's configured delay on the run-loop clock with an ad, the
// no-fill error or a network error (host and test setting, default: fill at once). It
// counts loads per unit, keeps the request configuration's test-device list, tracks the
// full-screen ad on screen, and holds the presenter the host installs to show full-screen
// ads (without one, presenting only marks the ad shown).

#include "platform/services/AdFill.h"
#include "platform/services/ServiceError.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

class FullScreenPresentingAd;

// Shows a full-screen ad; answers false when it cannot (nothing to present from).
using AdPresenter = std::function<bool(const std::shared_ptr<FullScreenPresentingAd>& ad)>;

class MobileAds {
public:
    static constexpr const char* kErrorDomain = "MobileAds";
    enum ErrorCode {
        kErrorInvalidRequest = 0,
        kErrorNoFill = 1,
        kErrorNetwork = 2,
        kErrorAdAlreadyUsed = 19,
        kErrorPresentationFailed = 20,
    };

    static MobileAds& shared();

    // Starts the SDK once; `completion` (optional) runs on the main queue.
    void start(std::function<void()> completion = {});
    bool isStarted() const;

    void setTestDeviceIdentifiers(std::vector<std::string> identifiers);
    std::vector<std::string> testDeviceIdentifiers() const;

    // Host and test settings.
    void setDefaultFill(AdFill fill);
    void setFill(const std::string& adUnitID, AdFill fill);
    AdFill fillFor(const std::string& adUnitID) const;
    void setPresenter(AdPresenter presenter);
    AdPresenter presenter() const;

    int loadCount(const std::string& adUnitID) const;
    // Every load in order, as unit identifiers.
    std::vector<std::string> loadLog() const;
    // The full-screen ad on screen, if any (the host dismisses it through this).
    std::shared_ptr<FullScreenPresentingAd> presentedAd() const;

    // Forgets settings, counters and the started state.
    void reset();

    // Used by the ad classes: records the load and calls `answer` on the main queue after
    // the unit's delay with no error (fill) or the error.
    void scheduleLoad(const std::string& adUnitID, std::function<void(std::optional<ServiceError>)> answer);
    void setPresentedAd(const std::shared_ptr<FullScreenPresentingAd>& ad);

    static ServiceError error(ErrorCode code, const std::string& message);

private:
    mutable std::mutex m_mutex;
    bool m_started = false;
    std::vector<std::string> m_testDevices;
    AdFill m_defaultFill;
    std::map<std::string, AdFill> m_fills;
    AdPresenter m_presenter;
    std::map<std::string, int> m_loadCounts;
    std::vector<std::string> m_loadLog;
    std::weak_ptr<FullScreenPresentingAd> m_presented;
};

} // namespace platform::services
