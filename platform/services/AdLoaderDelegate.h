/*
 * Receives the outcome of an AdLoader's load; the callbacks have empty default bodies, so an
 * implementer overrides just those it needs.
 */
#pragma once

#include "platform/services/ServiceError.h"

#include <memory>

namespace platform::services {

class AdLoader;
class NativeAd;

class AdLoaderDelegate {
public:
    virtual ~AdLoaderDelegate() = default;
    virtual void adLoaderDidReceiveNativeAd(AdLoader&, const std::shared_ptr<NativeAd>&) {}
    virtual void adLoaderDidFailToReceiveAdWithError(AdLoader&, const ServiceError&) {}
    virtual void adLoaderDidFinishLoading(AdLoader&) {}
};

} // namespace platform::services
