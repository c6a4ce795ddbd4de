#pragma once
// A banner's size in points.

namespace platform::services {

struct AdSize {
    double width = 0;
    double height = 0;

    // The full-width portrait banner: the screen's width, 50 points high (90 from 728 points
    // wide, the tablet banner).
    static AdSize currentOrientationAnchoredAdaptiveBanner(double width) {
        return {width, width >= 728 ? 90.0 : 50.0};
    }
    bool operator==(const AdSize&) const = default;
};

} // namespace platform::services
