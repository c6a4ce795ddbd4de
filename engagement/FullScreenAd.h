#pragma once
// One full-screen interstitial kept ready after the tracking question: started once per
// instance, then loaded again after every dismissal or failed presentation. The request is
// made on the main thread whatever thread the tracking answer arrives on.

#include "platform/services/FullScreenContentDelegate.h"
#include "platform/services/InterstitialAd.h"

#include <memory>

namespace tintora {

class FullScreenAd {
public:
    static FullScreenAd& shared();

    // Once per instance: start the ads SDK, ask for tracking authorisation, then load one
    // full-screen interstitial.
    void preStart();
    bool isStarted() const { return didPrestartCalled; }
    void loadInterstitial();

    std::shared_ptr<platform::services::InterstitialAd> interstitialAd;
    bool didPrestartCalled = false;

    void reset();

private:
    class ContentDelegate;
    std::shared_ptr<ContentDelegate> m_delegate;
    unsigned m_generation = 0;
};

} // namespace tintora
