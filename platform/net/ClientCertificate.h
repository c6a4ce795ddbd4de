#pragma once
// The identity a session presents in TLS handshakes with exactly one host: a PKCS#12
// archive (private key, certificate and chain) and its password. The password is a
// setting: it is never logged and never written anywhere by this module.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::net {

class ClientCertificate {
public:
    // `host` is compared without case with the host of each request URL; only requests to
    // that host (https) present the identity.
    ClientCertificate(std::string host, std::string pkcs12, std::string password);

    // Reads the archive from a file and checks that the password opens it and that it
    // holds a private key with its certificate. nullopt with `error` set otherwise.
    static std::optional<ClientCertificate> fromFile(const std::filesystem::path& file,
                                                     const std::string& password, const std::string& host,
                                                     std::string* error = nullptr);

    const std::string& host() const { return m_host; }
    const std::string& pkcs12() const { return m_pkcs12; }
    const std::string& password() const { return m_password; }
    bool appliesTo(const std::string& requestHost) const;

private:
    std::string m_host;
    std::string m_pkcs12;
    std::string m_password;
};

} // namespace platform::net
