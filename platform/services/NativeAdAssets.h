#pragma once
// What a native test ad shows. Optional assets may be missing, as in real ads.

#include "platform/graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::services {

struct NativeAdAssets {
    std::string headline;
    std::string body;
    std::string callToAction;
    graphics::ImagePtr icon;
    std::vector<graphics::ImagePtr> images;
    std::optional<double> starRating;
    std::optional<std::string> store;
    std::optional<std::string> price;
    std::optional<std::string> advertiser;
    bool hasVideoContent = false;
    double mediaAspectRatio = 1.91; // width over height

    // The local test ad: every asset present, no video.
    static NativeAdAssets testAd();
};

} // namespace platform::services
