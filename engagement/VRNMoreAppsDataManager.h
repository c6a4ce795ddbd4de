#pragma once
// The maker's apps packaged with the app ("VRNMoreAppsInfo.plist"), read once on first use,
// in the list's order. Their images are packaged too: the icon named by the record, and
// "<icon>_shop" and "<icon>_menu" for the catalogue row and the side-menu tile.

#include "engagement/VRNAppInfo.h"

#include <memory>
#include <vector>

namespace tintora {

class VRNMoreAppsDataManager {
public:
    static constexpr const char* kPlistName = "VRNMoreAppsInfo";

    static VRNMoreAppsDataManager& sharedInstance();

    std::vector<std::shared_ptr<VRNAppInfo>> arrAllAppInfos;
    // The first record with this store identifier; nullptr when none.
    std::shared_ptr<VRNAppInfo> getAppInfoOfId(const std::string& appId) const;

    // Reads the packaged list again (tests).
    void reload();

private:
    VRNMoreAppsDataManager() { reload(); }
};

} // namespace tintora
