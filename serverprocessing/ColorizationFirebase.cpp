/*
 * Keeps the colourisation settings in one shared object and lets a database answer replace the
 * built-in values. getData() starts the first read, read() hands its answer to parse(), and
 * retryIfNotApplied() reads again while no answer has been applied. The downloaded and m_reading
 * fields together decide whether a new read may start.
 */
#include "serverprocessing/ColorizationFirebase.h"

#include "platform/foundation/Log.h"
#include "platform/services/Database.h"
#include "serverprocessing/ServerSettings.h"

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Value;

ColorizationFirebase& ColorizationFirebase::shared() {
    static ColorizationFirebase instance;
    return instance;
}

ColorizationFirebase::ColorizationFirebase() {
    reset();
}

std::string ColorizationFirebase::defaultPingURL() {
    auto host = ServerSettings::processingHost();
    return host.empty() ? std::string() : "https://" + host + "/ping";
}

std::string ColorizationFirebase::defaultModelURL() {
    auto host = ServerSettings::processingHost();
    return host.empty() ? std::string() : "https://" + host + "/predictions/colorization";
}

void ColorizationFirebase::reset() {
    pingURL = defaultPingURL();
    modelURL = defaultModelURL();
    maxRes = kDefaultMaxRes;
    downloaded = -1;
    m_reading = false;
}

void ColorizationFirebase::getData() {
    if (downloaded != -1) return;
    // The host setting may have been given after this object was made.
    pingURL = defaultPingURL();
    modelURL = defaultModelURL();
    // Set before read(), because parse() moves it on to 1; set afterwards, it could overwrite an
    // answer that had already arrived.
    downloaded = 0;
    read();
}

void ColorizationFirebase::retryIfNotApplied() {
    if (downloaded != 0 || m_reading) return;
    read();
}

void ColorizationFirebase::read() {
    // Raised before the request and lowered first thing in the answer, so retryIfNotApplied()
    // cannot start a second read meanwhile but can after a failure.
    m_reading = true;
    platform::services::Database::database()->reference().child(kNode).getData(
        [](std::optional<platform::services::ServiceError> error,
           const platform::services::DataSnapshot& snap) {
            auto& self = shared();
            self.m_reading = false;
            if (error) {
                self.parse(nullptr, error->description());
                return;
            }
            self.parse(snap.exists() ? &snap.value() : nullptr, std::nullopt);
        });
}

void ColorizationFirebase::parse(const Value* value, const std::optional<std::string>& error) {
    // An error or a missing node leaves downloaded untouched, 0 after getData(), so a later
    // retryIfNotApplied() may read again.
    if (error) {
        log::info("database error " + *error);
        return;
    }
    const auto* node = value ? value->asDictionary() : nullptr;
    if (!node) {
        log::info("database error snapshot nil");
        return;
    }
    auto text = [&](const char* key) -> const std::string* {
        auto it = node->find(key);
        return it == node->end() ? nullptr : it->second.asString();
    };
    const std::string* ping = text("pingURL");
    const std::string* model = text("modelURL");
    auto resIt = node->find("maxRes");
    std::optional<long> res;
    // A maxRes stored as text, such as "2048", is not an integer and makes the whole node count as
    // incomplete.
    if (resIt != node->end() && resIt->second.isInteger()) res = static_cast<long>(resIt->second.toInt());
    if (!ping || !model || !res) {
        // An incomplete node is an answer all the same: the built-in settings stay.
        log::warning("Colorization settings incomplete; the built-in server settings stay");
        downloaded = 1;
        return;
    }
    // From here each value is judged alone: with two good URLs and a maxRes of 9000, the URLs are
    // taken and the size keeps its earlier value.
    if (ServerSettings::isProcessingServerURL(*ping))
        pingURL = *ping;
    else
        log::warning("Colorization pingURL is not https on the processing host; the built-in URL stays");
    if (ServerSettings::isProcessingServerURL(*model))
        modelURL = *model;
    else
        log::warning("Colorization modelURL is not https on the processing host; the built-in URL stays");
    if (*res >= kMinMaxRes && *res <= kMaxMaxRes)
        maxRes = *res;
    else
        log::warning("Colorization maxRes is out of range; the built-in size stays");
    downloaded = 1;
}

} // namespace tintora
