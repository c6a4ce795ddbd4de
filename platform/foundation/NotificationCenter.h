#pragma once
// Broadcasts by name. Delivery is synchronous, on the posting thread, in registration
// order. An observer is removed when its token is destroyed; removal (also from inside a
// callback) is safe and no callback runs after its token's destruction has returned.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::foundation {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, compared by identity
    Dictionary userInfo;
};

class NotificationCenter;

class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept {
        if (this != &other) {
            reset();
            m_entry = std::move(other.m_entry);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }
    void reset();
    bool active() const { return m_entry != nullptr; }

private:
    friend class NotificationCenter;
    struct Entry;
    explicit ObserverToken(std::shared_ptr<Entry> e) : m_entry(std::move(e)) {}
    std::shared_ptr<Entry> m_entry;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    // Tokens that outlive their center become inert instead of reaching a dead center.
    ~NotificationCenter();

    // `name` empty observes every name; `object` null observes every sender.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, const void* object, Callback callback);
    void post(const std::string& name, const void* object = nullptr, Dictionary userInfo = {});
    void post(const Notification& notification);

private:
    friend class ObserverToken;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> m_entries;
    void remove(ObserverToken::Entry* entry);
};

struct ObserverToken::Entry {
    NotificationCenter* center = nullptr;
    std::string name;
    const void* object = nullptr;
    NotificationCenter::Callback callback;
    std::recursive_mutex callMutex; // held while delivering, so removal waits for a running call
    bool removed = false;
};

} // namespace platform::foundation
