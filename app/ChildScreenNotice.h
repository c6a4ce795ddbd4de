#pragma once
// A screen placed over the home screen as a child (the launch video, for one) takes over
// the status-bar decision until it is gone: "kNotificationForAddChildVCToParentVC" carries
// the child, "kNotificationForRemovedChildVCFromParentVC" says it went away. Only this
// header spells the names and the payload key.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <functional>

namespace tintora {

struct ChildScreenNotice {
    static constexpr const char* kAddedNotification = "kNotificationForAddChildVCToParentVC";
    static constexpr const char* kRemovedNotification = "kNotificationForRemovedChildVCFromParentVC";

    // The child on show; null when the announcement carried none.
    platform::ui::ViewControllerPtr child;

    static void postAdded(const platform::ui::ViewControllerPtr& child);
    static void postRemoved();
    [[nodiscard]] static platform::foundation::ObserverToken
    observeAdded(std::function<void(const ChildScreenNotice&)> handler);
    [[nodiscard]] static platform::foundation::ObserverToken observeRemoved(std::function<void()> handler);
};

} // namespace tintora
