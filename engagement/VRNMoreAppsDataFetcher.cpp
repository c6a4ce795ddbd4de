#include "engagement/VRNMoreAppsDataFetcher.h"

#include "platform/services/Database.h"

namespace tintora {

VRNMoreAppsDataFetcher& VRNMoreAppsDataFetcher::shared() {
    static VRNMoreAppsDataFetcher instance;
    return instance;
}

void VRNMoreAppsDataFetcher::readDataFromFirebase() {
    if (m_handle) m_reference.removeObserver(m_handle);
    m_reference = platform::services::Database::database()->reference().child(kNode);
    m_handle = m_reference.observe(platform::services::DataEventType::Value,
                                   [this](const platform::services::DataSnapshot& snapshot) {
                                       m_apps.clear();
                                       for (const auto& child : snapshot.children())
                                           m_apps.push_back(child.value());
                                   });
}

void VRNMoreAppsDataFetcher::reset() {
    if (m_handle) m_reference.removeObserver(m_handle);
    m_handle = 0;
    m_apps.clear();
}

} // namespace tintora
