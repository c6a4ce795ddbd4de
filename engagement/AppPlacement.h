#pragma once
// The places in the app that show the maker's other apps. Each is the text sent as the
// click event's "PLACEMENT" and, as "TN <placement>", the store campaign token.

namespace tintora::AppPlacement {

inline constexpr const char* kShareScreen = "Share Screen";
inline constexpr const char* kMenu = "Menu";
inline constexpr const char* kMoreApps = "More Apps";
inline constexpr const char* kShop = "Shop";

} // namespace tintora::AppPlacement
