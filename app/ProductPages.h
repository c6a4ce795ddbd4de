#pragma once
// The addresses the app's menus open: pages of the product web site, the store's
// write-review page and the app's store page, and the maker's profile on the photo-sharing
// app. Each is built from the build settings.

#include <string>

namespace tintora {

class ProductPages {
public:
    static constexpr const char* kTutorialPath = "/tutorial/";
    static constexpr const char* kSupportPath = "/support/";
    static constexpr const char* kPrivacyPath = "/privacy/";
    static constexpr const char* kTermsPath = "/terms/";

    // The product web site's address followed by `path`.
    static std::string page(const std::string& path);
    // The store's web page for writing a review of the app.
    static std::string writeReviewURL();
    // The app's page on the store, shared with the app.
    static std::string storePageURL();
    // "instagram://user?username=<account>".
    static std::string socialProfileURL();
    static std::string socialAccountName();
    static std::string socialHashtag();
};

} // namespace tintora
