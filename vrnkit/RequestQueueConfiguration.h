#pragma once
// Settings of one DownloadQueue: its identifier (also the name of its persisted
// transfers) and the settings dictionary ({"maxTryCount": 0}: a failed request is not
// tried again).

#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <string>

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
};

} // namespace vrnkit
