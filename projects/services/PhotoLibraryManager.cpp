#include "projects/services/PhotoLibraryManager.h"

#include "device/VRNUserDefaults.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

#include "platform/photos/Asset.h"
#include "platform/photos/FetchOptions.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace tintora {

using namespace platform::photos;

namespace {

// What identifies a picture's content: its size, orientation and a hash of its pixels.
struct PictureKey {
    int width = 0, height = 0, orientation = 0;
    std::size_t hash = 0;
    bool operator==(const PictureKey&) const = default;
};

PictureKey keyOf(const platform::graphics::Image& image) {
    std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.byteCount());
    return {image.pixelWidth(), image.pixelHeight(), static_cast<int>(image.orientation()),
            std::hash<std::string_view>{}(bytes)};
}

// A written copy as it was left in the library: a copy deleted or replaced since is written
// again.
struct SavedPicture {
    PictureKey key;
    std::string localIdentifier;
    std::filesystem::path file;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
};

std::optional<SavedPicture> writtenCopy(const PictureKey& key, const std::string& identifier) {
    if (identifier.empty()) return std::nullopt;
    auto found = Asset::fetchAssetsWithLocalIdentifiers({identifier}, FetchOptions{});
    if (found.count() == 0) return std::nullopt;
    SavedPicture copy{key, identifier, found[0]->filePath()};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(copy.file, ec)) return std::nullopt;
    copy.size = std::filesystem::file_size(copy.file, ec);
    if (ec) return std::nullopt;
    copy.modified = std::filesystem::last_write_time(copy.file, ec);
    if (ec) return std::nullopt;
    return copy;
}

// The pictures written this run, newest last; a few are enough to cover going back and forth
// between projects.
constexpr std::size_t kRememberedPictures = 16;
std::mutex g_savedMutex;
std::deque<SavedPicture> g_saved;

std::optional<SavedPicture> remembered(const PictureKey& key) {
    std::lock_guard lock(g_savedMutex);
    for (auto it = g_saved.rbegin(); it != g_saved.rend(); ++it)
        if (it->key == key) return *it;
    return std::nullopt;
}

void rememberSaved(const PictureKey& key, const std::string& identifier) {
    auto copy = writtenCopy(key, identifier);
    if (!copy) return;
    std::lock_guard lock(g_savedMutex);
    std::erase_if(g_saved, [&](const SavedPicture& p) { return p.key == key; });
    g_saved.push_back(*copy);
    while (g_saved.size() > kRememberedPictures)
        g_saved.pop_front();
}

// Whether this run's copy of the picture is still in the library, untouched.
bool stillInLibrary(const PictureKey& key) {
    auto saved = remembered(key);
    if (!saved) return false;
    auto now = writtenCopy(key, saved->localIdentifier);
    return now && now->file == saved->file && now->size == saved->size && now->modified == saved->modified;
}

} // namespace

void PhotoLibraryManager::saveContentToPhotoLibrary(const platform::graphics::ImagePtr& image,
                                                    Completion completion) {
    if (!image) {
        if (completion)
            completion(PhotosError::photos(PhotosErrorCode::InvalidInput, "No image to save").error());
        return;
    }
    const PictureKey key = keyOf(*image);
    if (stillInLibrary(key)) {
        if (completion) completion(std::nullopt);
        return;
    }
    auto placeholder = std::make_shared<std::shared_ptr<const ObjectPlaceholder>>();
    PhotoLibrary::shared().performChanges(
        [image, placeholder] {
            auto created = AssetChangeRequest::creationRequestForAssetFromImage(image);
            auto album = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbumName);
            if (!created || !album) return;
            *placeholder = created->placeholderForCreatedAsset();
            if (*placeholder)
                album->addAssets(std::vector<std::shared_ptr<const ObjectPlaceholder>>{*placeholder});
        },
        [completion, key, placeholder](bool success, std::optional<PhotosError> error) {
            if (success && !error) {
                if (*placeholder) rememberSaved(key, (*placeholder)->localIdentifier());
                VRNUserDefaults::setInteger(VRNUserDefaults::integerForKey(kNumberOfSavedImage) + 1,
                                            kNumberOfSavedImage);
                if (completion) completion(std::nullopt);
                return;
            }
            // A refusal without an error is still a refusal.
            SaveError failure = error ? error->error()
                                      : PhotosError::photos(PhotosErrorCode::WriteFailed,
                                                            "The photo library did not save the image")
                                            .error();
            if (completion) completion(failure);
        });
}

} // namespace tintora
