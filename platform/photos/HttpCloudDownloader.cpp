#include "platform/photos/HttpCloudDownloader.h"

#include "platform/foundation/URL.h"

#include <httplib.h>

#include <fstream>

namespace platform::photos {

using platform::foundation::URL;

std::optional<PhotosError> HttpCloudDownloader::download(const std::string& text, const std::filesystem::path& destination,
                                                         const std::function<bool(double)>& progress) {
    auto url = URL::parse(text);
    if (!url || url->scheme().empty())
        return PhotosError::cloud(PhotosErrorCode::InvalidInput, "the cloud item's address is not a URL");
    const std::string host = url->host();
    const bool loopback = host == "127.0.0.1" || host == "localhost" || host == "::1";
    if (url->scheme() != "http" || !loopback)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed,
                                  "downloads from " + url->scheme() + " hosts other than the local test host are not available");
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) return PhotosError::photos(PhotosErrorCode::WriteFailed, "the download cannot be stored");

    httplib::Client client(host, url->port().value_or(80));
    client.set_connection_timeout(std::chrono::milliseconds(static_cast<long>(kConnectTimeout * 1000)));
    client.set_read_timeout(std::chrono::milliseconds(static_cast<long>(kReadTimeout * 1000)));
    client.set_follow_location(false);
    std::string target = url->percentEncodedPath().empty() ? "/" : url->percentEncodedPath();
    if (url->query()) target += "?" + *url->query();

    int status = 0;
    std::uint64_t total = 0, received = 0;
    bool stopped = false, tooLarge = false, writeFailed = false;
    auto result = client.Get(
        target,
        [&](const httplib::Response& response) {
            status = response.status;
            if (response.has_header("Content-Length"))
                total = std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10);
            return status == 200;
        },
        [&](const char* data, std::size_t length) {
            received += length;
            if (received > kMaxBytes) {
                tooLarge = true;
                return false;
            }
            out.write(data, static_cast<std::streamsize>(length));
            if (!out) {
                writeFailed = true;
                return false;
            }
            if (progress && total > 0 && !progress(std::min(1.0, double(received) / double(total)))) {
                stopped = true;
                return false;
            }
            return true;
        });
    out.close();
    if (stopped) return PhotosError::cloud(PhotosErrorCode::Cancelled, "the download was cancelled");
    if (tooLarge) return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the cloud item is larger than the limit");
    if (writeFailed || !out) return PhotosError::photos(PhotosErrorCode::WriteFailed, "the download cannot be stored");
    if (status != 0 && status != 200)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the server answered " + std::to_string(status));
    if (!result) return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "download failed: " + httplib::to_string(result.error()));
    if (total > 0 && received != total)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the download ended early");
    if (progress && total == 0 && !progress(1.0)) return PhotosError::cloud(PhotosErrorCode::Cancelled, "the download was cancelled");
    return std::nullopt;
}

} // namespace platform::photos
