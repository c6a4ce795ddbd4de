/*
 * Gets hold of an asset's original, downloading it when only a cloud marker stands in the library.
 * Both public entries run through fetch: one moves the download into the library and removes the
 * marker, the other hands back a temporary file and leaves the marker in place. Downloads land
 * under a temporary name and are probed before use. A lock per file path makes simultaneous
 * requests for one asset take turns, while a separate mutex guards the shared downloader and the
 * lock table.
 */
#include "platform/photos/CloudAssetFetcher.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"
#include "platform/photos/AssetProbe.h"
#include "platform/photos/CloudSidecar.h"
#include "platform/photos/HttpCloudDownloader.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/SampleCloudDownloader.h"

#include <map>
#include <mutex>

namespace platform::photos {

namespace fs = std::filesystem;
using namespace platform::foundation;

namespace {

std::mutex g_mutex;
std::shared_ptr<CloudDownloader> g_downloader;
std::map<std::string, std::shared_ptr<std::mutex>> g_assetLocks;

// The table's mutex is held only for the lookup, not during a download, so different assets can be
// fetched at the same time. Entries stay in the table, so each caller for a path gets the same
// lock.
std::shared_ptr<std::mutex> lockFor(const std::string& path) {
    std::lock_guard lock(g_mutex);
    auto& m = g_assetLocks[path];
    if (!m) m = std::make_shared<std::mutex>();
    return m;
}

} // namespace

void CloudAssetFetcher::setDownloader(std::shared_ptr<CloudDownloader> downloader) {
    std::lock_guard lock(g_mutex);
    g_downloader = std::move(downloader);
}

std::shared_ptr<CloudDownloader> CloudAssetFetcher::downloader() {
    std::lock_guard lock(g_mutex);
    // The default is made on first use, unless one was set before. Returning a shared pointer
    // keeps a downloader alive through a running transfer even if it is replaced meanwhile.
    if (!g_downloader)
        g_downloader = std::make_shared<SampleCloudDownloader>(std::make_shared<HttpCloudDownloader>());
    return g_downloader;
}

CloudAssetFetcher::Outcome CloudAssetFetcher::makeLocal(const AssetPtr& asset, bool networkAccessAllowed,
                                                        const std::function<bool(double)>& progress) {
    return fetch(asset, networkAccessAllowed, progress, false);
}

CloudAssetFetcher::Outcome CloudAssetFetcher::temporaryCopy(const AssetPtr& asset, bool networkAccessAllowed,
                                                            const std::function<bool(double)>& progress) {
    return fetch(asset, networkAccessAllowed, progress, true);
}

CloudAssetFetcher::Outcome CloudAssetFetcher::fetch(const AssetPtr& asset, bool networkAccessAllowed,
                                                    const std::function<bool(double)>& progress,
                                                    bool temporary) {
    Outcome out;
    if (!asset) {
        out.error = PhotosError::photos(PhotosErrorCode::NotFound, "no asset");
        return out;
    }
    const fs::path file = asset->filePath();
    const fs::path sidecar = CloudSidecar::sidecarPathFor(file);
    std::error_code ec;
    // The asset object may be older than the files: one still marked cloud-only whose sidecar is
    // gone has been fetched already and is treated as local.
    if (!asset->isCloudOnly() || !fs::exists(sidecar, ec)) {
        if (!fs::is_regular_file(file, ec)) {
            out.error = PhotosError::photos(PhotosErrorCode::NotFound, "the asset's file is missing");
            return out;
        }
        out.file = file;
        return out;
    }
    if (!networkAccessAllowed) {
        out.inCloud = true;
        out.error =
            PhotosError::cloud(PhotosErrorCode::NetworkAccessRequired, "the item is stored in the cloud");
        return out;
    }

    auto assetLock = lockFor(file.string());
    std::lock_guard downloadLock(*assetLock);
    // Checked again under the lock, since the first check was made before waiting.
    if (!fs::exists(sidecar, ec) && fs::is_regular_file(file, ec)) { // someone else fetched it meanwhile
        out.file = file;
        return out;
    }
    std::string error;
    auto marker = CloudSidecar::read(sidecar, &error);
    if (!marker) {
        out.inCloud = true;
        out.error =
            PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the cloud marker is unreadable: " + error);
        return out;
    }

    // A marker's one simulated loss is kept for the download that brings the original in.
    if (temporary && marker->failAfter) {
        out.inCloud = true;
        out.error = PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the network connection was lost");
        return out;
    }
    // Named with the asset's extension so the check below recognises the kind of file.
    const fs::path temp = file.parent_path() /
                          (".download-" + UUID::uuidString().substr(0, 8) + "-" + file.filename().string());
    bool simulatedLoss = false;
    double reported = 0;
    // With failAfter at 0.5 and samples of 0.3 and 0.8, the caller sees 0.3 and then 0.5; the 0.8
    // is not passed on, and false tells the downloader to stop.
    auto onProgress = [&](double fraction) {
        if (marker->failAfter && fraction >= *marker->failAfter) {
            // The connection breaks at that fraction. The bytes up to it did arrive, so they
            // are reported first, however the transfer's progress was sampled (a fast
            // transfer may jump past the fraction, or report nothing before its end).
            if (progress && reported < *marker->failAfter) progress(*marker->failAfter);
            simulatedLoss = true;
            return false;
        }
        reported = fraction;
        return progress ? progress(fraction) : true;
    };
    std::optional<PhotosError> failure;
    // A loss at zero or below happens before the first byte, so the downloader is not called at
    // all.
    if (marker->failAfter && *marker->failAfter <= 0)
        simulatedLoss = true;
    else
        failure = downloader()->download(marker->url, temp, onProgress);
    // Replaces whatever the downloader returned, so the stop requested by onProgress is not
    // mistaken for a cancellation by the caller.
    if (simulatedLoss) {
        CloudSidecar::dropFailAfter(sidecar);
        failure = PhotosError::cloud(PhotosErrorCode::DownloadFailed, "the network connection was lost");
    } else if (failure && failure->code == PhotosErrorCode::Cancelled) {
        out.cancelled = true;
    }
    if (!failure) {
        // Probed while still under the temporary name, so a web page sent in place of a photo
        // never takes the asset's name.
        auto facts = AssetProbe::probe(temp);
        if (!facts || facts->mediaType != asset->mediaType())
            failure = PhotosError::cloud(PhotosErrorCode::Unreadable,
                                         "the downloaded file is not the expected photo or video");
    }
    // The temporary file is not deleted here; the flag tells the caller that the file is its own
    // to remove.
    if (!failure && temporary) {
        out.file = temp;
        out.temporary = true;
        return out;
    }
    if (!failure) {
        fs::rename(temp, file, ec);
        if (ec)
            failure = PhotosError::photos(PhotosErrorCode::WriteFailed,
                                          "the download cannot be stored: " + ec.message());
    }
    if (failure) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        out.inCloud = true;
        out.error = failure;
        return out;
    }
    // The marker goes only after the original has its final name, so the asset is at no point
    // without both. A failed removal is just logged, because the original is already in place.
    fs::remove(sidecar, ec);
    if (ec) log::warning("photos: the cloud marker of a downloaded item could not be removed");
    PhotoLibrary::shared().assetFileDidChange();
    out.file = file;
    return out;
}

} // namespace platform::photos
