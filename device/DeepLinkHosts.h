#pragma once
// The app's own link scheme and the hosts its deep-link handling answers. The app shell
// dispatches these links; the promotions, which sit below the shell, open only links that
// the shell will act on; the maker's-apps list refuses the scheme as another app's. All of
// them read the names here.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tintora::deeplinks {

inline constexpr const char* kScheme = "ozvex";

inline constexpr const char* kMoreApps = "moreapps";
inline constexpr const char* kRate = "rate";
inline constexpr const char* kContactUs = "contactus";
inline constexpr const char* kNotification = "notification";
inline constexpr const char* kPromoArtwork = "promoartwork";
inline constexpr const char* kPromoCDShop = "promocdshop";
inline constexpr const char* kPromoTintora = "promotintora";

inline constexpr std::array<const char*, 7> kHosts = {
    kMoreApps, kRate, kContactUs, kNotification, kPromoArtwork, kPromoCDShop, kPromoTintora};

// The host of a link of the app's scheme: what follows "ozvex://" up to the path, query or
// fragment, exactly as written (scheme and host compare case-sensitively); "" for a link of
// the scheme without "//"; nothing for a link of another scheme.
inline std::optional<std::string> hostOfAppLink(std::string_view url) {
    const std::string prefix = std::string(kScheme) + ":";
    if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
    if (url.substr(prefix.size(), 2) != "//") return std::string();
    const auto start = prefix.size() + 2;
    const auto end = url.find_first_of("/?#", start);
    return std::string(
        url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// True for a host the app's deep-link handling acts on.
inline bool isAppHost(std::string_view host) {
    return std::any_of(kHosts.begin(), kHosts.end(), [&](const char* h) { return host == h; });
}

// True for a link of the app's scheme whose host the app acts on.
inline bool isHandledAppLink(std::string_view url) {
    const auto host = hostOfAppLink(url);
    return host && isAppHost(*host);
}

} // namespace tintora::deeplinks
