#pragma once
// Settings of one URLSession. Server certificates are always verified, against the
// system's trusted roots or, when `trustedCertificateAuthorityFile` is set, against the
// authorities in that PEM file instead.

#include "platform/net/ClientCertificate.h"
#include "platform/net/NetError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct URLSessionConfiguration {
    // Seconds without any progress (connecting included) before a request fails.
    double timeoutIntervalForRequest = 60;
    // Seconds a whole transfer may take, redirects included: the ceiling for every task.
    double timeoutIntervalForResource = 7 * 24 * 3600;
    // A download's whole limit also fits its size: the idle limit (timeoutIntervalForRequest)
    // plus the time its largest allowed answer (maxResponseBodyBytes, or the request's lower
    // cap) takes at this average speed, when that is shorter. The default gives a 256 MiB
    // cap a little over two hours. 0 leaves downloads to timeoutIntervalForResource alone.
    std::int64_t minimumDownloadBytesPerSecond = 32 << 10;
    // Seconds a data or upload task (its answer kept in memory: pictures, JSON) may take as
    // a whole; the shorter of this and timeoutIntervalForResource applies to them.
    double timeoutIntervalForMemoryResource = 300;
    // Once the answer has begun to arrive, fewer than `lowSpeedLimitBytes` bytes in any
    // `lowSpeedInterval` seconds end the request with TimedOut, so a trickle cannot hold a
    // transfer for days while every byte resets the idle limit. 0 bytes turns it off.
    std::int64_t lowSpeedLimitBytes = 16 << 10;
    double lowSpeedInterval = 30;
    // Sent with every request, before the request's own headers.
    std::vector<std::pair<std::string, std::string>> httpAdditionalHeaders;
    std::optional<ClientCertificate> clientCertificate;
    // Asked, for each https request as it starts (the handshake that may ask for an identity),
    // which identity to present to `host`; what it answers serves that request only and is not
    // kept. nullopt with `error` set fails the request with that error; nullopt alone presents
    // none. Runs on the session's engine thread. When set, `clientCertificate` is not used.
    std::function<std::optional<ClientCertificate>(const std::string& host, std::optional<NetError>* error)>
        clientCertificateProvider;
    std::filesystem::path trustedCertificateAuthorityFile;
    // Answers larger than this fail with ResponseTooLarge: a body kept in memory, and a
    // download's file (a resumed file counts whole) as its bytes arrive. A Content-Length
    // above it is refused before the first byte is stored.
    std::size_t maxResponseBodyBytes = 256u << 20;
    // Bodies that are read but kept by nobody (a redirect's, and an error page that a resumed
    // download keeps out of its file) are read up to this many bytes in all (or
    // maxResponseBodyBytes when lower); past it the request fails with ResponseTooLarge.
    std::size_t maxDiscardedBodyBytes = 1u << 20;
    // Where download tasks keep files in progress; empty means the sandbox's tmp folder.
    std::filesystem::path temporaryDirectory;
    int maximumRedirects = 10;
    // The hosts (compared without case) that this session's URLs may name, the first URL and
    // every redirect alike; empty allows any host. Whatever this holds, a redirect never
    // leads from https to http nor from a loopback address to plain http elsewhere, and the
    // session's headers and the request's own (all but Accept, Accept-Language,
    // Content-Type, Content-Language and User-Agent) go only to the origin of the first URL.
    std::vector<std::string> allowedHosts;

    static URLSessionConfiguration defaultConfiguration() { return {}; }
};

} // namespace platform::net
