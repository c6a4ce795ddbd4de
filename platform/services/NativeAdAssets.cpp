/*
 * Builds the fixed local test ad from literals and blank images, so nothing here needs the
 * network.
 */
#include "platform/services/NativeAdAssets.h"

namespace platform::services {

NativeAdAssets NativeAdAssets::testAd() {
    NativeAdAssets a;
    a.headline = "Test Ad: NewTintora";
    a.body = "A local test ad. Nothing is loaded from an ad network.";
    a.callToAction = "Install";
    a.icon = graphics::Image::blank(64, 64, 1.0);
    // 382 by 200 gives 1.91, the default mediaAspectRatio, which this function leaves unchanged.
    a.images = {graphics::Image::blank(382, 200, 1.0)};
    a.starRating = 4.5;
    a.store = "Store";
    a.price = "Free";
    a.advertiser = "NewTintora Test Ads";
    return a;
}

} // namespace platform::services
