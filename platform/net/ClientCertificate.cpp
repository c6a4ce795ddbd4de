/*
 * Loads a PKCS#12 identity from disk, checks that it opens with the given password, and ties it to
 * one host name kept in lower case. The parsed archive serves only as that check; the object keeps
 * the raw bytes. Direct construction skips the checks made by fromFile.
 */
#include "platform/net/ClientCertificate.h"

#include "platform/net/PKCS12Archive.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace platform::net {

namespace {
std::string lowerHostName(std::string text) {
    // std::tolower is defined only for values that fit an unsigned char (or EOF), so the lambda
    // takes one to keep bytes above 127 from arriving negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

ClientCertificate::ClientCertificate(std::string host, std::string pkcs12, std::string password)
    : m_host(lowerHostName(std::move(host))), m_pkcs12(std::move(pkcs12)), m_password(std::move(password)) {}

std::optional<ClientCertificate> ClientCertificate::fromFile(const std::filesystem::path& file,
                                                             const std::string& password,
                                                             const std::string& host, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the client certificate file " + file.string();
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto archive = PKCS12Archive::import(bytes, password);
    if (!archive.ok()) {
        if (error) *error = archive.statusDescription();
        return std::nullopt;
    }
    if (host.empty()) {
        if (error) *error = "the client certificate needs the host it is meant for";
        return std::nullopt;
    }
    return ClientCertificate(host, std::move(bytes), password);
}

bool ClientCertificate::appliesTo(const std::string& requestHost) const {
    // An empty stored host matches nothing, not even an empty request host; "API.Example.com"
    // matches a stored "api.example.com".
    return !m_host.empty() && lowerHostName(requestHost) == m_host;
}

} // namespace platform::net
