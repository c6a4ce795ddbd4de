/*
 * Serves URLs under kURLPrefix by copying a file from the bundle's sample folder to the
 * destination, in chunks with progress, and passes other URLs to the wrapped downloader if there
 * is one. An empty result means success; failures and a stop asked for by the progress callback
 * come back as a PhotosError.
 */
#include "platform/photos/SampleCloudDownloader.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/net/EmbeddedImageSources.h"
#include "platform/photos/PhotoLibrary.h"

#include <fstream>
#include <vector>

namespace platform::photos {

namespace fs = std::filesystem;

SampleCloudDownloader::SampleCloudDownloader(std::shared_ptr<CloudDownloader> others)
    : m_others(std::move(others)) {}

std::optional<PhotosError> SampleCloudDownloader::download(const std::string& url,
                                                           const fs::path& destination,
                                                           const std::function<bool(double)>& progress) {
    const std::string prefix = kURLPrefix;
    // A URL shorter than the prefix also compares unequal, so the substr below stays in range.
    if (url.compare(0, prefix.size(), prefix) != 0) {
        if (m_others) return m_others->download(url, destination, progress);
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "no downloader for this address");
    }
    auto name = foundation::URL::percentDecode(url.substr(prefix.size()));
    const fs::path folder =
        foundation::Bundle::main().bundlePath() / PhotoLibrary::kSampleFolderName / kFolderName;
    // A name that cannot be decoded and a path that confinedPath turns down both leave source
    // empty and give the same error.
    auto source = name ? net::EmbeddedImageSources::confinedPath(folder, *name) : std::nullopt;
    if (!source) return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the item is not in the cloud");

    std::error_code ec;
    const auto total = fs::file_size(*source, ec);
    std::ifstream in(*source, std::ios::binary);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (ec || !in || !out)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the item cannot be read");
    std::vector<char> buffer(kChunk);
    std::uint64_t copied = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const auto got = in.gcount();
        // The last read usually comes up short and fails the stream, yet gcount still tells what
        // arrived: 100,000 bytes come as 65,536 and then 34,464, reported as about 0.66 and 1.0.
        if (got <= 0) break;
        out.write(buffer.data(), got);
        if (!out) return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the item cannot be stored");
        copied += std::uint64_t(got);
        if (progress && !progress(total ? double(copied) / double(total) : 1.0))
            return PhotosError::cloud(PhotosErrorCode::Cancelled, "the download was stopped");
    }
    // Closing flushes what is still buffered, so a late write error shows in the check below.
    out.close();
    if (copied != total || !out)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the item arrived incomplete");
    return std::nullopt;
}

} // namespace platform::photos
