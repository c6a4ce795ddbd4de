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
    std::lock_guard lock(g_networkClientMutex);
    if (!g_networkClient) g_networkClient = std::make_shared<NetworkClient>();
    return g_networkClient;
}

void NetworkClient::setShared(std::shared_ptr<NetworkClient> client) {
    std::lock_guard lock(g_networkClientMutex);
    g_networkClient = std::move(client);
}

NetworkClient::NetworkClient(double timeout)
    : timeoutIntervalForRequest(timeout), m_queue(dispatch::makeSerial("NetworkClient")) {}

NetworkClient::~NetworkClient() {
    m_session.reset();
}

platform::net::URLSession* NetworkClient::session(std::optional<platform::net::NetError>* error) {
    std::lock_guard lock(m_mutex);
    if (m_session) return m_session.get();
    const auto host = ServerSettings::processingHostName();
    auto configuration = platform::net::URLSessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = timeoutIntervalForRequest;
    configuration.trustedCertificateAuthorityFile = sessionDelegate.trustedAuthorityFile();
    std::optional<platform::net::NetError> why;
    configuration.clientCertificate = sessionDelegate.clientCertificateForHost(host, &why);
    if (!configuration.clientCertificate) {
        if (error)
            *error = why ? *why
                         : platform::net::NetError{platform::net::NetError::Code::ClientCertificateInvalid,
                                                   "no processing host is configured"};
        return nullptr;
    }
    m_session = std::make_unique<platform::net::URLSession>(configuration, m_queue.get());
    log::info("Event: NetworkClient:: Creating NetworkClient Session, sessionDelegate: " +
              sessionDelegate.description());
    return m_session.get();
}

} // namespace tintora
