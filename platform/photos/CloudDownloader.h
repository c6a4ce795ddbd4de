#pragma once
// Fetches one cloud-only item's file. The one seam between the library and the network:
// HttpCloudDownloader serves now; the net module's sessions can take its place.

#include "platform/photos/PhotosTypes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::photos {

class CloudDownloader {
public:
    virtual ~CloudDownloader() = default;
    // Writes the body of `url` to `destination` (a new file), calling `progress(fraction)`
    // as bytes arrive; a false answer stops the download (error code Cancelled). Blocks.
    // On any failure the destination may hold part of the body; the caller removes it.
    virtual std::optional<PhotosError> download(const std::string& url,
                                                const std::filesystem::path& destination,
                                                const std::function<bool(double)>& progress) = 0;
};

} // namespace platform::photos
