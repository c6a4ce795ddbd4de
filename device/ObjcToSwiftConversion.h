#pragma once
// A second set of device answers with fixed values: whether the phone is of the notched
// 812-point generation, the pad idiom, and the notched phones' usual safe-area insets.

namespace tintora {

class ObjcToSwiftConversion {
public:
    static constexpr double kNotchedScreenLongSide = 812;
    static constexpr double kSafeAreaInsetTop = 44;
    static constexpr double kSafeAreaInsetBottom = 34;

    // NO on a device that reports an idiom other than the phone's; otherwise YES exactly when
    // the longer side of the main screen is 812 points.
    bool isIphoneX() const;
    // The same answer as DeviceDetector::isIPad.
    static bool isIpad();
    static double getSafeAreaInsetTop() { return kSafeAreaInsetTop; }
    static double getSafeAreaInsetBottom() { return kSafeAreaInsetBottom; }
};

} // namespace tintora
