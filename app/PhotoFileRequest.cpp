/*
 * Keeps one waiting photo path in a mutex-guarded slot: fileURL fills it and posts a notification,
 * and take empties it. Observers get no path and have to call take.
 */
#include "app/PhotoFileRequest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

#include <mutex>

namespace tintora {

namespace fnd = platform::foundation;

namespace {
std::mutex g_waitingMutex;
std::optional<std::filesystem::path> g_waiting;
} // namespace

bool PhotoFileRequest::fileURL(const std::string& url) {
    auto parsed = fnd::URL::parse(url);
    if (!parsed || !parsed->isFileURL() || parsed->path().empty() || parsed->path().front() != '/')
        return false;
    {
        std::lock_guard lock(g_waitingMutex);
        g_waiting = std::filesystem::path(parsed->path());
    }
    fnd::NotificationCenter::defaultCenter().post(kNotification);
    return true;
}

std::optional<std::filesystem::path> PhotoFileRequest::take() {
    std::lock_guard lock(g_waitingMutex);
    auto photo = std::move(g_waiting);
    // A moved-from optional still counts as holding a value, so without the reset isWaiting would
    // stay true.
    g_waiting.reset();
    return photo;
}

bool PhotoFileRequest::isWaiting() {
    std::lock_guard lock(g_waitingMutex);
    return g_waiting.has_value();
}

fnd::ObserverToken PhotoFileRequest::observe(std::function<void()> handler) {
    return fnd::NotificationCenter::defaultCenter().addObserver(
        kNotification, nullptr, [handler = std::move(handler)](const fnd::Notification&) { handler(); });
}

} // namespace tintora
