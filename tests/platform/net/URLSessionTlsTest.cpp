/*
 * Checks URLSession over TLS: whose certificates it accepts, whether the host name must match,
 * which host is offered the client certificate, and how loading a client certificate fails. The
 * fixture supplies servers, a configuration trusting the test authority and a client identity
 * bound to a host. fetch() then runs one request to its end, and the /whoami route answers with
 * the client name the server saw, so what happened in the handshake can be read from the response
 * body.
 */
#include "platform/net/URLSession.h"

#include "NetTestSupport.h"
#include "platform/foundation/Log.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

using namespace platform::net;
using namespace platform::foundation;
using net_test::LocalServer;
using net_test::runMainUntil;
using net_test::TestCertificates;

namespace {

struct Outcome {
    bool done = false;
    std::optional<HTTPResponse> response;
    std::optional<NetError> error;
};

// Turns the asynchronous task into a blocking call by pumping the main run loop until the
// completion has filled `outcome`. The check is EXPECT and not ASSERT because gtest's fatal
// assertions need a function returning void.
Outcome fetch(URLSession& session, const std::string& url) {
    Outcome outcome;
    session
        .dataTask(URLRequest(url),
                  [&](std::optional<HTTPResponse> response, std::optional<NetError> error) {
                      outcome.done = true;
                      outcome.response = std::move(response);
                      outcome.error = std::move(error);
                  })
        ->resume();
    EXPECT_TRUE(runMainUntil([&] { return outcome.done; }));
    return outcome;
}

// The common name of the certificate the client presented, or "" when none came.
std::string peerName(const httplib::Request& req) {
    // The pointer is null when the request came over plain HTTP.
    if (!req.ssl) return {};
    // The get1 call returns a reference of its own, hence the X509_free below once the name has
    // been copied.
    X509* cert = SSL_get1_peer_certificate(req.ssl);
    if (!cert) return {};
    // Zero-filled, so a certificate without a common name gives an empty string. Names are cut at
    // 255 characters to leave room for the terminator.
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
    X509_free(cert);
    return name;
}

class URLSessionTlsTest : public net_test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with missing
        // certificate files.
        ASSERT_TRUE(certs.ok) << "the openssl tool could not make the test certificates";
    }
    // Builds a server for one of three modes. With both flags false it gets no authority file and
    // asks for no client certificate; with requireClientCertificate it refuses clients that bring
    // none; with askForClientCertificate alone it requests one but goes on without it. If both are
    // set, requiring wins.
    std::unique_ptr<LocalServer> makeServer(bool requireClientCertificate, bool askForClientCertificate) {
        auto server = std::make_unique<LocalServer>(std::make_unique<httplib::SSLServer>(
            certs.serverCert.c_str(), certs.serverKey.c_str(),
            requireClientCertificate || askForClientCertificate ? certs.caFile.c_str() : nullptr));
        // The cast holds because the server was built from an SSLServer just above.
        auto& ssl = static_cast<httplib::SSLServer&>(server->server());
        // Given an authority file, httplib makes the client certificate mandatory. Setting
        // SSL_VERIFY_PEER alone drops the fail-if-missing flag, and it has to happen before
        // start() so that the first connection sees it.
        if (askForClientCertificate && !requireClientCertificate)
            SSL_CTX_set_verify(ssl.ssl_context(), SSL_VERIFY_PEER, nullptr);
        server->server().Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("client=" + peerName(req), "text/plain");
        });
        server->start();
        return server;
    }
    URLSessionConfiguration configWithCA() const {
        URLSessionConfiguration config;
        config.trustedCertificateAuthorityFile = certs.caFile;
        return config;
    }
    // Loads the test identity bound to `host`; the session presents it to that host alone. A
    // failure is reported with the loader's message, and the empty optional is returned.
    std::optional<ClientCertificate> identityFor(const std::string& host) const {
        std::string error;
        auto identity = ClientCertificate::fromFile(certs.clientP12, certs.clientPassword, host, &error);
        EXPECT_TRUE(identity) << error;
        return identity;
    }

    const TestCertificates& certs = TestCertificates::shared();
};

