#pragma once
// The owner of the preloaded interstitials. This form keeps the per-run limit and the
// unit list and loads each unit into the slot of its position; presenting comes with the
// interstitial screens.

#include "platform/services/InterstitialAd.h"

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

    std::vector<std::string> arrIntersitialIDs;

    // Back to a fresh manager (tests).
    void reset();

private:
    long m_limit = 0;
    long m_presented = 0;
    bool m_showing = false;
    std::vector<std::shared_ptr<platform::services::InterstitialAd>> m_slots;
};

} // namespace tintora
