#pragma once
// The social-network kit stand-in. start() takes the app's consumer key and secret (build
// settings; kept, never logged). Composing is recorded for tests and the host; whether the
// kit can compose is a host setting (default no: no account on this machine). The kit
// handles only URLs of its own callback scheme, "socialkit-<consumer key in lower case>".

#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

struct SocialComposition {
    std::string text;
    foundation::Data imageData;
    std::string url;
};

class SocialKit {
public:
    static SocialKit& sharedInstance();

    void start(const std::string& consumerKey, const std::string& consumerSecret);
    bool isStarted() const;
    // The callback scheme of the started kit ("" before start).
    std::string callbackScheme() const;

    bool canCompose() const;
    // Recorded; false (nothing recorded) when the kit cannot compose.
    bool compose(const SocialComposition& composition);
    std::vector<SocialComposition> compositions() const;

    // True only for a URL of the kit's callback scheme (then recorded as handled).
    bool applicationOpenURL(const std::string& url, const foundation::Dictionary& options = {});
    std::vector<std::string> handledURLs() const;

    // The kit's account store: a logged-in user is one the kit can compose for. `logIn` goes
    // through the network's own app and answers with the host's setting (default: refused);
    // a successful log-in leaves the user logged in. The completion runs before it returns.
    bool hasLoggedInUser() const { return canCompose(); }
    void logIn(const std::function<void(bool success)>& completion);

    // Host and test settings.
    void setCanCompose(bool can);
    void setLogInAnswer(bool succeeds);
    void reset();

    // True when `key` matches the credentials given to start (for checks without exposing them).
    bool hasCredentials(const std::string& key, const std::string& secret) const;

private:
    mutable std::mutex m_mutex;
    bool m_started = false;
    std::string m_key;
    std::string m_secret;
    bool m_canCompose = false;
    bool m_logInSucceeds = false;
    std::vector<SocialComposition> m_compositions;
    std::vector<std::string> m_handled;
};

} // namespace platform::services
