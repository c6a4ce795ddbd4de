/*
 * Receives a banner's load outcome and its impression; empty default bodies let an implementer
 * override just what it needs.
 */
#pragma once

#include "platform/services/ServiceError.h"

namespace platform::services {

class BannerView;

class BannerViewDelegate {
public:
    virtual ~BannerViewDelegate() = default;
    virtual void bannerViewDidReceiveAd(BannerView&) {}
    virtual void bannerViewDidFailToReceiveAdWithError(BannerView&, const ServiceError&) {}
    virtual void bannerViewDidRecordImpression(BannerView&) {}
};

} // namespace platform::services
