#pragma once
// The owner of the preloaded interstitials: keeps the per-run limit and the unit list,
// loads each unit into the slot of its position, and presents a loaded one on the ad
// screen when a screen asks for a unit.

#include "platform/services/InterstitialAd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class InterstitialManager {
public:
    static InterstitialManager& sharedInstance();

    void setMaximumInterstitialLimit(long limit) { m_limit = limit; }
    long maximumInterstitialLimit() const { return m_limit; }
    long presentedCount() const { return m_presented; }
    // Ads may be shown while fewer than the limit were presented in this run.
    bool canShowAds() const { return m_presented < m_limit; }

    void preloadInterstitialAds(const std::vector<std::string>& adUnitIDs);
    bool isInterstitialShowing() const { return m_showing; }
    // Set by whoever puts an interstitial on screen and takes it off again.
    void setInterstitialShowing(bool showing) { m_showing = showing; }
    std::shared_ptr<platform::services::InterstitialAd> adAtSlot(std::size_t slot) const;

    // Shows a loaded ad of `adUnitID` when ads may still be shown in this run: presents the
    // ad screen, counts it and answers true 0.5 s later on the main queue. With none loaded
    // (or it cannot be presented) answers false at once and loads the unit again; past the
    // limit answers false at once. `completion` runs exactly once.
    void showPreloadedInterstitialForAdUnitID(const std::string& adUnitID,
                                              std::function<void(bool)> completion);

    std::vector<std::string> arrIntersitialIDs;

    // Back to a fresh manager (tests).
    void reset();

private:
    long m_limit = 0;
    long m_presented = 0;
    bool m_showing = false;
    class ScreenWatcher;
    void loadSlot(std::size_t slot);

    std::shared_ptr<ScreenWatcher> m_watcher;

    std::vector<std::shared_ptr<platform::services::InterstitialAd>> m_slots;
    std::vector<bool> m_slotLoading;
    // Bumped by reset() so that answers of loads from before it are dropped.
    unsigned m_generation = 0;
    // The ad on screen: the ad screen holds it only weakly.
    std::shared_ptr<platform::services::InterstitialAd> m_onScreen;
};

} // namespace tintora
