#pragma once
// One import of a password-protected PKCS#12 file: the identity (private key with its
// certificate), the chain, and the label and key identifier of the first item. The password
// only opens the file; it is not kept.

#include "platform/net/PKCS12Archive.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class PKCS12 {
public:
    // The bundle's resource `resourceName`.`type`.
    PKCS12(const std::string& resourceName, const std::string& type, const std::string& password);
    // Bytes of an archive.
    PKCS12(const std::string& data, const std::string& password, int);
    static PKCS12 fromFile(const std::filesystem::path& file, const std::string& password);

    std::optional<std::string> label;
    std::optional<std::string> keyID;
    std::vector<std::string> certChain; // DER, the identity's certificate first
    bool identity = false;
    // 0 on success, else the archive status (1 wrong password, 2 damaged or missing,
    // 3 no identity in it).
    std::int32_t securityError = static_cast<std::int32_t>(platform::net::PKCS12Archive::Status::Damaged);
    // The file's bytes when the import succeeded (what the network layer presents).
    std::string data;

    bool ok() const { return securityError == 0 && identity; }

private:
    PKCS12() = default;
    void import(const std::string& bytes, const std::string& password);
};

} // namespace tintora
