#pragma once
// The broadcast the download centre posts once a content archive has been unpacked into
// its folder. Its user information is the catalogue item's dictionary; a collage layout
// pack adds "layoutFolder" (the pack's folder under Documents/"Creativelayout"), a
// filter pack "filterGroupName", a font pack "packName".

namespace tintora {

inline constexpr const char* vrnContentDownloadCompletionNotification =
    "vrnContentDownloadCompletionNotification";

} // namespace tintora
