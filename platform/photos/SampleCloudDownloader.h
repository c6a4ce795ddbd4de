#pragma once
// The cloud that the sample library's cloud-only items live in: their markers name URLs
// under kURLPrefix, and the files behind those URLs ship with the app (SamplePhotos/Cloud/
// in the bundle), so the download path, progress included, works on a machine without a
// network. Every other URL goes to the downloader this one wraps.

#include "platform/photos/CloudDownloader.h"

#include <memory>

namespace platform::photos {

class SampleCloudDownloader : public CloudDownloader {
public:
    static constexpr const char* kURLPrefix = "https://cloud.newtintora.example/SamplePhotos/";
    static constexpr const char* kFolderName = "Cloud"; // inside the bundle's sample folder
    // Bytes copied between progress reports.
    static constexpr std::size_t kChunk = 64 * 1024;

    explicit SampleCloudDownloader(std::shared_ptr<CloudDownloader> others);

    std::optional<PhotosError> download(const std::string& url, const std::filesystem::path& destination,
                                        const std::function<bool(double)>& progress) override;

private:
    std::shared_ptr<CloudDownloader> m_others;
};

} // namespace platform::photos
