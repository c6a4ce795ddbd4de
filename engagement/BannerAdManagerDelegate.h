#pragma once
// Told by a BannerAdManager when its banner has arrived and was put on the screen.

#include <memory>

namespace platform::ui {
class View;
class ViewController;
} // namespace platform::ui

namespace tintora {

class BannerAdManagerDelegate {
public:
    virtual ~BannerAdManagerDelegate() = default;
    virtual void
    bannerAdLoaded(const std::shared_ptr<platform::ui::View>& /*bannerView*/,
                   const std::shared_ptr<platform::ui::ViewController>& /*presentedViewController*/) {}
};

} // namespace tintora
