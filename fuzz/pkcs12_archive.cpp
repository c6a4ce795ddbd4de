// Client identities: a PKCS#12 archive the app is configured with, opened with its
// password. The archive comes from the app's own settings, but a damaged or truncated file
// must still give a status, never a crash.

#include "fuzz/FuzzTarget.h"

#include "platform/net/PKCS12Archive.h"

using platform::net::PKCS12Archive;

TINTORA_FUZZ_TARGET(pkcs12_archive) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto archive = PKCS12Archive::import(bytes, "fuzz-password");
    fuzzing::require(!archive.statusDescription().empty(), "every status has a description");
    if (archive.ok()) {
        fuzzing::require(archive.hasIdentity && !archive.certificateChain.empty(),
                         "an opened archive has its identity and certificate");
    }
    return 0;
}
