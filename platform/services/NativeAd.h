/*
 * A loaded ad bundles its unit ID, its assets and one video controller, all fixed when it is
 * built. The asset getters read straight from m_assets, and the references they return last as
 * long as the ad does.
 */
#pragma once
// A loaded native ad: its assets and media content (with a video controller when the ad
// has video).

#include "platform/services/NativeAdAssets.h"
#include "platform/services/VideoController.h"

#include <memory>
#include <string>

namespace platform::services {

class NativeAd {
public:
    // The controller is created even when the assets have no video, so videoController() is
    // non-null for every new ad; hasVideoContent() tells whether there is video.
    NativeAd(std::string adUnitID, NativeAdAssets assets, bool startMuted)
        : m_adUnitID(std::move(adUnitID)), m_assets(std::move(assets)),
          m_videoController(std::make_shared<VideoController>(startMuted)) {}

    const std::string& adUnitID() const { return m_adUnitID; }
    const NativeAdAssets& assets() const { return m_assets; }
    const std::string& headline() const { return m_assets.headline; }
    const std::string& body() const { return m_assets.body; }
    const std::string& callToAction() const { return m_assets.callToAction; }
    bool hasVideoContent() const { return m_assets.hasVideoContent; }
    double mediaAspectRatio() const { return m_assets.mediaAspectRatio; }
    const std::shared_ptr<VideoController>& videoController() const { return m_videoController; }

private:
    std::string m_adUnitID;
    NativeAdAssets m_assets;
    std::shared_ptr<VideoController> m_videoController;
};

} // namespace platform::services
