/*
 * Delivers notifications to registered observers and ties each registration to a token. Center and
 * token share an Entry: m_mutex guards the list of entries, and each entry's callMutex guards its
 * delivery and removal. post() picks its targets under the first lock and calls them under the
 * second.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::foundation {

void ObserverToken::reset() {
    if (!m_entry) return;
    // The local pointer keeps the entry, and the mutex locked below, alive to the end, and a
    // repeated reset() finds nothing to do.
    auto entry = std::move(m_entry);
    m_entry.reset();
    NotificationCenter* center;
    {
        std::lock_guard call(entry->callMutex);
        entry->removed = true;
        center = entry->center;
    }
    // Called after callMutex is released: the center's destructor takes m_mutex first and
    // callMutex second, so holding both here could deadlock.
    if (center) center->remove(entry.get());
}

NotificationCenter::~NotificationCenter() {
    std::lock_guard lock(m_mutex);
    for (auto& e : m_entries) {
        std::lock_guard call(e->callMutex);
        e->center = nullptr;
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object,
                                              Callback callback) {
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->center = this;
    entry->name = name;
    entry->object = object;
    entry->callback = std::move(callback);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    return ObserverToken(entry);
}

void NotificationCenter::remove(ObserverToken::Entry* entry) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.get() == entry; }),
        m_entries.end());
}

void NotificationCenter::post(const std::string& name, const void* object, Dictionary userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
    // Callbacks run from this copy without m_mutex, so they may add or remove observers. One added
    // meanwhile misses this notification.
    std::vector<std::shared_ptr<ObserverToken::Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries) {
            if (!e->name.empty() && e->name != n.name) continue;
            if (e->object && e->object != n.object) continue;
            targets.push_back(e);
        }
    }
    for (auto& e : targets) {
        std::lock_guard call(e->callMutex);
        // The observer may have been removed since the copy was made, perhaps by an earlier
        // callback.
        if (e->removed) continue;
        auto cb = e->callback;
        if (cb) cb(n);
    }
}

} // namespace platform::foundation
