/*
 * Obtains the bytes of an archive from a bundle resource, a path or the caller, and passes them to
 * import, the one place where the fields are filled. When no file can be read, import is not
 * reached and the status keeps its initial Damaged value, so ok() is false.
 */
#include "serverprocessing/PKCS12.h"

#include "platform/foundation/Bundle.h"

#include <fstream>
#include <sstream>

namespace tintora {

using platform::net::PKCS12Archive;

namespace {
std::optional<std::string> readPkcs12File(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // A file that opens but holds nothing gives an empty string rather than nullopt, so import
    // still runs and sets the status.
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

PKCS12::PKCS12(const std::string& resourceName, const std::string& type, const std::string& password) {
    auto bytes = readPkcs12File(platform::foundation::Bundle::main().pathForResource(resourceName, type));
    if (bytes) import(*bytes, password);
}

PKCS12::PKCS12(const std::string& bytes, const std::string& password, int) {
    import(bytes, password);
}

PKCS12 PKCS12::fromFile(const std::filesystem::path& file, const std::string& password) {
    PKCS12 result;
    if (auto bytes = readPkcs12File(file)) result.import(*bytes, password);
    return result;
}

void PKCS12::import(const std::string& bytes, const std::string& password) {
    auto archive = PKCS12Archive::import(bytes, password);
    securityError = static_cast<std::int32_t>(archive.status);
    // A failed import records its status only; label, chain, identity and data keep their
    // defaults.
    if (!archive.ok()) return;
    label = archive.label;
    keyID = archive.keyID;
    certChain = archive.certificateChain;
    identity = archive.hasIdentity;
    data = bytes;
}

} // namespace tintora
