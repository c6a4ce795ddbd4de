/*
 * Puts together the app's web, store and social links from values in the build settings, reading
 * them anew on each call.
 */
#include "app/ProductPages.h"

#include "platform/foundation/URL.h"
#include "platform/services/BuildSettings.h"

namespace tintora {

using platform::services::BuildSettings;

namespace {
// Drops all slashes at the end, so "site//" becomes "site" and a joined path does not get a
// doubled slash. An empty string stays empty.
std::string withoutTrailingSlash(std::string s) {
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}
} // namespace

// The path is appended as it is, so it must bring its own leading slash.
std::string ProductPages::page(const std::string& path) {
    return withoutTrailingSlash(BuildSettings::shared().string(BuildSettings::kProductWebSiteURL)) + path;
}

std::string ProductPages::writeReviewURL() {
    return withoutTrailingSlash(BuildSettings::shared().string(BuildSettings::kStoreWebBaseURL)) + "/app/id" +
           BuildSettings::shared().string(BuildSettings::kStoreAppIdentifier) + "?action=write-review";
}

std::string ProductPages::storePageURL() {
    return BuildSettings::shared().string(BuildSettings::kStoreAppPageURL);
}

std::string ProductPages::socialAccountName() {
    return BuildSettings::shared().string(BuildSettings::kSocialAccountName);
}

std::string ProductPages::socialHashtag() {
    return BuildSettings::shared().string(BuildSettings::kSocialHashtag);
}

std::string ProductPages::socialProfileURL() {
    // The account name is encoded as a query item, so a character such as "&" in it cannot start
    // another parameter.
    return "instagram://user?username=" +
           platform::foundation::URL::percentEncode(socialAccountName(),
                                                    platform::foundation::URL::Part::QueryItem);
}

} // namespace tintora
