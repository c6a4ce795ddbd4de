#pragma once
// Makes an asset's file available locally. Local assets answer their path at once. A
// cloud-only asset fails with an "in cloud" error unless network access is allowed; with
// it, the file is downloaded (one download per asset at a time), checked to be what the
// asset says it is, renamed into place atomically, its cloud marker removed, and the
// library rescanned. A marker's "failAfter" breaks the download off once, after that
// fraction, with a network error; the progress up to that fraction is reported first.

#include "platform/photos/Asset.h"
#include "platform/photos/CloudDownloader.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace platform::photos {

class CloudAssetFetcher {
public:
    struct Outcome {
        std::filesystem::path file;
        std::optional<PhotosError> error;
        bool inCloud = false;
        bool cancelled = false;
        // `file` is a private copy the caller removes when done (the item stays in the cloud).
        bool temporary = false;
    };

    // `progress(fraction)` is called on this thread while downloading; false stops.
    static Outcome makeLocal(const AssetPtr& asset, bool networkAccessAllowed,
                             const std::function<bool(double)>& progress);
    // A cloud item's picture for a moment (a thumbnail): downloaded into a private
    // temporary file that the caller removes, leaving the item in the cloud, as only its
    // original is brought into the library. A local item answers its own file.
    static Outcome temporaryCopy(const AssetPtr& asset, bool networkAccessAllowed,
                                 const std::function<bool(double)>& progress);

    // The downloader used for every cloud item (default: the sample library's own cloud,
    // then HttpCloudDownloader for every other address).
    static void setDownloader(std::shared_ptr<CloudDownloader> downloader);
    static std::shared_ptr<CloudDownloader> downloader();

private:
    static Outcome fetch(const AssetPtr& asset, bool networkAccessAllowed,
                         const std::function<bool(double)>& progress, bool temporary);
};

} // namespace platform::photos
