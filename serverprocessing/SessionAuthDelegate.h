#pragma once
// Decides what the colourisation session proves and trusts in its TLS handshakes: the client
// certificate, read and imported anew from its file for every challenge (nothing of it is
// kept), is presented only to the configured processing host; the server's certificate is
// always verified, against the configured authority file or the system's roots. The password
// is read from the settings at each challenge and never reaches a log.

#include "platform/net/ClientCertificate.h"
#include "platform/net/NetError.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tintora {

class SessionAuthDelegate {
public:
    static constexpr const char* SSL_CERTIFICATE_NAME = "client";
    static constexpr const char* SSL_CERTIFICATE_TYPE = "pfx";

    SessionAuthDelegate();

    // The identity for requests to `host`, or nullopt (with `error` set) when the
    // certificate file is missing, the password does not open it or it holds no identity.
    // Another host never gets the identity (nullopt, no error).
    std::optional<platform::net::ClientCertificate>
    clientCertificateForHost(const std::string& host, std::optional<platform::net::NetError>* error) const;
    // The authorities the server's certificate must chain to (empty: the system's roots).
    std::filesystem::path trustedAuthorityFile() const;

    std::string description() const { return "SessionAuthDelegate"; }
};

} // namespace tintora
