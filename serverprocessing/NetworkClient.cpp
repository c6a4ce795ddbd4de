/*
 * Builds a URLSession whose certificate authority file and client certificate both come from one
 * SessionAuthDelegate, and keeps one client for the whole process behind a mutex. The constructor
 * fills in the configuration first and then creates the session on the client's own queue. Callers
 * reach that session through the shared client or through one they made themselves.
 */
#include "serverprocessing/NetworkClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "serverprocessing/ServerSettings.h"

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;

namespace {
std::mutex g_networkClientMutex;
std::shared_ptr<NetworkClient> g_networkClient;
} // namespace

std::shared_ptr<NetworkClient> NetworkClient::shared() {
    // Creation happens under the lock, so two threads asking first at the same time get the same
    // client.
    std::lock_guard lock(g_networkClientMutex);
    if (!g_networkClient) g_networkClient = std::make_shared<NetworkClient>();
    return g_networkClient;
}

void NetworkClient::setShared(std::shared_ptr<NetworkClient> client) {
    std::lock_guard lock(g_networkClientMutex);
    // Holders of the previous client keep it alive through their own pointer; only later calls to
    // shared() see the new one.
    g_networkClient = std::move(client);
}

NetworkClient::NetworkClient(double timeout)
    : timeoutIntervalForRequest(timeout), sessionDelegate(std::make_shared<SessionAuthDelegate>()),
      m_queue(dispatch::makeSerial("NetworkClient")) {
    auto configuration = platform::net::URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = timeoutIntervalForRequest;
    configuration.trustedCertificateAuthorityFile = sessionDelegate->trustedAuthorityFile();
    // Each challenge imports the certificate anew; nothing of it is cached here.
    configuration.clientCertificateProvider =
        [delegate = sessionDelegate](const std::string& host, std::optional<platform::net::NetError>* error) {
            return delegate->clientCertificateForHost(host, error);
        };
    m_session = std::make_unique<platform::net::URLSession>(configuration, m_queue.get());
    log::info("Event: NetworkClient:: Creating NetworkClient Session, sessionDelegate: " +
              sessionDelegate->description());
}

NetworkClient::~NetworkClient() {
    // The session was given the queue as a raw pointer, so it must end while m_queue still exists.
    m_session.reset();
}

} // namespace tintora
