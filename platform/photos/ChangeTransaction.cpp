/*
 * Carries out the recorded album, asset and deletion requests as file operations under the library
 * folder. The steps depend on their order: album folders are settled first, new files are then
 * stored in them, and manifests can only list those files once their paths are known. Favourite
 * flags gather in one in-memory set through the creation, flag and deletion steps and are written
 * at the end. A failing step returns at once, without undoing the earlier ones.
 */
#include "platform/photos/ChangeTransaction.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/photos/AssetProbe.h"
#include "platform/photos/CloudSidecar.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/LibraryScanner.h"
#include "platform/photos/LocalIdentifier.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform::photos {

namespace fs = std::filesystem;
using namespace platform::foundation;
using graphics::ImageCodec;
using graphics::ImageFormat;

namespace {

// One pointer per thread, so blocks running on different threads do not see each other's
// transaction. It does not own the transaction, so it has to be reset before that object goes
// away.
thread_local ChangeTransaction* t_current = nullptr;

constexpr double kJpegQuality = 0.92;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// "IMG_3F2A9C1B.jpg": random, so a name (and with it an identifier) is never reused for
// another picture, even after the first one was deleted.
fs::path uniqueFile(const fs::path& folder, const std::string& extension) {
    for (;;) {
        const std::string name = "IMG_" + UUID::uuidString().substr(0, 8) + extension;
        std::error_code ec;
        const fs::path p = folder / name;
        // symlink_status does not follow links, so a dangling link also counts as a taken name.
        // The sidecar is checked as well because a cloud-only asset holds its name without having
        // a file there.
        if (!fs::exists(fs::symlink_status(p, ec)) && !fs::exists(CloudSidecar::sidecarPathFor(p), ec))
            return p;
    }
}

// Checks image bytes and returns the extension for their format.
std::optional<std::string> imageExtension(const Data& bytes, std::string& error) {
    const ImageFormat format = ImageCodec::detectFormat(bytes.data(), bytes.size());
    if (format != ImageFormat::PNG && format != ImageFormat::JPEG) {
        error = "the data is not a PNG or JPEG image";
        return std::nullopt;
    }
    // Recognising the format is not enough: a full decode also refuses damaged data. The pixels
    // are dropped afterwards, and the caller stores the original bytes, not a re-encoded picture.
    auto decoded = ImageCodec::decode(bytes);
    if (!decoded) {
        error = "the image cannot be decoded: " + decoded.error;
        return std::nullopt;
    }
    return format == ImageFormat::PNG ? ".png" : ".jpg";
}

// Reads a list of strings, either the whole document (null key) or the array under the key. A
// missing file gives an empty set, which is what the first favourite or album addition starts
// from. Entries that are not strings are skipped.
std::set<std::string> readList(const fs::path& file, const char* key) {
    std::set<std::string> out;
    auto bytes = Sandbox::readFile(file);
    if (!bytes) return out;
    auto json = Json::parse(*bytes);
    if (!json) return out;
    const Value& list = key ? (*json)[key] : *json;
    if (const Array* a = list.asArray())
        for (const auto& v : *a)
            if (v.isString()) out.insert(v.toString());
    return out;
}

// The counterpart of readList, with the same meaning of a null key. The set makes the written list
// sorted and free of duplicates.
bool writeList(const fs::path& file, const char* key, const std::set<std::string>& items,
               std::string& error) {
    Array a;
    for (const auto& s : items)
        a.emplace_back(s);
    Value v = key ? Value(Dictionary{{key, Value(std::move(a))}}) : Value(std::move(a));
    return Sandbox::writeFileAtomically(file, Json::serialize(v, 2), &error);
}

} // namespace

ChangeTransaction* ChangeTransaction::current() {
    return t_current;
}
void ChangeTransaction::setCurrent(ChangeTransaction* transaction) {
    t_current = transaction;
}

std::optional<std::string> ChangeTransaction::folderNameForTitle(const std::string& title) {
    // The limit counts bytes, not characters: a title of 100 three-byte characters is 300 bytes
    // and is refused. A leading dot is refused too.
    if (title.empty() || title.size() > 255 || title == "." || title == ".." || title[0] == '.')
        return std::nullopt;
    // Read as unsigned so that UTF-8 bytes pass: 0xC3 is 195 here, but as a signed char it would
    // be -61 and fall under the control character test. Separators are refused so that a title
    // stays a single folder name.
    for (unsigned char c : title)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return std::nullopt;
    return title;
}

