#pragma once
// Local HTTP(S) servers on 127.0.0.1, a test certificate authority with server and client
// certificates made by the openssl tool, a gate that holds server handlers, and a bounded
// wait that runs the main queue until a condition holds.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace net_test {

// Runs due main-queue work until `done()` is true or 10 s of real time have passed (the
// bound only stops a broken test from hanging; passing tests finish long before it).
inline bool runMainUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto& loop = platform::foundation::RunLoop::main();
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (loop.runDue() == 0) std::this_thread::yield();
    }
    return true;
}

// Holds server handlers until released (or a bound passes), so a test controls when the
// server answers.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_cv.notify_all();
        m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

class LocalServer {
public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {}
    ~LocalServer() { stop(); }
    httplib::Server& server() { return *m_server; }
    void start() {
        m_server->set_tcp_nodelay(true); // small answers go out at once
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running())
            std::this_thread::yield();
    }
    void stop() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path, const std::string& scheme = "http",
                    const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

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

// A fresh sandbox (download temp files land in its tmp folder) and a clean main loop.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("tintora-net");
        m_root = m_folder->path();
        platform::foundation::Sandbox::setRoot(m_root);
        platform::foundation::RunLoop::main().reset();
    }
    void TearDown() override {
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setRoot({});
        m_folder.reset();
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::optional<platform_test::TempDir> m_folder;
    std::filesystem::path m_root;
};

} // namespace net_test
