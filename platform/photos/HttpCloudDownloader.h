#pragma once
// Downloads a cloud-only item over the network module's session: https from any host,
// plain http only from the loopback host (the local test servers), so a marker file can
// never make the library fetch an unprotected address from elsewhere. Progress is
// reported as the bytes arrive; a false answer from the progress callback stops the
// transfer. The file appears at the destination only when the whole body arrived.

#include "platform/photos/CloudDownloader.h"

#include <cstdint>

namespace platform::photos {

class HttpCloudDownloader : public CloudDownloader {
public:
    static constexpr std::uint64_t kMaxBytes = 2ULL * 1024 * 1024 * 1024;
    static constexpr double kRequestTimeout = 30;

    std::optional<PhotosError> download(const std::string& url, const std::filesystem::path& destination,
                                        const std::function<bool(double)>& progress) override;
};

} // namespace platform::photos
