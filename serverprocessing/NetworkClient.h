#pragma once
// The one HTTPS session every exchange with the processing server runs through (health
// check and upload). It presents the client certificate to the processing host only, always
// verifies the server, allows 120 s without progress per request, and runs its callbacks on
// a serial queue of its own (callers hop to the main queue).
//
// The session is made with the client and kept for the run. The client certificate is not
// kept: each request to the processing host reads and imports the certificate file anew (its
// password read from the settings), so a corrected settings file works at the next request;
// while the file cannot be opened, the request fails with ClientCertificateInvalid.

#include "platform/net/NetError.h"
#include "platform/net/URLSession.h"
#include "serverprocessing/SessionAuthDelegate.h"

#include <memory>
#include <mutex>
#include <optional>

namespace platform::foundation::dispatch {
class Queue;
}

namespace tintora {

class NetworkClient {
public:
    static constexpr double kRequestTimeout = 120;

    static std::shared_ptr<NetworkClient> shared();
    // Replaces the shared client (tests inject short time limits); nullptr makes a fresh one
    // at the next use.
    static void setShared(std::shared_ptr<NetworkClient> client);

    explicit NetworkClient(double timeoutIntervalForRequest = kRequestTimeout);
    ~NetworkClient();

    platform::net::URLSession& session() { return *m_session; }

    const double timeoutIntervalForRequest;
    // Shared with the session's identity question, which may run while the client goes away.
    const std::shared_ptr<const SessionAuthDelegate> sessionDelegate;

    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

private:
    std::shared_ptr<platform::foundation::dispatch::Queue> m_queue; // outlives the session
    std::unique_ptr<platform::net::URLSession> m_session;
};

} // namespace tintora
