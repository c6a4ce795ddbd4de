#pragma once
// Values fixed when the app is built: service endpoints, ad unit identifiers, the crash
// reporter's DSN, the social kit's credentials, store identifiers, the support address and
// the client-certificate password. Defaults come from "BuildSettings.plist" in the main
// bundle; a packager or host replaces them (loadOverrides, setValue) without touching code.
// Some of these values are secrets: this class never logs a value, only key names.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace platform::services {

class BuildSettings {
public:
    // Key names of the settings file.
    static constexpr const char* kCrashReporterDSN = "CrashReporterDSN";
    static constexpr const char* kAppOpenAdUnitID = "AppOpenAdUnitID";
    static constexpr const char* kBannerAdUnitID = "BannerAdUnitID";
    static constexpr const char* kNativeAdUnitID = "NativeAdUnitID";
    static constexpr const char* kNativeTestAdUnitID = "NativeTestAdUnitID";
    static constexpr const char* kFullScreenAdUnitID = "FullScreenAdUnitID";
    static constexpr const char* kInterstitialAdUnitIDs = "InterstitialAdUnitIDs"; // dictionary role -> unit
    static constexpr const char* kAdTestDeviceIdentifiers = "AdTestDeviceIdentifiers";
    static constexpr const char* kSocialConsumerKey = "SocialConsumerKey";
    static constexpr const char* kSocialConsumerSecret = "SocialConsumerSecret";
    static constexpr const char* kSupportEmailAddress = "SupportEmailAddress";
    static constexpr const char* kStoreAppIdentifier = "StoreAppIdentifier";
    static constexpr const char* kArtistIdentifier = "ArtistIdentifier";
    static constexpr const char* kStoreWebBaseURL = "StoreWebBaseURL";
    // The store's app lookup service, ending in "/"; empty: the packaged lookup answer.
    static constexpr const char* kStoreLookupBaseURL = "StoreLookupBaseURL";
    static constexpr const char* kClientCertificatePassword = "ClientCertificatePassword";
    static constexpr const char* kContentHostBaseURL = "ContentHostBaseURL";
    static constexpr const char* kObjectStorageBaseURL = "ObjectStorageBaseURL";
    static constexpr const char* kMoreAppsImageFolderURL = "MoreAppsImageFolderURL";
    static constexpr const char* kProcessingServerHost = "ProcessingServerHost";
    // The text-to-image service's API host (a host name, optionally with ":port").
    static constexpr const char* kTextToImageHost = "TextToImageHost";
    // The colourisation server: a PEM file of authorities its certificate is checked against
    // instead of the system's (optional), and the client certificate (a PKCS#12 file; empty
    // means the bundle's "client.pfx") that ClientCertificatePassword opens.
    static constexpr const char* kProcessingServerCAFile = "ProcessingServerCAFile";
    static constexpr const char* kClientCertificateFile = "ClientCertificateFile";
    // The text-to-image service: a PEM file of authorities (optional) and its API key, which,
    // when set, is used instead of the one the realtime database carries.
    static constexpr const char* kTextToImageCAFile = "TextToImageCAFile";
    static constexpr const char* kTextToImageAPIKey = "TextToImageAPIKey";
    // Hosts content may come from (array); absent: the hosts of the two content base URLs.
    static constexpr const char* kContentHostAllowList = "ContentHostAllowList";
    // A PEM file of authorities the content servers' certificates are checked against
    // instead of the system's (optional).
    static constexpr const char* kContentServerCAFile = "ContentServerCAFile";
    // A PEM file of authorities the realtime database server named by the host's
    // `--database URL` is checked against instead of the system's (optional).
    static constexpr const char* kDatabaseServerCAFile = "DatabaseServerCAFile";
    // The most bytes one content pack may unpack to.
    static constexpr const char* kContentPackMaxBytes = "ContentPackMaxBytes";
    // The photo-sharing feed's media API (https), the account it reads and its access token
    // (a token kept in the credential store wins). Empty unless the packager sets them.
    static constexpr const char* kPhotoFeedAPIBaseURL = "PhotoFeedAPIBaseURL";
    static constexpr const char* kPhotoFeedUserID = "PhotoFeedUserID";
    static constexpr const char* kPhotoFeedAccessToken = "PhotoFeedAccessToken";
    // The product web site (tutorial, support, privacy and terms pages hang below it).
    static constexpr const char* kProductWebSiteURL = "ProductWebSiteURL";
    // The maker's account on the photo-sharing app and the hashtag it features.
    static constexpr const char* kSocialAccountName = "SocialAccountName";
    static constexpr const char* kSocialHashtag = "SocialHashtag";
    // The store identifiers of the two apps the side menu shows as tiles.
    static constexpr const char* kMenuAppIdentifierQF = "MenuAppIdentifierQF";
    static constexpr const char* kMenuAppIdentifierZK = "MenuAppIdentifierZK";
    // The app's page on the store's web site, shared with the app.
    static constexpr const char* kStoreAppPageURL = "StoreAppPageURL";
    // The device's preferred text size for this run ("large" when absent; the names of
    // platform::ui::contentSizeCategoryName), applied by the host before launch.
    static constexpr const char* kPreferredContentSizeCategory = "PreferredContentSizeCategory";

    static BuildSettings& shared();

    // Whether the setting `key` names a server the app sends requests to (the store lookup,
    // the content hosts, the photo feed's API).
    static bool namesServer(const std::string& key);
    // Whether `url` may be the value of such a setting: empty (not configured), or https, or
    // plain http on a loopback address (the local test servers) only, so that keys and
    // tokens never cross a network in clear text. False with a sentence naming the key.
    static bool isAcceptableServerURL(const std::string& key, const std::string& url,
                                      std::string* error = nullptr);

    // Re-reads the defaults from the main bundle's "BuildSettings.plist" and drops every
    // override. A missing or broken file leaves no settings and logs an error.
    void reload();
    // Settings from another property list replace the defaults key by key. Each value must
    // be of its setting's kind (the kind of the packaged default, or the declared kind of a
    // setting without one; the elements of a list or dictionary too), so a typo cannot
    // silently turn a feature off. False (with `error` naming the first wrong key and the
    // kind it needs) when the file cannot be read as a dictionary, a value has the wrong
    // kind or a setting that names a server is not https (isAcceptableServerURL); nothing
    // changes then. Keys this build does not know are taken and logged.
    bool loadOverrides(const std::filesystem::path& plist, std::string* error = nullptr);
    void setValue(const std::string& key, const foundation::Value& value);

    foundation::Value value(const std::string& key) const;
    std::string string(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    std::vector<std::string> strings(const std::string& key) const;
    bool contains(const std::string& key) const;

private:
    BuildSettings();
    void loadDefaultsLocked();

    mutable std::mutex m_mutex;
    foundation::Dictionary m_values;
    foundation::Dictionary m_defaults; // as packaged: the kinds overrides must keep
};

} // namespace platform::services
