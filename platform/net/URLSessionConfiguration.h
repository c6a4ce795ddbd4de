#pragma once
// Settings of one URLSession. Server certificates are always verified, against the
// system's trusted roots or, when `trustedCertificateAuthorityFile` is set, against the
// authorities in that PEM file instead.

#include "platform/net/ClientCertificate.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct URLSessionConfiguration {
    // Seconds without any progress (connecting included) before a request fails.
    double timeoutIntervalForRequest = 60;
    // Seconds a whole transfer may take.
    double timeoutIntervalForResource = 7 * 24 * 3600;
    // Sent with every request, before the request's own headers.
    std::vector<std::pair<std::string, std::string>> httpAdditionalHeaders;
    std::optional<ClientCertificate> clientCertificate;
    std::filesystem::path trustedCertificateAuthorityFile;
    // Data and upload answers larger than this fail with ResponseTooLarge.
    std::size_t maxResponseBodyBytes = 256u << 20;
    // Where download tasks keep files in progress; empty means the sandbox's tmp folder.
    std::filesystem::path temporaryDirectory;
    int maximumRedirects = 10;

    static URLSessionConfiguration defaultConfiguration() { return {}; }
};

} // namespace platform::net
