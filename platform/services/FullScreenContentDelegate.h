#pragma once
// Told what happens to a full-screen ad (app-open or interstitial) once it is presented.

#include "platform/services/ServiceError.h"

namespace platform::services {

class FullScreenPresentingAd;

class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;
    virtual void adDidRecordImpression(FullScreenPresentingAd&) {}
    virtual void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd&, const ServiceError&) {}
    virtual void adWillPresentFullScreenContent(FullScreenPresentingAd&) {}
    virtual void adWillDismissFullScreenContent(FullScreenPresentingAd&) {}
    virtual void adDidDismissFullScreenContent(FullScreenPresentingAd&) {}
};

} // namespace platform::services
