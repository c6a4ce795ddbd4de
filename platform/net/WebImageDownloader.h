#pragma once
// Full downloads of images by https URL, without the caches: the bytes and the decoded
// image, on the main queue. Callers that keep their own copy (a loader's own cache file)
// use it.

#include "platform/graphics/Image.h"
#include "platform/net/WebImageOperation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

class WebImageDownloader {
public:
    using Completion =
        std::function<void(const graphics::ImagePtr& image, const std::vector<std::uint8_t>& data,
                           const std::string& error, const std::string& url)>;
    static WebImageDownloader& shared();
    // Decodes on the global pool; `image` is null when the bytes are not an image.
    std::shared_ptr<WebImageOperation> downloadImageWithURL(const std::string& url, Completion completion);
};

} // namespace platform::net
