#pragma once
// The broadcast the download centre posts once a content archive has been unpacked into
// its folder, under the name "vrnContentDownloadCompletionNotification". Its user
// information is the catalogue item's dictionary with one key the content screen added
// for the pack's kind; `ContentPackInstalled` is that dictionary read, and the only place
// its keys are spelled. Posted from the download queue's thread: observers that touch
// screens or the preference record move to the main thread themselves.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace tintora {

inline constexpr const char* vrnContentDownloadCompletionNotification =
    "vrnContentDownloadCompletionNotification";

struct ContentPackInstalled {
    // The catalogue item's fields as they were queued with the download.
    platform::foundation::Dictionary item;
    // A filter pack: its folder name under "Filters", and the item's title beside it.
    std::optional<std::string> filterGroupName;
    std::optional<std::string> title;
    // A collage layout pack: its folder under "Creativelayout".
    std::optional<std::string> layoutFolder;
    // A font pack.
    std::optional<std::string> packName;

    static ContentPackInstalled filterPack(std::string folder);
    static ContentPackInstalled layoutPack(std::string folder);
    static ContentPackInstalled fontPack(std::string name);

    // Reads a user-information dictionary (a present key reads as its text form).
    static ContentPackInstalled fromUserInfo(const platform::foundation::Dictionary& userInfo);
    // The item's fields with the pack's keys written over them.
    platform::foundation::Dictionary userInfo() const;

    static void post(const ContentPackInstalled& pack);
    [[nodiscard]] static platform::foundation::ObserverToken
    observe(std::function<void(const ContentPackInstalled&)> handler);
};

} // namespace tintora
