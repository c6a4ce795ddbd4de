#pragma once
// The one HTTPS session every exchange with the processing server runs through (health
// check and upload). It presents the client certificate to the processing host only, always
// verifies the server, allows 120 s without progress per request, and runs its callbacks on
// a serial queue of its own (callers hop to the main queue).
//
// The session is made at the first request that can present the certificate and then kept
// for the run; while the certificate cannot be opened no session is made, so a corrected
// settings file works at the next request.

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

    // nullptr with `error` (ClientCertificateInvalid) while the identity cannot be opened.
    platform::net::URLSession* session(std::optional<platform::net::NetError>* error);

    const double timeoutIntervalForRequest;
    SessionAuthDelegate sessionDelegate;

    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

private:
    std::mutex m_mutex;
    std::shared_ptr<platform::foundation::dispatch::Queue> m_queue; // outlives the session
    std::unique_ptr<platform::net::URLSession> m_session;
};

} // namespace tintora
