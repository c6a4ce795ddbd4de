#include "platform/net/WebImageDownloader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"

namespace platform::net {

namespace dispatch = platform::foundation::dispatch;

WebImageDownloader& WebImageDownloader::shared() {
    static WebImageDownloader downloader;
    return downloader;
}

std::shared_ptr<WebImageOperation> WebImageDownloader::downloadImageWithURL(const std::string& url,
                                                                            Completion completion) {
    return WebImageManager::shared().downloadDataWithURL(
        url, [completion](const std::vector<std::uint8_t>& data, const std::string& error,
                          const std::string& url) {
            if (!error.empty()) {
                if (completion) completion(nullptr, data, error, url);
                return;
            }
            dispatch::global().async([completion, data, url] {
                auto decoded = graphics::ImageCodec::decode(data);
                dispatch::main().async([completion, data, url, image = decoded.image] {
                    if (completion) completion(image, data, image ? "" : "the answer is not an image", url);
                });
            });
        });
}

} // namespace platform::net
