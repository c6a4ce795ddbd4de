#pragma once
// The cross-promotion list read from the realtime database's "MoreApps" node. This form
// keeps the node's raw entries; the promoted-app records come with the more-apps screens.

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseReference.h"

namespace tintora {

class VRNMoreAppsDataFetcher {
public:
    static constexpr const char* kNode = "MoreApps";
    static VRNMoreAppsDataFetcher& shared();

    // (Re)starts observing the node: a second call replaces the observer.
    void readDataFromFirebase();
    const platform::foundation::Array& arrMoreApps() const { return m_apps; }
    bool isObserving() const { return m_handle != 0; }

    void reset();

private:
    platform::services::DatabaseReference m_reference;
    platform::services::DatabaseHandle m_handle = 0;
    platform::foundation::Array m_apps;
};

} // namespace tintora