TEST_F(URLSessionTlsTest, ServerIsTrustedOnlyThroughTheConfiguredAuthority) {
    auto server = makeServer(false, false);
    URLSession trusting(configWithCA());
    auto ok = fetch(trusting, server->url("/whoami", "https"));
    ASSERT_FALSE(ok.error) << ok.error->description();
    // Nothing follows the equals sign because this server did not ask for a client certificate.
    EXPECT_EQ(ok.response->body, "client=");

    // The same server and certificate, but a session without the test authority: the different
    // outcome can only come from the configuration.
    URLSession systemRoots;
    auto refused = fetch(systemRoots, server->url("/whoami", "https"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, NetError::Code::ServerCertificateUntrusted)
        << refused.error->description();
    EXPECT_FALSE(refused.response);
}

TEST_F(URLSessionTlsTest, ServerCertificateMustNameTheHost) {
    // Signed by the trusted authority, but made out to another name.
    LocalServer server(
        std::make_unique<httplib::SSLServer>(certs.otherNameCert.c_str(), certs.otherNameKey.c_str()));
    // The route exists so that a client accepting the wrong name would get a normal response and
    // fail the error check below.
    server.server().Get("/whoami", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("x", "text/plain");
    });
    server.start();
    URLSession session(configWithCA());
    auto outcome = fetch(session, server.url("/whoami", "https"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, NetError::Code::ServerCertificateUntrusted)
        << outcome.error->description();
}

TEST_F(URLSessionTlsTest, ClientCertificateIsPresentedToItsHostAndAcceptedByTheServer) {
    auto server = makeServer(true, false);
    auto config = configWithCA();
    config.clientCertificate = identityFor("LOCALHOST"); // host names compare without case
    URLSession session(config);

    auto accepted = fetch(session, server->url("/whoami", "https", "localhost"));
    ASSERT_FALSE(accepted.error) << accepted.error->description();
    EXPECT_EQ(accepted.response->body, "client=Tintora Test Client");

    // The same server under another name gets no certificate and refuses the handshake.
    auto refused = fetch(session, server->url("/whoami", "https", "127.0.0.1"));
    // With TLS 1.3 the refusal is an alert after the handshake; whether the alert or the
    // closed connection is seen first is up to the scheduler.
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->code == NetError::Code::SecureConnectionFailed ||
                refused.error->code == NetError::Code::NetworkConnectionLost)
        << refused.error->description();
    EXPECT_FALSE(refused.response);
}

TEST_F(URLSessionTlsTest, ClientCertificateIsNotOfferedToAnotherHost) {
    // A server that asks for a certificate but does not insist shows what was offered.
    auto server = makeServer(false, true);
    auto config = configWithCA();
    // The identity is bound to "localhost". The server is reached below by that name and by its
    // address, so the host in the URL is all that differs.
    config.clientCertificate = identityFor("localhost");
    URLSession session(config);
    auto own = fetch(session, server->url("/whoami", "https", "localhost"));
    auto other = fetch(session, server->url("/whoami", "https", "127.0.0.1"));
    // Both requests must succeed: the server goes on without a certificate, so holding it back
    // shows as an empty name and not as a failed handshake.
    ASSERT_TRUE(own.response && other.response);
    EXPECT_EQ(own.response->body, "client=Tintora Test Client");
    EXPECT_EQ(other.response->body, "client=");
}

TEST_F(URLSessionTlsTest, ClientCertificateFileErrorsAreClearAndKeepThePasswordOut) {
    std::vector<std::string> lines;
    // Captures the log output of the loads below. The sink refers to `lines`, so it is removed
    // again before that vector goes away.
    log::setSink([&](log::Level, const std::string& line) { lines.push_back(line); });
    auto damaged = root() / "damaged.p12";
    std::ofstream(damaged) << "not an archive";
    struct Case {
        std::filesystem::path file;
        std::string password;
        std::string host;
    };
    // Four ways to fail: a valid archive with the wrong password, a file that is no archive, a
    // file that does not exist, and a good archive and password with an empty host.
    for (const Case& c : {Case{certs.clientP12, "wrong-password-42", "localhost"},
                          Case{damaged, "wrong-password-42", "localhost"},
                          Case{root() / "absent.p12", "wrong-password-42", "localhost"},
                          Case{certs.clientP12, certs.clientPassword, ""}}) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        EXPECT_FALSE(ClientCertificate::fromFile(c.file, c.password, c.host, &error));
        EXPECT_FALSE(error.empty());
        // The message may say what went wrong but must not quote the password that was passed in.
        EXPECT_EQ(error.find(c.password), std::string::npos);
    }
    log::setSink({});
    for (const auto& line : lines)
        EXPECT_EQ(line.find("wrong-password-42"), std::string::npos);
}

} // namespace
