/*
 * Keeps the kit's credentials, its log-in state and its records of compositions and handled URLs
 * behind one mutex. start() supplies the key from which the callback scheme is built, and
 * applicationOpenURL() accepts a URL by comparing against that scheme. Composing depends on a
 * separate flag, set by the host or by a successful log-in, and not on start().
 */
#include "platform/services/SocialKit.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>

namespace platform::services {

using namespace platform::foundation;

SocialKit& SocialKit::sharedInstance() {
    static SocialKit kit;
    return kit;
}

void SocialKit::start(const std::string& consumerKey, const std::string& consumerSecret) {
    std::lock_guard lock(m_mutex);
    m_key = consumerKey;
    m_secret = consumerSecret;
    m_started = !consumerKey.empty() && !consumerSecret.empty();
    if (!m_started) log::warning("SocialKit: started without credentials; sharing to the network is off");
}

bool SocialKit::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::string SocialKit::callbackScheme() const {
    std::lock_guard lock(m_mutex);
    if (!m_started) return "";
    // Key "AbC1" gives "socialkit-abc1". The lambda takes unsigned char because tolower() is
    // undefined for negative char values.
    std::string scheme = "socialkit-" + m_key;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool SocialKit::canCompose() const {
    std::lock_guard lock(m_mutex);
    return m_canCompose;
}

bool SocialKit::compose(const SocialComposition& composition) {
    std::lock_guard lock(m_mutex);
    if (!m_canCompose) return false;
    m_compositions.push_back(composition);
    return true;
}

std::vector<SocialComposition> SocialKit::compositions() const {
    std::lock_guard lock(m_mutex);
    return m_compositions;
}

bool SocialKit::applicationOpenURL(const std::string& text, const Dictionary&) {
    // callbackScheme() locks the mutex itself and std::mutex is not recursive, so the lock here is
    // taken only after that call. An empty scheme means the kit is not started and refuses every
    // URL.
    auto scheme = callbackScheme();
    auto url = URL::parse(text);
    if (scheme.empty() || !url || url->scheme() != scheme) return false;
    std::lock_guard lock(m_mutex);
    m_handled.push_back(text);
    return true;
}

std::vector<std::string> SocialKit::handledURLs() const {
    std::lock_guard lock(m_mutex);
    return m_handled;
}

void SocialKit::setCanCompose(bool can) {
    std::lock_guard lock(m_mutex);
    m_canCompose = can;
}

void SocialKit::logIn(const std::function<void(bool)>& completion) {
    bool success;
    {
        std::lock_guard lock(m_mutex);
        success = m_logInSucceeds;
        // A refused log-in leaves the flag as it was, so it does not log out a current user.
        if (success) m_canCompose = true;
    }
    // Runs after the lock is released, so the completion may call compose() or other methods
    // without deadlock.
    if (completion) completion(success);
}

void SocialKit::setLogInAnswer(bool succeeds) {
    std::lock_guard lock(m_mutex);
    m_logInSucceeds = succeeds;
}

void SocialKit::reset() {
    std::lock_guard lock(m_mutex);
    m_logInSucceeds = false;
    m_started = false;
    m_key.clear();
    m_secret.clear();
    m_canCompose = false;
    m_compositions.clear();
    m_handled.clear();
}

bool SocialKit::hasCredentials(const std::string& key, const std::string& secret) const {
    std::lock_guard lock(m_mutex);
    return m_started && key == m_key && secret == m_secret;
}

} // namespace platform::services
