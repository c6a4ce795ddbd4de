#pragma once
// The content catalogue and download centre. This form holds the start-up read chain:
// the base URLs ("BaseURL"), then the catalogue ("Shop"), and the hand-off of background
// transfer-session events. The catalogue records and the download queue come with the
// catalogue screens.

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseReference.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class ShopInfoCenter {
public:
    static constexpr const char* kErrorInfoNotFound = "Info Not Found!";
    using PreloadCompletion = std::function<void(bool success, const std::string& error)>;

    static ShopInfoCenter& shared();

    // Reads the base URLs, then the catalogue, and calls `completion` once on the main
    // queue whatever the outcome. A second call while the base URLs are still being read
    // never calls back.
    void preload(PreloadCompletion completion);
    void handleEventsForBackgroundURLSession(const std::string& identifier,
                                             std::function<void()> completionHandler);

    std::string baseURLForKey(const std::string& key) const;
    const platform::foundation::Dictionary& defaultBaseUrls() const { return m_baseUrls; }
    // The catalogue node as read, null before (or when the read failed).
    const platform::foundation::Value& shopInfo() const { return m_shop; }
    const std::vector<std::string>& handledSessions() const { return m_sessions; }

    void reset();

private:
    ShopInfoCenter();
    void readBaseURLs(std::function<void(bool)> done);
    void read(std::function<void(bool found, const std::string& error)> done);

    platform::foundation::Dictionary m_baseUrls;
    platform::foundation::Value m_shop;
    std::optional<platform::services::DatabaseReference> m_urlRef, m_shopRef;
    std::vector<std::string> m_sessions;
};

} // namespace tintora
