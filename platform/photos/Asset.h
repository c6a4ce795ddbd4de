#pragma once
// One photo or video of the library. Assets are immutable snapshots: a later scan of the
// library makes new Asset objects; the local identifier stays the same for the same file.

#include "platform/foundation/Value.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotosTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::photos {

class AssetCollection;
struct FetchOptions;

class Asset {
public:
    struct Properties {
        std::string localIdentifier;
        std::string relativePath; // from the library root, '/' separators
        std::filesystem::path filePath;
        MediaType mediaType = MediaType::Unknown;
        int pixelWidth = 0;
        int pixelHeight = 0;
        foundation::Date creationDate;
        foundation::Date modificationDate;
        double duration = 0;
        bool favorite = false;
        bool hidden = false;
        std::uint64_t fileSize = 0;
        // Cloud-only: the file is (re)fetched from this URL before use.
        bool cloudOnly = false;
        std::string cloudURL;
        std::optional<double> cloudFailAfter;
    };

    explicit Asset(Properties properties) : m_p(std::move(properties)) {}

    const std::string& localIdentifier() const { return m_p.localIdentifier; }
    MediaType mediaType() const { return m_p.mediaType; }
    std::uint64_t mediaSubtypes() const { return 0; }
    int pixelWidth() const { return m_p.pixelWidth; }
    int pixelHeight() const { return m_p.pixelHeight; }
    foundation::Date creationDate() const { return m_p.creationDate; }
    foundation::Date modificationDate() const { return m_p.modificationDate; }
    double duration() const { return m_p.duration; }
    std::optional<Location> location() const { return std::nullopt; }
    bool isFavorite() const { return m_p.favorite; }
    bool isHidden() const { return m_p.hidden; }
    // The file's name as the user gave it ("astronaut.png").
    std::string originalFilename() const { return m_p.filePath.filename().string(); }
    bool isCloudOnly() const { return m_p.cloudOnly; }

    const std::string& relativePath() const { return m_p.relativePath; }
    // Where the file lives; absent for a cloud-only asset that was never downloaded.
    const std::filesystem::path& filePath() const { return m_p.filePath; }
    const Properties& properties() const { return m_p; }

    // True when a change observer should report this asset as changed.
    bool differsFrom(const Asset& other) const;

    // The platform's class-level fetches, answered by the shared library.
    static FetchResult<Asset> fetchAssetsWithOptions(const FetchOptions& options);
    static FetchResult<Asset> fetchAssetsWithMediaType(MediaType type, const FetchOptions& options);
    static FetchResult<Asset>
    fetchAssetsInAssetCollection(const std::shared_ptr<const AssetCollection>& collection,
                                 const FetchOptions& options);
    static FetchResult<Asset> fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                              const FetchOptions& options);

private:
    Properties m_p;
};

using AssetPtr = std::shared_ptr<const Asset>;

} // namespace platform::photos
