/*
 * Imports PKCS#12 bundles from memory and checks both what a good one yields and what a bad one
 * reports. The bundles come from the shared test certificates, so each test first asserts that
 * those could be made. A failed import must give a specific status and also leave the identity,
 * chain and label unset, so a caller cannot pick up half a result.
 */
#include "platform/net/PKCS12Archive.h"

#include "NetTestSupport.h"

#include <fstream>
#include <iterator>

using namespace platform::net;

namespace {

// Binary mode keeps the archive's bytes unchanged on platforms that translate line endings. A file
// that cannot be opened gives an empty string.
std::string readAllP12(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PKCS12ArchiveTest, ImportGivesTheIdentityChainLabelAndKeyID) {
    const auto& certs = net_test::TestCertificates::shared();
    ASSERT_TRUE(certs.ok);
    auto archive = PKCS12Archive::import(readAllP12(certs.clientP12), certs.clientPassword);
    ASSERT_TRUE(archive.ok()) << archive.statusDescription();
    EXPECT_TRUE(archive.hasIdentity);
    EXPECT_EQ(archive.label, "Tintora Client");
    ASSERT_TRUE(archive.keyID);
    EXPECT_FALSE(archive.keyID->empty());
    EXPECT_EQ(archive.subjectCommonName, "Tintora Test Client");
    ASSERT_EQ(archive.certificateChain.size(), 2u); // the client's certificate, then the CA
    EXPECT_FALSE(archive.certificateChain[0].empty());
}

TEST(PKCS12ArchiveTest, FailedImportsSayWhyAndHoldNothing) {
    const auto& certs = net_test::TestCertificates::shared();
    ASSERT_TRUE(certs.ok);
    // Two of the cases reuse this intact archive, so only the password or the length differs from
    // an import that works.
    std::string good = readAllP12(certs.clientP12);
    struct Case {
        const char* what;
        std::string bytes;
        std::string password;
        PKCS12Archive::Status status;
    };
    // The last case has the right password and an undamaged archive but holds only a certificate,
    // which separates a missing key from the password and damage failures.
    for (const Case& c :
         {Case{"wrong password", good, "nope", PKCS12Archive::Status::WrongPassword},
          Case{"not an archive", "garbage", certs.clientPassword, PKCS12Archive::Status::Damaged},
          Case{"cut short", good.substr(0, good.size() / 2), certs.clientPassword,
               PKCS12Archive::Status::Damaged},
          Case{"no key", readAllP12(certs.certificateOnlyP12), certs.clientPassword,
               PKCS12Archive::Status::NoIdentity}}) {
        SCOPED_TRACE(c.what);
        auto archive = PKCS12Archive::import(c.bytes, c.password);
        EXPECT_EQ(archive.status, c.status);
        EXPECT_FALSE(archive.ok());
        EXPECT_FALSE(archive.hasIdentity);
        EXPECT_TRUE(archive.certificateChain.empty());
        EXPECT_FALSE(archive.label);
    }
}

} // namespace
