#pragma once
// Stands for an asset or album created in a change block. Its local identifier is known
// once the change has been applied (in the completion handler and afterwards); inside the
// block it is empty, but the placeholder itself can be added to albums.

#include <mutex>
#include <string>

namespace platform::photos {

class ObjectPlaceholder {
public:
    std::string localIdentifier() const {
        std::lock_guard lock(m_mutex);
        return m_identifier;
    }
    void resolve(std::string identifier) {
        std::lock_guard lock(m_mutex);
        m_identifier = std::move(identifier);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_identifier;
};

} // namespace platform::photos
