#pragma once
// Told once a controller's dismissal has ended and its completion has run, the object being
// the controller that presented it. A presentation that does not cover its presenter (a sheet,
// a side menu, an alert) ends without the presenter appearing again, so a screen that waits to
// be on top listens for this as well as for its own appearance.

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <utility>

namespace platform::ui {

class ViewController;

struct PresentationEnd {
    static constexpr const char* kNotification = "ViewControllerPresentationDidEnd";

    static void post(ViewController* presenter) {
        foundation::NotificationCenter::defaultCenter().post(kNotification, presenter);
    }
    [[nodiscard]] static foundation::ObserverToken observe(std::function<void()> handler) {
        return foundation::NotificationCenter::defaultCenter().addObserver(
            kNotification, nullptr,
            [handler = std::move(handler)](const foundation::Notification&) { handler(); });
    }
};

} // namespace platform::ui
