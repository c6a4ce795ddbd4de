#pragma once
// One image load of the WebImageManager; cancelling it means its completion never runs.

#include <atomic>
#include <string>

namespace platform::net {

class WebImageOperation {
public:
    WebImageOperation(std::string url, std::string group)
        : m_url(std::move(url)), m_group(std::move(group)) {}
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    const std::string& url() const { return m_url; }
    const std::string& group() const { return m_group; }

private:
    friend class WebImageManager;
    std::string m_url;
    std::string m_group;
    std::atomic<bool> m_cancelled{false};
    void* m_owner = nullptr; // the manager that runs it
};

} // namespace platform::net
