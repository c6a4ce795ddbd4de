#include "photoeditor/VRNFilterManager.h"

#include <atomic>

namespace tintora {

namespace {
std::atomic<bool> g_created{false};
}

VRNFilterManager& VRNFilterManager::sharedInstance() {
    static VRNFilterManager instance;
    return instance;
}

bool VRNFilterManager::isCreated() {
    return g_created.load();
}

VRNFilterManager::VRNFilterManager() {
    g_created = true;
    m_downloadObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        kContentDownloadCompletionNotification, nullptr, [this](const platform::foundation::Notification& n) {
            if (n.userInfo.count("filterGroupName")) ++m_downloads;
        });
}

} // namespace tintora
