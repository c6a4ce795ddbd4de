#include "platform/net/WebImagePrefetcher.h"

#include "platform/foundation/UUID.h"
#include "platform/net/WebImageManager.h"

namespace platform::net {

WebImagePrefetcher::WebImagePrefetcher() : m_group("prefetch-" + foundation::UUID::uuidString()) {}

WebImagePrefetcher::~WebImagePrefetcher() {
    cancelPrefetching();
}

void WebImagePrefetcher::prefetchURLs(const std::vector<std::string>& urls,
                                      std::function<void(std::size_t, std::size_t)> completion) {
    struct Tally {
        std::size_t left = 0, finished = 0, skipped = 0;
        std::function<void(std::size_t, std::size_t)> completion;
    };
    auto tally = std::make_shared<Tally>();
    tally->left = urls.size();
    tally->completion = std::move(completion);
    if (urls.empty()) {
        if (tally->completion) tally->completion(0, 0);
        return;
    }
    for (const auto& url : urls) {
        WebImageManager::shared().loadImageWithURL(
            url, WebImageLowPriority,
            [tally](const graphics::ImagePtr& image, const std::string&, const std::string&) {
                ++(image ? tally->finished : tally->skipped);
                if (--tally->left == 0 && tally->completion)
                    tally->completion(tally->finished, tally->skipped);
            },
            m_group);
    }
}

void WebImagePrefetcher::cancelPrefetching() {
    WebImageManager::shared().cancelGroup(m_group);
}

} // namespace platform::net
