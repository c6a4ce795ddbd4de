#pragma once
// What a password-protected PKCS#12 archive holds: the identity (private key with its
// certificate), the certificate chain, and the label and key identifier of the first item.
// The password is only used to open the archive; it is neither kept nor logged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

class PKCS12Archive {
public:
    enum class Status {
        Success = 0,
        WrongPassword = 1, // the integrity check failed with this password
        Damaged = 2,       // not a PKCS#12 archive, or its contents cannot be read
        NoIdentity = 3,    // opened, but without a private key and its certificate
    };

    static PKCS12Archive import(std::string_view bytes, const std::string& password);

    Status status = Status::Damaged;
    std::optional<std::string> label;          // friendly name of the first item
    std::optional<std::string> keyID;          // local key identifier bytes
    std::vector<std::string> certificateChain; // DER, the identity's certificate first
    bool hasIdentity = false;
    std::string subjectCommonName; // of the identity's certificate

    bool ok() const { return status == Status::Success; }
    // A short English explanation of `status`.
    std::string statusDescription() const;
};

} // namespace platform::net
