/*
 * Opens a PKCS#12 archive held in memory and copies its contents into a plain value object, so no
 * OpenSSL object outlives the call. The bytes go through decoding, an integrity check and parsing,
 * and the first stage that fails sets the status and returns early. The descriptive fields are
 * filled only once a private key and a certificate have both been found.
 */
#include "platform/net/PKCS12Archive.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace platform::net {

namespace {
// With a null output pointer i2d_X509 allocates the buffer itself, so it has to be released with
// OPENSSL_free. A certificate that cannot be encoded gives an empty string.
std::string der(X509* cert) {
    unsigned char* out = nullptr;
    int length = i2d_X509(cert, &out);
    if (length <= 0) return {};
    std::string bytes(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return bytes;
}
} // namespace

PKCS12Archive PKCS12Archive::import(std::string_view bytes, const std::string& password) {
    PKCS12Archive archive;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        d2i_PKCS12(nullptr, &data, static_cast<long>(bytes.size())), &PKCS12_free);
    if (!p12) {
        ERR_clear_error();
        archive.status = Status::Damaged;
        return archive;
    }
    // Checking the MAC before parsing is what tells a wrong password from damage. An archive
    // without a MAC skips this step, so a password that fails to decrypt it ends as Damaged.
    if (PKCS12_mac_present(p12.get()) &&
        PKCS12_verify_mac(p12.get(), password.c_str(), static_cast<int>(password.size())) != 1) {
        ERR_clear_error();
        archive.status = Status::WrongPassword;
        return archive;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    bool parsed = PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &chain) == 1;
    ERR_clear_error();
    // The raw results get owners before the first check, so the early returns below free them too.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> keyOwner(key, &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certOwner(cert, &X509_free);
    auto freeChain = [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); };
    std::unique_ptr<STACK_OF(X509), decltype(freeChain)> chainOwner(chain, freeChain);
    if (!parsed) {
        archive.status = Status::Damaged;
        return archive;
    }
    if (!key || !cert) {
        archive.status = Status::NoIdentity;
        return archive;
    }
    archive.status = Status::Success;
    archive.hasIdentity = true;
    int length = 0;
    // The pointer belongs to the certificate and comes with an explicit length, so the bytes are
    // copied while certOwner still holds it.
    if (const unsigned char* alias = X509_alias_get0(cert, &length); alias && length > 0)
        archive.label = std::string(reinterpret_cast<const char*>(alias), static_cast<std::size_t>(length));
    if (const unsigned char* id = X509_keyid_get0(cert, &length); id && length > 0)
        archive.keyID = std::string(reinterpret_cast<const char*>(id), static_cast<std::size_t>(length));
    char name[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name) > 0)
        archive.subjectCommonName = name;
    archive.certificateChain.push_back(der(cert));
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        archive.certificateChain.push_back(der(sk_X509_value(chain, i)));
    return archive;
}

std::string PKCS12Archive::statusDescription() const {
    switch (status) {
    case Status::Success:
        return "the archive was opened";
    case Status::WrongPassword:
        return "the PKCS#12 archive cannot be opened with this password";
    case Status::Damaged:
        return "the file is not a readable PKCS#12 archive";
    case Status::NoIdentity:
        return "the PKCS#12 archive holds no private key with its certificate";
    }
    return "unknown";
}

} // namespace platform::net
