/*
 * Converts between a typed record of an installed pack and the dictionary that travels with the
 * notification. post sends what userInfo builds, and observe rebuilds the record with fromUserInfo
 * before it calls the handler, so both ends work with the struct and not with keys.
 */
#include "content/ContentPackInstalled.h"

namespace tintora {

namespace fnd = platform::foundation;

namespace {
constexpr const char* kFilterGroupNameKey = "filterGroupName";
constexpr const char* kTitleKey = "title";
constexpr const char* kLayoutFolderKey = "layoutFolder";
constexpr const char* kPackNameKey = "packName";

// An absent key gives nullopt, which keeps it apart from a key that is present with empty text.
std::optional<std::string> textAt(const fnd::Dictionary& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second.toString();
}

void writeText(fnd::Dictionary& info, const char* key, const std::optional<std::string>& value) {
    // An unset field leaves the key as the item had it and does not erase it.
    if (value) info[key] = fnd::Value(*value);
}
} // namespace

// Fills one field and leaves item empty, so userInfo for filterPack("Warm") holds the single entry
// filterGroupName = "Warm".
ContentPackInstalled ContentPackInstalled::filterPack(std::string folder) {
    ContentPackInstalled pack;
    pack.filterGroupName = std::move(folder);
    return pack;
}

ContentPackInstalled ContentPackInstalled::layoutPack(std::string folder) {
    ContentPackInstalled pack;
    pack.layoutFolder = std::move(folder);
    return pack;
}

ContentPackInstalled ContentPackInstalled::fontPack(std::string name) {
    ContentPackInstalled pack;
    pack.packName = std::move(name);
    return pack;
}

ContentPackInstalled ContentPackInstalled::fromUserInfo(const fnd::Dictionary& userInfo) {
    ContentPackInstalled pack;
    // The whole dictionary is kept, so keys without a field of their own survive a trip through
    // userInfo.
    pack.item = userInfo;
    pack.filterGroupName = textAt(userInfo, kFilterGroupNameKey);
    pack.title = textAt(userInfo, kTitleKey);
    pack.layoutFolder = textAt(userInfo, kLayoutFolderKey);
    pack.packName = textAt(userInfo, kPackNameKey);
    return pack;
}

fnd::Dictionary ContentPackInstalled::userInfo() const {
    // Works on a copy, and the fields win over it: an item titled "A" with title set to "B" is
    // posted as "B".
    fnd::Dictionary info = item;
    writeText(info, kFilterGroupNameKey, filterGroupName);
    writeText(info, kTitleKey, title);
    writeText(info, kLayoutFolderKey, layoutFolder);
    writeText(info, kPackNameKey, packName);
    return info;
}

void ContentPackInstalled::post(const ContentPackInstalled& pack) {
    fnd::NotificationCenter::defaultCenter().post(vrnContentDownloadCompletionNotification, nullptr,
                                                  pack.userInfo());
}

fnd::ObserverToken ContentPackInstalled::observe(std::function<void(const ContentPackInstalled&)> handler) {
    return fnd::NotificationCenter::defaultCenter().addObserver(
        vrnContentDownloadCompletionNotification, nullptr,
        [handler = std::move(handler)](const fnd::Notification& n) { handler(fromUserInfo(n.userInfo)); });
}

} // namespace tintora
