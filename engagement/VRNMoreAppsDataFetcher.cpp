/*
 * Keeps the last read of a database node in memory and hands it to callers through completions. A
 * caller that comes before a successful read is queued in m_pending and starts the observer, whose
 * callback turns the snapshot into a new list, stores it in m_apps and drains the queue. The
 * observer stays registered, so later changes refresh m_apps without calling earlier callers
 * again.
 */
#include "engagement/VRNMoreAppsDataFetcher.h"

#include "engagement/VRNFIRDataFetcher.h"
#include "platform/foundation/Log.h"
#include "platform/services/Database.h"

namespace tintora {

VRNMoreAppsDataFetcher& VRNMoreAppsDataFetcher::shared() {
    static VRNMoreAppsDataFetcher instance;
    return instance;
}

platform::services::DatabaseReference VRNMoreAppsDataFetcher::reference() const {
    return platform::services::Database::database()->reference().child(kNode);
}

void VRNMoreAppsDataFetcher::readDataFromFirebase() {
    // The old observer is removed through the reference it was added on, so this must come before
    // m_reference is replaced.
    if (m_handle) m_reference.removeObserver(m_handle);
    m_reference = reference();
    m_handle =
        m_reference.observe(platform::services::DataEventType::Value,
                            [this](const platform::services::DataSnapshot& snapshot) { receive(snapshot); });
}

void VRNMoreAppsDataFetcher::receive(const platform::services::DataSnapshot& snapshot) {
    if (!snapshot.exists()) {
        // The waiting callers are answered when the node exists again (the observer stays).
        m_apps.reset();
        return;
    }
    Apps apps;
    for (const auto& model : VRNFIRDataFetcher::getModelsFrom(snapshot, kNode)) {
        if (!VRNFIRDataFetcher::isModelValid(model, kNode)) continue;
        if (const auto* record = model.asDictionary()) apps.push_back(VRNMoreAppItem::initWithDict(*record));
    }
    platform::foundation::log::debug("More Apps fetched " + std::to_string(apps.size()));
    m_apps = apps;
    // The queue is emptied before the calls, so a completion that calls getMoreAppsInfo or reset
    // does not alter the vector being looped over.
    auto waiting = std::move(m_pending);
    m_pending.clear();
    for (auto& completion : waiting)
        completion(apps);
}

void VRNMoreAppsDataFetcher::getMoreAppsInfo(std::function<void(Apps)> completion) {
    if (!completion) return;
    if (m_apps) {
        completion(*m_apps);
        return;
    }
    m_pending.push_back(std::move(completion));
    readDataFromFirebase();
}

void VRNMoreAppsDataFetcher::reset() {
    // Completions still waiting are dropped without being called.
    if (m_handle) m_reference.removeObserver(m_handle);
    m_handle = 0;
    m_apps.reset();
    m_pending.clear();
}

} // namespace tintora
