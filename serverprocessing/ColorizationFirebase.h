#pragma once
// The colourisation server's settings: the health-check URL, the upload URL and the longest
// side of the uploaded photo. Built-in defaults point at the configured processing host;
// one read of the realtime database's "Colorization" node may replace them at start-up.
//
// The node only chooses among addresses we trust: a URL is taken only when it is https on
// the configured processing host, so the database cannot send photos elsewhere. A failed
// read leaves the defaults in force and is tried again at the next request.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace tintora {

class ColorizationFirebase {
public:
    static constexpr const char* kNode = "Colorization";
    static constexpr long kDefaultMaxRes = 1024;
    // Sizes outside these bounds from the node are ignored (the default stays).
    static constexpr long kMinMaxRes = 64;
    static constexpr long kMaxMaxRes = 8192;

    static ColorizationFirebase& shared();

    std::string pingURL;
    std::string modelURL;
    long maxRes = kDefaultMaxRes;
    // -1 not requested, 0 requested and not (yet) applied, 1 applied.
    int downloaded = -1;

    // Asks once per run: only while nothing was requested yet.
    void getData();
    // After a failed read (`downloaded` 0 and no read running), reads the node again.
    void retryIfNotApplied();
    // Applies one answer: an error, or the node's value (absent when the node is missing).
    void parse(const platform::foundation::Value* value, const std::optional<std::string>& error);

    // The built-in URLs: https://<ProcessingServerHost>/ping and /predictions/colorization;
    // empty while no host is configured.
    static std::string defaultPingURL();
    static std::string defaultModelURL();

    // Back to the built-in values, nothing requested (tests; a changed host setting).
    void reset();

private:
    ColorizationFirebase();
    void read();
    bool m_reading = false;
};

} // namespace tintora
