#pragma once
// One downloadable item of the content catalogue. Its content URL (`content`) names its
// zip archive and identifies it everywhere. The kinds (font, filter, layout and artwork
// packs) build their URLs on their own base URL and name their own folder.

#include "platform/foundation/ZipExtractor.h"
#include "vrnkit/VRObject.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tintora {

class SPShopItem : public vrnkit::VRObject {
public:
    std::string content;
    std::string thumbImage;
    std::vector<std::string> detailImages;

    // The last path component of `content` without its extension, percent-decoded (for
    // .../Autumn%20Leaves.zip it is "Autumn Leaves", the archive's folder). Empty when
    // that name cannot be a folder: empty, ".", "..", or holding a separator or a control
    // character; such an item cannot be downloaded.
    std::string savedFolder() const;
    static std::string savedFolderForContentURL(const std::string& contentURL);
    bool isDownloadable() const { return !savedFolder().empty(); }
    // The folder whose existence means "downloaded": Documents for plain items and
    // artwork packs; the kinds name their own. Empty when the item has no usable folder.
    virtual std::filesystem::path savedDirectoryPath() const;
    bool isItemDownloaded() const;

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override { return itemPropertyTable(); }
    std::string className() const override { return "SPShopItem"; }
    // The properties every kind starts its own table with.
    static const PropertyTable& itemPropertyTable();

    // Plain concatenation of a base URL and a node text, percent-encoded as a URL
    // fragment is (a space becomes %20).
    static std::string encodedURL(const std::string& base, const std::string& text);
    // A pack holds at most this many files, so it cannot have more preview images: a larger
    // count (from the database or a server) is refused, never allocated.
    static constexpr long long kMaxDetailImages =
        static_cast<long long>(platform::foundation::ZipExtractor::kMaxEntries);
    // Preview image URLs: base, directory and "n.png" joined with exactly one "/" between
    // the parts ("//" after the scheme kept); empty for a count of 0 or less, and for a
    // count above kMaxDetailImages (with `error` saying so).
    static std::vector<std::string> detailURLs(const std::string& base, const std::string& directory,
                                               long long count, std::string* error = nullptr);
    // Reads a "detail" dictionary into `detailImages` on `base`. A count no pack can hold
    // leaves the list empty and is logged.
    void readDetail(const vrnkit::Value& value, const std::string& base);

protected:
    // The rules shared by font, filter and layout packs: "content" and "thumbImage" on the
    // base URL of `baseKey`, encoded; "detail" on the same base. False for other keys.
    bool updatePackValue(const vrnkit::Value& value, const std::string& key, const std::string& baseKey);
    // Documents/<kind folder>/<savedFolder>, or empty without a usable folder.
    std::filesystem::path kindFolderPath(const std::string& kindFolder) const;
};

} // namespace tintora