std::optional<PhotosError> ChangeTransaction::apply(const fs::path& root, const LibraryIndex& index,
                                                    std::vector<std::string>& created) {
    std::error_code ec;
    if (std::string why; !Sandbox::createFolder(root, &why))
        return PhotosError::photos(PhotosErrorCode::WriteFailed, "the library folder cannot be made: " + why);

    // 1. Albums.
    std::vector<std::string> folderOf(m_collectionRequests.size());
    // Fills folderOf in step with m_collectionRequests; the later steps use the same index i to
    // find an album's folder.
    for (std::size_t i = 0; i < m_collectionRequests.size(); ++i) {
        const auto& r = m_collectionRequests[i];
        std::string folder;
        if (r->album()) {
            folder = r->album()->folderName();
            // The link itself is examined, so a symbolic link to a folder is not accepted as an
            // album.
            if (folder.empty() || !fs::is_directory(fs::symlink_status(root / folder, ec)))
                return PhotosError::photos(PhotosErrorCode::NotFound, "the album no longer exists");
        } else {
            auto name = folderNameForTitle(r->title());
            if (!name)
                return PhotosError::photos(PhotosErrorCode::InvalidInput, "the album title cannot be used");
            folder = *name;
            // A folder that already has this name is reused, so a new album titled like an
            // existing one shares its folder and identifier.
            if (!fs::is_directory(fs::symlink_status(root / folder, ec))) {
                fs::create_directory(root / folder, ec);
                if (ec)
                    return PhotosError::photos(PhotosErrorCode::WriteFailed,
                                               "the album cannot be made: " + ec.message());
            }
            r->placeholder()->resolve(LocalIdentifier::forAlbum(folder));
        }
        folderOf[i] = folder;
    }

    // 2. New assets, each into the first album it is added to.
    std::map<const ObjectPlaceholder*, std::string> createdPath; // placeholder → relative path
    std::set<std::string> favorites = readList(root / LibraryScanner::kFavoritesFile, nullptr);
    bool favoritesChanged = false;
    for (const auto& r : m_assetRequests) {
        // Requests without a source create no file; their favourite flags are handled in step 4.
        if (r->source() == AssetChangeRequest::Source::None) continue;
        fs::path folder = root;
        // The folder stops being the root at the first album holding this placeholder, which ends
        // the search. A picture added to Trip and then Best is stored in Trip, and step 3 lists it
        // in Best. One added to no album stays in the root.
        for (std::size_t i = 0; i < m_collectionRequests.size() && folder == root; ++i)
            for (const auto& p : m_collectionRequests[i]->addedPlaceholders())
                if (p.get() == r->placeholder().get()) {
                    folder = root / folderOf[i];
                    break;
                }
        std::string error;
        fs::path target;
        switch (r->source()) {
        case AssetChangeRequest::Source::Image: {
            if (!r->image()) return PhotosError::photos(PhotosErrorCode::InvalidInput, "no image to save");
            // JPEG has no transparency, so a picture with any is kept as PNG.
            const bool opaque = graphics::ImageUtils::isOpaque(*r->image());
            auto encoded =
                opaque ? ImageCodec::encodeJPEG(r->image(), kJpegQuality) : ImageCodec::encodePNG(r->image());
            if (!encoded)
                return PhotosError::photos(PhotosErrorCode::WriteFailed,
                                           "the image cannot be encoded: " + encoded.error);
            target = uniqueFile(folder, opaque ? ".jpg" : ".png");
            if (!Sandbox::writeFileAtomically(target, encoded.bytes, &error))
                return PhotosError::photos(PhotosErrorCode::WriteFailed, error);
            break;
        }
        case AssetChangeRequest::Source::ImageData:
        case AssetChangeRequest::Source::ImageFile: {
            Data bytes = r->data();
            if (r->source() == AssetChangeRequest::Source::ImageFile) {
                auto read = Sandbox::readFile(r->file(), &error);
                if (!read) return PhotosError::photos(PhotosErrorCode::Unreadable, error);
                bytes = std::move(*read);
            }
            // The extension comes from the content, not from the source file's name, so a PNG file
            // named .jpg is stored as .png.
            auto ext = imageExtension(bytes, error);
            if (!ext) return PhotosError::photos(PhotosErrorCode::InvalidInput, error);
            target = uniqueFile(folder, *ext);
            if (!Sandbox::writeFileAtomically(target, bytes, &error))
                return PhotosError::photos(PhotosErrorCode::WriteFailed, error);
            break;
        }
        case AssetChangeRequest::Source::VideoFile: {
            if (!AssetProbe::isVideoFileName(r->file()) || !fs::is_regular_file(r->file(), ec))
                return PhotosError::photos(PhotosErrorCode::InvalidInput, "not a movie file");
            target = uniqueFile(folder, lower(r->file().extension().string()));
            // The copy is made under a temporary name in the target's own folder, then renamed, so
            // the final name never stands for a half-copied movie and the rename stays within one
            // folder.
            const fs::path temp = target.parent_path() / (".tmp-" + target.filename().string());
            // The library's copy gets the user's umask, not the source file's mode.
            std::string why;
            if (Sandbox::copyFile(r->file(), temp, &why)) {
                fs::rename(temp, target, ec);
                if (ec) why = ec.message();
            }
            if (!why.empty() || ec) {
                std::error_code ignored;
                fs::remove(temp, ignored);
                return PhotosError::photos(PhotosErrorCode::WriteFailed,
                                           "the movie cannot be copied: " + why);
            }
            break;
        }
        case AssetChangeRequest::Source::None:
            break;
        }
        // The identifier is derived from the path relative to the root, so the placeholder can
        // only be resolved once the file has its final name.
        const std::string rel = LibraryScanner::relativePath(root, target);
        r->placeholder()->resolve(LocalIdentifier::forAsset(rel));
        createdPath[r->placeholder().get()] = rel;
        created.push_back(LocalIdentifier::forAsset(rel));
        if (r->favorite().value_or(false)) {
            favorites.insert(rel);
            favoritesChanged = true;
        }
    }

    // 3. Assets added to albums they are not stored in: listed in the album's manifest.
    for (std::size_t i = 0; i < m_collectionRequests.size(); ++i) {
        const auto& r = m_collectionRequests[i];
        std::set<std::string> add;
        // An asset stored in the album's folder belongs to it by location and needs no entry.
        // Trip/a.jpg has the parent Trip, so it is skipped for Trip but listed for Best.
        for (const auto& a : r->addedAssets())
            if (fs::path(a->relativePath()).parent_path().generic_string() != folderOf[i])
                add.insert(a->relativePath());
        for (const auto& p : r->addedPlaceholders()) {
            // Placeholders of files made in step 2 are found by address. Others are looked up by
            // identifier in the index given to apply, and those unknown there too are passed over.
            auto it = createdPath.find(p.get());
            if (it != createdPath.end()) {
                if (fs::path(it->second).parent_path().generic_string() != folderOf[i])
                    add.insert(it->second);
            } else if (auto existing = index.assetWithIdentifier(p->localIdentifier())) {
                add.insert(existing->relativePath());
            }
        }
        if (add.empty()) continue;
        const fs::path manifest = root / folderOf[i] / LibraryScanner::kAlbumManifest;
        std::set<std::string> members = readList(manifest, "members");
        // Merged with the present members, so earlier additions survive and adding an asset twice
        // leaves one entry.
        members.insert(add.begin(), add.end());
        std::string error;
        if (!writeList(manifest, "members", members, error))
            return PhotosError::photos(PhotosErrorCode::WriteFailed, error);
    }

    // 4. Favourite flags of existing assets.
    for (const auto& r : m_assetRequests) {
        // An unset favourite means the request does not touch the flag, which differs from setting
        // it to false. New assets were dealt with in step 2.
        if (!r->asset() || !r->favorite()) continue;
        if (*r->favorite())
            favorites.insert(r->asset()->relativePath());
        else
            favorites.erase(r->asset()->relativePath());
        favoritesChanged = true;
    }

    // 5. Deletions: moved aside, never destroyed.
    for (const auto& a : m_deletions) {
        if (!a) continue;
        const fs::path bin = root / LibraryScanner::kDeletedFolder;
        if (!Sandbox::createFolder(bin))
            return PhotosError::photos(PhotosErrorCode::WriteFailed, "cannot make the deleted-items folder");
        // A fresh prefix for each asset keeps files of the same name from different albums from
        // replacing each other in the bin. The file and its sidecar share the prefix, so they can
        // still be matched.
        const std::string stamp = UUID::uuidString().substr(0, 8) + "-";
        const fs::path file = a->filePath();
        const fs::path sidecar = CloudSidecar::sidecarPathFor(file);
        bool moved = false;
        // An asset may have a file, a sidecar or both, so each is tried on its own, and only
        // finding neither is an error.
        if (fs::exists(fs::symlink_status(file, ec))) {
            fs::rename(file, bin / (stamp + file.filename().string()), ec);
            if (ec)
                return PhotosError::photos(PhotosErrorCode::WriteFailed,
                                           "the file cannot be moved: " + ec.message());
            moved = true;
        }
        if (fs::exists(fs::symlink_status(sidecar, ec))) {
            fs::rename(sidecar, bin / (stamp + sidecar.filename().string()), ec);
            if (ec)
                return PhotosError::photos(PhotosErrorCode::WriteFailed, "the cloud marker cannot be moved");
            moved = true;
        }
        if (!moved) return PhotosError::photos(PhotosErrorCode::NotFound, "the asset no longer exists");
        // Deletions come after step 4, so an asset both marked as favourite and deleted in one
        // block ends up off the list.
        if (favorites.erase(a->relativePath())) favoritesChanged = true;
    }

    // One write covers new assets, flag changes and deletions, and the file is left alone when
    // none of them touched the set.
    if (favoritesChanged) {
        std::string error;
        if (!writeList(root / LibraryScanner::kFavoritesFile, nullptr, favorites, error))
            return PhotosError::photos(PhotosErrorCode::WriteFailed, error);
    }
    return std::nullopt;
}

} // namespace platform::photos
