#pragma once
// The "No Internet Connection" banner over the visible screen. One banner at a time: a
// request while one shows is dropped, not queued.

#include "platform/ui/ViewController.h"

namespace tintora {

class CustomAlertManager {
public:
    static constexpr const char* kNoInternetText = "No Internet Connection";
    static constexpr double kSlideInDuration = 0.7;
    static constexpr double kHoldDelay = 1.5;
    static constexpr double kSlideOutDuration = 0.5;

    static void showNoInternetConnectionAlert();
    // The key window's root navigation controller's visible screen, or nullptr.
    static platform::ui::ViewControllerPtr topMostViewController();
    static bool isShowing();
    static void resetForTesting();
};

} // namespace tintora
