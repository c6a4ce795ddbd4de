#pragma once
// The maker's apps listed in the realtime database's "MoreApps" node, kept up to date by a
// continuous observer. Callers that ask before the node has been read wait; every waiting
// caller is answered by the next read, and a missing node answers them with an empty list.

#include "engagement/VRNMoreAppItem.h"
#include "platform/services/DatabaseReference.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tintora {

class VRNMoreAppsDataFetcher {
public:
    static constexpr const char* kNode = "MoreApps";
    using Apps = std::vector<std::shared_ptr<VRNMoreAppItem>>;

    static VRNMoreAppsDataFetcher& shared();

    platform::services::DatabaseReference reference() const;
    // (Re)starts observing the node: a second call replaces the observer.
    void readDataFromFirebase();
    // Answers at once with a copy of the list when it has been read, else when it is.
    void getMoreAppsInfo(std::function<void(Apps)> completion);

    // The records of the last read; nullopt before one and after a read found no node.
    const std::optional<Apps>& arrMoreApps() const { return m_apps; }
    bool isObserving() const { return m_handle != 0; }
    std::size_t pendingCount() const { return m_pending.size(); }

    void reset();

private:
    void receive(const platform::services::DataSnapshot& snapshot);

    platform::services::DatabaseReference m_reference;
    platform::services::DatabaseHandle m_handle = 0;
    std::optional<Apps> m_apps;
    std::vector<std::function<void(Apps)>> m_pending;
};

} // namespace tintora
