#pragma once
// Downloads over plain HTTP from the loopback host (the local test servers). Other hosts
// and https wait for the net module: they fail with a clear error instead of leaving the
// machine, so a marker file can never make the library fetch from an arbitrary server.

#include "platform/photos/CloudDownloader.h"

#include <cstdint>

namespace platform::photos {

class HttpCloudDownloader : public CloudDownloader {
public:
    static constexpr std::uint64_t kMaxBytes = 2ULL * 1024 * 1024 * 1024;
    static constexpr double kConnectTimeout = 10;
    static constexpr double kReadTimeout = 30;

    std::optional<PhotosError> download(const std::string& url, const std::filesystem::path& destination,
                                        const std::function<bool(double)>& progress) override;
};

} // namespace platform::photos
