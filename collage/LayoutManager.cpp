#include "collage/LayoutManager.h"

#include <atomic>

namespace tintora {

namespace {
std::atomic<bool> g_created{false};
}

LayoutManager& LayoutManager::shared() {
    static LayoutManager instance;
    return instance;
}

bool LayoutManager::isCreated() {
    return g_created.load();
}

LayoutManager::LayoutManager() {
    g_created = true;
    m_downloadObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        kContentDownloadCompletionNotification, nullptr, [this](const platform::foundation::Notification& n) {
            if (n.userInfo.count("layoutFolder")) ++m_downloads;
        });
}

} // namespace tintora
