/*
 * Turns catalogue texts into full URLs, and the content URL into the folder that tells whether a
 * pack is on disk. For the pack kinds, updatePackValue puts the base URL in front of the text, and
 * kindFolderPath later derives the folder from the result. The folder is worked out anew at each
 * call, so its answers are meaningful only once `content` is set.
 */
#include "content/SPShopItem.h"

#include "content/ShopInfoCenter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"

namespace tintora {

using platform::foundation::URL;

const SPShopItem::PropertyTable& SPShopItem::itemPropertyTable() {
    static const PropertyTable t = {bind("content", &SPShopItem::content),
                                    bind("thumbImage", &SPShopItem::thumbImage),
                                    bind("detailImages", &SPShopItem::detailImages)};
    return t;
}

// The order of the steps matters. The query goes first, as it may hold slashes or dots, and
// decoding comes last, so that an encoded separator is refused and not taken as a path:
// "a/b%2Fc.zip?v=2" becomes "b%2Fc", then "b/c", and gives an empty name.
std::string SPShopItem::savedFolderForContentURL(const std::string& contentURL) {
    std::string text = contentURL;
    if (auto cut = text.find_first_of("?#"); cut != std::string::npos) text.resize(cut);
    auto slash = text.find_last_of('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    auto dot = last.find_last_of('.');
    // A dot at the very start is no extension, so ".pack" keeps its whole name.
    if (dot != std::string::npos && dot > 0) last.resize(dot);
    auto decoded = URL::percentDecode(last);
    if (!decoded) return {};
    const std::string& name = *decoded;
    if (name.empty() || name == "." || name == "..") return {};
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return {};
    return name;
}

std::string SPShopItem::savedFolder() const {
    return savedFolderForContentURL(content);
}

std::filesystem::path SPShopItem::savedDirectoryPath() const {
    return platform::foundation::Sandbox::documents();
}

bool SPShopItem::isItemDownloaded() const {
    auto path = savedDirectoryPath();
    std::error_code ec;
    // An empty path means no usable folder and counts as not downloaded. Only existence is tested,
    // not what the folder holds.
    return !path.empty() && std::filesystem::exists(path, ec);
}

void SPShopItem::updateValue(const vrnkit::Value& value, const std::string& key) {
    VRObject::updateValue(value, key);
}

std::string SPShopItem::encodedURL(const std::string& base, const std::string& text) {
    return URL::percentEncode(base + text, URL::Part::Fragment);
}

std::vector<std::string> SPShopItem::detailURLs(const std::string& base, const std::string& directory,
                                                long long count, std::string* error) {
    if (count > kMaxDetailImages) {
        if (error)
            *error = "the pack names " + std::to_string(count) +
                     " preview images, more than a pack can hold (" + std::to_string(kMaxDetailImages) + ")";
        return {};
    }
    auto join = [](std::string left, std::string right) {
        while (!left.empty() && left.back() == '/' && left.size() > 0 &&
               !(left.size() >= 2 && left.compare(left.size() - 2, 2, ":/") == 0))
            left.pop_back();
        std::size_t skip = 0;
        while (skip < right.size() && right[skip] == '/')
            ++skip;
        right.erase(0, skip);
        if (left.empty()) return right;
        if (right.empty()) return left;
        return left + "/" + right;
    };
    std::vector<std::string> out;
    if (count > 0) out.reserve(static_cast<std::size_t>(count));
    // File names count from zero: a count of 2 gives "0.png" and "1.png".
    for (long long n = 0; n < count; ++n)
        out.push_back(join(join(base, directory), std::to_string(n) + ".png"));
    return out;
}

void SPShopItem::readDetail(const vrnkit::Value& value, const std::string& base) {
    const auto* d = value.asDictionary();
    // A value that is no dictionary leaves the images as they were, while a dictionary without
    // "count" leaves the count at 0 and so empties them.
    if (!d) return;
    long long count = 0;
    std::string directory;
    if (auto it = d->find("count"); it != d->end()) count = it->second.toInt();
    if (auto it = d->find("directory"); it != d->end()) directory = it->second.toString();
    std::string error;
    detailImages = detailURLs(base, directory, count, &error);
    if (!error.empty()) platform::foundation::log::warning(className() + " in the catalogue: " + error);
}

bool SPShopItem::updatePackValue(const vrnkit::Value& value, const std::string& key,
                                 const std::string& baseKey) {
    if (key == "content" || key == "thumbImage") {
        // The base is read now and becomes part of the stored text, so a base URL that arrives
        // later does not change this item.
        const std::string base = ShopInfoCenter::shared().baseURLForKey(baseKey);
        // The call names VRObject because the virtual updateValue of a kind such as SPLayout would
        // come back here and add the base again.
        VRObject::updateValue(encodedURL(base, value.toString()), key);
        return true;
    }
    if (key == "detail") {
        readDetail(value, ShopInfoCenter::shared().baseURLForKey(baseKey));
        return true;
    }
    return false;
}

std::filesystem::path SPShopItem::kindFolderPath(const std::string& kindFolder) const {
    auto folder = savedFolder();
    // Without this check the path would end at the kind's shared folder, and a nameless item would
    // count as downloaded as soon as that folder exists.
    if (folder.empty()) return {};
    return platform::foundation::Sandbox::documents() / kindFolder / folder;
}

} // namespace tintora
