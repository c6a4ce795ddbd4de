/*
 * Loads a packaged property list into arrAllAppInfos and finds records in it by identifier. The
 * singleton's constructor runs reload, so the first sharedInstance call fills the vector and
 * lookups then scan it in memory.
 */
#include "engagement/VRNMoreAppsDataManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace tintora {

namespace log = platform::foundation::log;

VRNMoreAppsDataManager& VRNMoreAppsDataManager::sharedInstance() {
    static VRNMoreAppsDataManager instance;
    return instance;
}

void VRNMoreAppsDataManager::reload() {
    // Cleared before any early return, so a missing or unreadable list leaves the vector empty
    // instead of keeping old records.
    arrAllAppInfos.clear();
    const std::string path = platform::foundation::Bundle::main().pathForResource(kPlistName, "plist");
    if (path.empty()) {
        log::info("VRNMoreAppsDataManager: no packaged app list");
        return;
    }
    std::string error;
    auto root = platform::foundation::PropertyList::readFile(path, &error);
    if (!root) {
        log::warning("VRNMoreAppsDataManager: the packaged app list cannot be read: " + error);
        return;
    }
    // The file's name is also the key of the array inside it.
    const auto* list = (*root)[kPlistName].asArray();
    if (!list) return;
    for (const auto& entry : *list) {
        const auto* record = entry.asDictionary();
        // Skipped entries leave no gap, so an index here can differ from the one in the file.
        if (!record) continue;
        log::debug("VRNAPPINFO " + platform::foundation::describe(entry));
        arrAllAppInfos.push_back(VRNAppInfo::initWithDict(*record));
    }
}

std::shared_ptr<VRNAppInfo> VRNMoreAppsDataManager::getAppInfoOfId(const std::string& appId) const {
    for (const auto& info : arrAllAppInfos)
        if (info->strAppId == appId) return info;
    return nullptr;
}

} // namespace tintora
