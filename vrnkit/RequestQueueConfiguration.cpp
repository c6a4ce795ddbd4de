/*
 * Builds a queue configuration from an identifier and a settings dictionary, of which only
 * maxTryCount is read here.
 */
#include "vrnkit/RequestQueueConfiguration.h"

namespace vrnkit {

std::shared_ptr<RequestQueueConfiguration>
RequestQueueConfiguration::initWithIdentifier(const std::string& identifier,
                                              const platform::foundation::Dictionary& info) {
    auto c = std::make_shared<RequestQueueConfiguration>();
    c->identifier = identifier;
    // A missing key keeps the default 0, and a negative count such as -3 becomes 0.
    if (auto it = info.find("maxTryCount"); it != info.end())
        c->maxTryCount = std::max(0, static_cast<int>(it->second.toInt()));
    return c;
}

} // namespace vrnkit
