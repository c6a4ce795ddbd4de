#include "content/ShopInfoCenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/Database.h"

namespace tintora {

using platform::services::DataSnapshot;

ShopInfoCenter& ShopInfoCenter::shared() {
    static ShopInfoCenter instance;
    return instance;
}

ShopInfoCenter::ShopInfoCenter() {
    reset();
}

void ShopInfoCenter::reset() {
    m_baseUrls = platform::foundation::Dictionary{};
    m_shop = platform::foundation::Value();
    m_urlRef.reset();
    m_shopRef.reset();
    m_sessions.clear();
}

std::string ShopInfoCenter::baseURLForKey(const std::string& key) const {
    auto it = m_baseUrls.find(key);
    return it == m_baseUrls.end() ? std::string() : it->second.toString();
}

void ShopInfoCenter::preload(PreloadCompletion completion) {
    readBaseURLs([this, completion](bool) {
        read([completion](bool found, const std::string& error) {
            platform::foundation::log::info("Queue Cache Clean.");
            if (completion) completion(found, error);
        });
    });
}

void ShopInfoCenter::readBaseURLs(std::function<void(bool)> done) {
    if (m_urlRef) return; // the first read answers; this request never does
    m_urlRef = platform::services::Database::database()->referenceWithPath("BaseURL");
    // A read that fails (no connection, no cached copy) must still answer, so start-up
    // always gets its completion.
    m_urlRef->getData(
        [this, done](std::optional<platform::services::ServiceError> error, const DataSnapshot& snapshot) {
            bool ok = !error && snapshot.exists();
            if (const auto* dict = snapshot.value().asDictionary())
                for (const auto& [k, v] : *dict)
                    m_baseUrls[k] = v;
            m_urlRef.reset();
            done(ok);
        });
}

void ShopInfoCenter::read(std::function<void(bool, const std::string&)> done) {
    if (m_shopRef) {
        done(false, kErrorInfoNotFound);
        return;
    }
    m_shopRef = platform::services::Database::database()->referenceWithPath("Shop");
    m_shopRef->getData(
        [this, done](std::optional<platform::services::ServiceError> error, const DataSnapshot& snapshot) {
            m_shopRef.reset();
            if (!error && snapshot.exists() && snapshot.value().isDictionary()) {
                m_shop = snapshot.value();
                done(true, "");
            } else {
                done(false, kErrorInfoNotFound);
            }
        });
}

void ShopInfoCenter::handleEventsForBackgroundURLSession(const std::string& identifier,
                                                         std::function<void()> completionHandler) {
    m_sessions.push_back(identifier);
    // No transfers run outside the app here: the session's events are processed at once.
    if (completionHandler) platform::foundation::dispatch::main().async(std::move(completionHandler));
}

} // namespace tintora
