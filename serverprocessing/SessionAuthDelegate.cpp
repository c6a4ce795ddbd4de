/*
 * Answers a request for a client certificate by comparing the asking host with the configured one,
 * importing the PKCS#12 file and returning its data together with the password. Host name, file,
 * password and authority file are fetched from ServerSettings on each call, so the object holds no
 * state of its own.
 */
#include "serverprocessing/SessionAuthDelegate.h"

#include "platform/foundation/Log.h"
#include "serverprocessing/PKCS12.h"
#include "serverprocessing/ServerSettings.h"

namespace tintora {

namespace log = platform::foundation::log;
using platform::net::NetError;

SessionAuthDelegate::SessionAuthDelegate() {
    log::info("Event: NetworkClient:: SessionAuthDelegate init");
}

std::optional<platform::net::ClientCertificate>
SessionAuthDelegate::clientCertificateForHost(const std::string& host, std::optional<NetError>* error) const {
    const auto processingHost = ServerSettings::processingHostName();
    // The empty test keeps an empty `host` from matching an unset configuration: with no
    // processing host configured, no host gets the identity.
    if (processingHost.empty() || host != processingHost) return std::nullopt;
    log::info("Event: NetworkClient:: Got challenge, Extracting password protected certificate from Bundle");
    auto pkcs12 = PKCS12::fromFile(ServerSettings::clientCertificateFile(),
                                   ServerSettings::clientCertificatePassword());
    if (!pkcs12.ok()) {
        NetError e;
        e.code = NetError::Code::ClientCertificateInvalid;
        // Codes 1 and 3 have their own wording; every other failure falls through to the last
        // text.
        e.message = pkcs12.securityError == 1   ? "the password does not open the client certificate"
                    : pkcs12.securityError == 3 ? "the client certificate file holds no identity"
                                                : "the client certificate file is missing or damaged";
        log::warning("Event: NetworkClient:: " + e.message);
        // A caller may pass null for `error`; the cause then appears only in the log.
        if (error) *error = e;
        return std::nullopt;
    }
    log::info("Event: NetworkClient:: authenticationMethod = ClientCertificate");
    return platform::net::ClientCertificate(processingHost, pkcs12.data,
                                            ServerSettings::clientCertificatePassword());
}

std::filesystem::path SessionAuthDelegate::trustedAuthorityFile() const {
    return ServerSettings::processingCAFile();
}

} // namespace tintora
