#pragma once
// Settings of one DownloadQueue: its identifier (also the name of its persisted
// transfers) and the settings dictionary ({"maxTryCount": 0}: a failed request is not
// tried again).

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vrnkit {

class RequestQueueConfiguration {
public:
    static std::shared_ptr<RequestQueueConfiguration>
    initWithIdentifier(const std::string& identifier, const platform::foundation::Dictionary& info);

    std::string identifier;
    int maxTryCount = 0;
    // Authorities that server certificates are checked against instead of the system's.
    std::filesystem::path trustedCertificateAuthorityFile;
    // Where the transfers are kept; empty: the sandbox's Library/Application Support/Transfers.
    std::filesystem::path folder;
    // A download larger than this fails as its bytes arrive (0: the transfer queue's default).
    std::uint64_t maxDownloadBytes = 0;
    // The hosts a download and every redirect it meets may name; empty: any host.
    std::vector<std::string> allowedHosts;
};

} // namespace vrnkit
