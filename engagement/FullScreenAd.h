#pragma once
// One full-screen interstitial kept ready after the tracking question: started once per
// instance.

#include "platform/services/InterstitialAd.h"

#include <memory>

namespace tintora {

class FullScreenAd {
public:
    static FullScreenAd& shared();

    // Once per instance: start the ads SDK, ask for tracking authorisation, then load one
    // full-screen interstitial.
    void preStart();
    bool isStarted() const { return m_started; }

    std::shared_ptr<platform::services::InterstitialAd> interstitialAd;

    void reset();

private:
    void loadAd();
    bool m_started = false;
};

} // namespace tintora
