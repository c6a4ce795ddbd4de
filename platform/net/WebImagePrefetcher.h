#pragma once
// Warms the image caches for URLs that will be shown soon, at low priority; its loads
// form their own cancel group.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

class WebImagePrefetcher {
public:
    WebImagePrefetcher();
    ~WebImagePrefetcher();
    // `completion(finished, skipped)` on the main queue once every URL was tried.
    void prefetchURLs(const std::vector<std::string>& urls,
                      std::function<void(std::size_t finished, std::size_t skipped)> completion = {});
    void cancelPrefetching();

private:
    std::string m_group;
};

} // namespace platform::net
