#include "engagement/InterstitialManager.h"

#include "platform/foundation/Log.h"

namespace tintora {

InterstitialManager& InterstitialManager::sharedInstance() {
    static InterstitialManager instance;
    return instance;
}

void InterstitialManager::preloadInterstitialAds(const std::vector<std::string>& adUnitIDs) {
    arrIntersitialIDs = adUnitIDs;
    if (!canShowAds()) return;
    m_slots.assign(adUnitIDs.size(), nullptr);
    for (std::size_t slot = 0; slot < adUnitIDs.size(); ++slot) {
        platform::services::InterstitialAd::load(
            adUnitIDs[slot], platform::services::AdRequest::request(),
            [this, slot](std::shared_ptr<platform::services::InterstitialAd> ad,
                         std::optional<platform::services::ServiceError> error) {
                if (error) {
                    platform::foundation::log::info("Interstitial failed to load: " +
                                                    error->localizedDescription);
                    return;
                }
                if (slot < m_slots.size()) m_slots[slot] = std::move(ad);
            });
    }
}

std::shared_ptr<platform::services::InterstitialAd> InterstitialManager::adAtSlot(std::size_t slot) const {
    return slot < m_slots.size() ? m_slots[slot] : nullptr;
}

void InterstitialManager::reset() {
    m_limit = 0;
    m_presented = 0;
    m_showing = false;
    m_slots.clear();
    arrIntersitialIDs.clear();
}

} // namespace tintora
