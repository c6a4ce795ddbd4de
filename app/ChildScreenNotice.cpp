/*
 * Wraps two notifications of the default centre in typed calls. Posting packs the child into the
 * payload, and the observing side unpacks it into a notice before it calls the handler.
 */
#include "app/ChildScreenNotice.h"

namespace tintora {

namespace fnd = platform::foundation;

namespace {
constexpr const char* kChildViewControllerKey = "childViewController";
}

void ChildScreenNotice::postAdded(const platform::ui::ViewControllerPtr& child) {
    fnd::NotificationCenter::defaultCenter().post(kAddedNotification, nullptr,
                                                  {{kChildViewControllerKey, fnd::Value::fromObject(child)}});
}

// Carries no payload, so an observer learns that a child went away but not which one.
void ChildScreenNotice::postRemoved() {
    fnd::NotificationCenter::defaultCenter().post(kRemovedNotification);
}

fnd::ObserverToken ChildScreenNotice::observeAdded(std::function<void(const ChildScreenNotice&)> handler) {
    return fnd::NotificationCenter::defaultCenter().addObserver(
        kAddedNotification, nullptr, [handler = std::move(handler)](const fnd::Notification& n) {
            ChildScreenNotice notice;
            // Without the key the child stays null and the handler still runs, so handlers must
            // test the child before using it.
            if (auto it = n.userInfo.find(kChildViewControllerKey); it != n.userInfo.end())
                notice.child = it->second.object<platform::ui::ViewController>();
            handler(notice);
        });
}

fnd::ObserverToken ChildScreenNotice::observeRemoved(std::function<void()> handler) {
    return fnd::NotificationCenter::defaultCenter().addObserver(
        kRemovedNotification, nullptr,
        [handler = std::move(handler)](const fnd::Notification&) { handler(); });
}

} // namespace tintora
