/*
 * Runs the one-time life of an ad: unused, on screen, then used up. State here is checked together
 * with the single on-screen slot in MobileAds, so two ads are not shown at once. Delegates are
 * held weakly and locked for the length of a call.
 */
#include "platform/services/FullScreenPresentingAd.h"

namespace platform::services {

bool FullScreenPresentingAd::canPresent(std::optional<ServiceError>* error) const {
    // Own state comes first, so presenting the ad already on screen reports it as used, not as
    // another ad.
    if (m_used || m_presented) {
        if (error)
            *error = MobileAds::error(MobileAds::kErrorAdAlreadyUsed, "The ad has already been presented.");
        return false;
    }
    if (MobileAds::shared().presentedAd()) {
        if (error) *error = MobileAds::error(MobileAds::kErrorPresentationFailed, "Another ad is on screen.");
        return false;
    }
    return true;
}

void FullScreenPresentingAd::present(AdPresenter presenter) {
    // Keeps the ad alive through the callbacks; the ad must already be owned by a shared_ptr.
    auto self = shared_from_this();
    auto delegate = fullScreenContentDelegate.lock();
    std::optional<ServiceError> error;
    if (!canPresent(&error)) {
        if (delegate) delegate->adDidFailToPresentFullScreenContentWithError(*this, *error);
        return;
    }
    if (!presenter) presenter = MobileAds::shared().presenter();
    if (presenter && !presenter(self)) {
        // A refusal uses the ad up too: a retry fails in canPresent().
        m_used = true;
        if (delegate)
            delegate->adDidFailToPresentFullScreenContentWithError(
                *this,
                MobileAds::error(MobileAds::kErrorPresentationFailed, "The ad could not be presented."));
        return;
    }
    m_presented = true;
    MobileAds::shared().setPresentedAd(self);
    if (delegate) {
        delegate->adWillPresentFullScreenContent(*this);
        delegate->adDidRecordImpression(*this);
    }
}

void FullScreenPresentingAd::dismiss() {
    if (!m_presented) return;
    auto self = shared_from_this();
    // State and slot are cleared before any callback, so a nested dismiss() returns at once and
    // the delegate can present another ad.
    m_presented = false;
    m_used = true;
    if (MobileAds::shared().presentedAd() == self) MobileAds::shared().setPresentedAd(nullptr);
    auto delegate = fullScreenContentDelegate.lock();
    if (delegate) delegate->adWillDismissFullScreenContent(*this);
    if (auto handler = std::move(m_dismissHandler)) handler();
    m_dismissHandler = nullptr;
    if (delegate) delegate->adDidDismissFullScreenContent(*this);
}

} // namespace platform::services
