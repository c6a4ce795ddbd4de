#pragma once
// A test certificate authority with server and client certificates, made once per test
// run with the openssl tool. Header-only; link the platform test support target.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

// A CA, a server certificate for localhost and 127.0.0.1, and a client certificate in a
// PKCS#12 archive, made once per test run.
struct TestCertificates {
    std::filesystem::path folder;
    std::filesystem::path caFile, serverCert, serverKey, clientP12;
    // Signed by the same CA but made out to another host name only.
    std::filesystem::path otherNameCert, otherNameKey;
    // An archive with the CA certificate only (no identity), same password.
    std::filesystem::path certificateOnlyP12;
    std::string clientPassword = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    bool ok = false;

    static const TestCertificates& shared() {
        static struct Holder {
            TestCertificates certificates = make();
            ~Holder() {
                std::error_code ec;
                if (!certificates.folder.empty()) std::filesystem::remove_all(certificates.folder, ec);
            }
        } holder;
        return holder.certificates;
    }

private:
    static TestCertificates make() {
        TestCertificates c;
        std::string templ = (std::filesystem::temp_directory_path() / "tintora-net-certs-XXXXXX").string();
        if (!::mkdtemp(templ.data())) return c;
        c.folder = templ;
        c.caFile = c.folder / "ca.pem";
        c.serverCert = c.folder / "server.pem";
        c.serverKey = c.folder / "server.key";
        c.clientP12 = c.folder / "client.p12";
        c.otherNameCert = c.folder / "other.pem";
        c.otherNameKey = c.folder / "other.key";
        c.certificateOnlyP12 = c.folder / "certonly.p12";
        std::ofstream(c.folder / "other.ext") << "subjectAltName=DNS:elsewhere.test\n"
                                                 "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        std::ofstream(c.folder / "server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        std::ofstream(c.folder / "client.ext") << "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        std::string script =
            "cd '" + c.folder.string() + "' && " + "openssl req -x509" + ec +
            " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Tintora Test CA' && "
            "openssl req" +
            ec +
            " -keyout server.key -out server.csr -subj '/CN=localhost' && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile server.ext -out server.pem && "
            "openssl req" +
            ec +
            " -keyout client.key -out client.csr -subj '/CN=Tintora Test Client' && "
            "openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile client.ext -out client.pem && "
            "openssl pkcs12 -export -name 'Tintora Client' -inkey client.key -in client.pem -certfile ca.pem"
            " -out client.p12 -passout pass:" +
            c.clientPassword +
            " && "
            "openssl req" +
            ec +
            " -keyout other.key -out other.csr -subj '/CN=elsewhere.test' && "
            "openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile other.ext -out other.pem && "
            "openssl pkcs12 -export -nokeys -in ca.pem -out certonly.p12 -passout pass:" +
            c.clientPassword + " ) >/dev/null 2>&1";
        script = "( " + script;
        c.ok = std::system(script.c_str()) == 0 && std::filesystem::exists(c.certificateOnlyP12);
        return c;
    }
};

} // namespace test_support
