/*
 * Keeps two sorted sets of image requests, answered and unanswered, in one process-wide object.
 * One mutex guards both, and the queries return copies, so callers can walk them without the lock.
 */
#include "platform/ui/ImageNameRegistry.h"

namespace platform::ui {

ImageNameRegistry& ImageNameRegistry::shared() {
    static ImageNameRegistry registry;
    return registry;
}

bool ImageNameRegistry::record(const std::string& name, const std::string& bundlePath, bool found) {
    std::lock_guard lock(m_mutex);
    Request r{name, bundlePath};
    if (found) {
        m_found.insert(r);
        return false;
    }
    // `insert` reports whether the pair was new, so a repeated miss returns false.
    return m_missing.insert(std::move(r)).second;
}

std::vector<ImageNameRegistry::Request> ImageNameRegistry::asked() const {
    std::lock_guard lock(m_mutex);
    std::set<Request> all = m_found;
    // A request that missed and was later found is in both sets; merging lists it once.
    all.insert(m_missing.begin(), m_missing.end());
    return {all.begin(), all.end()};
}

std::vector<ImageNameRegistry::Request> ImageNameRegistry::missing() const {
    std::lock_guard lock(m_mutex);
    return {m_missing.begin(), m_missing.end()};
}

void ImageNameRegistry::reset() {
    std::lock_guard lock(m_mutex);
    m_found.clear();
    m_missing.clear();
}

} // namespace platform::ui
