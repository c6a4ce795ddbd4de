// The rules a request keeps on the wire: where its redirects may lead, which headers
// follow them, the size cap of stored answers and the speed and duration limits, each
// against a real loopback HTTPS server with the test CA.

#include "platform/net/URLSession.h"

#include "NetTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::net;
using namespace platform::foundation;
using net_test::Gate;
using net_test::LocalServer;
using net_test::runMainUntil;
using net_test::TestCertificates;
namespace fs = std::filesystem;

namespace {

struct Seen {
    std::string path, host, session, authorization, apiKey, accept;
};

struct DataOutcome {
    bool done = false;
    std::optional<HTTPResponse> response;
    std::optional<NetError> error;
};

class URLSessionRulesTest : public net_test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_TRUE(certs.ok) << "the openssl tool could not make the test certificates";
        plain.server().Get("/plain", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("plain", "text/plain");
        });
        plain.start();

        https = std::make_unique<LocalServer>(
            std::make_unique<httplib::SSLServer>(certs.serverCert.c_str(), certs.serverKey.c_str()));
        auto& s = https->server();
        s.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("hello", "text/plain");
        });
        s.Get("/to-http", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_redirect(plain.url("/plain"));
        });
        s.Get("/to-localhost", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_redirect(https->url("/hello", "https", "localhost"));
        });
        s.Get("/to-same", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_redirect("/hello");
        });
        // A body of unknown length that goes on past any small cap.
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            auto sent = std::make_shared<std::size_t>(0);
            res.set_chunked_content_provider("application/zip", [sent](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 << 10, 'z');
                if (*sent >= (8u << 20) || !sink.write(chunk.data(), chunk.size())) return false;
                *sent += chunk.size();
                return true;
            });
        });
        // A redirect and an error page whose bodies go on past any small cap (nobody reads them).
        auto flood = [](httplib::Response& res) {
            auto sent = std::make_shared<std::size_t>(0);
            res.set_chunked_content_provider("text/html", [sent](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 << 10, 'f');
                if (*sent >= (8u << 20)) {
                    sink.done(); // 8 MiB in all: a client that reads it all goes on
                    return true;
                }
                if (!sink.write(chunk.data(), chunk.size())) return false;
                *sent += chunk.size();
                return true;
            });
        };
        s.Get("/flood-redirect", [flood](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/hello");
            flood(res);
        });
        s.Get("/flood-missing", [flood](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            flood(res);
        });
        // Declares more than the cap; its body waits for the gate, so a client that reads
        // nothing before refusing finishes while the gate is still shut.
        s.Get("/declared", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(5u << 20, "application/zip",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         gate.wait();
                                         std::string bytes(std::min<std::size_t>(length, 64 << 10), 'd');
                                         (void)offset;
                                         return sink.write(bytes.data(), bytes.size());
                                     });
        });
        // `pace` bytes every 20 ms for at most 5 s.
        s.Get(R"(/paced/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t pace = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [this, pace](std::size_t, httplib::DataSink& sink) {
                    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    const std::string bytes(pace, 't');
                    while (!stopping && std::chrono::steady_clock::now() < until) {
                        if (!sink.write(bytes.data(), bytes.size())) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    sink.done();
                    return true;
                });
        });
        https->start();
    }
    void TearDown() override {
        stopping = true;
        gate.open();
        https->stop();
        plain.stop();
        NetTest::TearDown();
    }

    void note(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        seen.push_back({req.path, req.get_header_value("Host"), req.get_header_value("X-Session"),
                        req.get_header_value("Authorization"), req.get_header_value("X-Api-Key"),
                        req.get_header_value("Accept")});
    }
    std::vector<Seen> log() {
        std::lock_guard lock(mutex);
        return seen;
    }
    URLSessionConfiguration config() const {
        URLSessionConfiguration c;
        c.trustedCertificateAuthorityFile = certs.caFile;
        return c;
    }
    DataOutcome fetch(URLSession& session, const URLRequest& request) {
        DataOutcome outcome;
        session
            .dataTask(request,
                      [&](std::optional<HTTPResponse> response, std::optional<NetError> error) {
                          outcome.done = true;
                          outcome.response = std::move(response);
                          outcome.error = std::move(error);
                      })
            ->resume();
        EXPECT_TRUE(runMainUntil([&] { return outcome.done; }));
        return outcome;
    }
    static std::size_t filesIn(const fs::path& folder) {
        std::error_code ec;
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator()));
    }

    const TestCertificates& certs = TestCertificates::shared();
    LocalServer plain;
    std::unique_ptr<LocalServer> https;
    Gate gate;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<Seen> seen;
};

TEST_F(URLSessionRulesTest, RedirectsAreHeldToTheRulesOfTheFirstURL) {
    struct Row {
        const char* path;
        std::vector<std::string> allowedHosts;
        std::optional<NetError::Code> error; // none: followed
        const char* named;                   // the host the refusal names
    };
    const Row rows[] = {
        {"/to-http", {}, NetError::Code::RedirectRefused, "127.0.0.1"},
        {"/to-localhost", {"127.0.0.1"}, NetError::Code::RedirectRefused, "localhost"},
        {"/to-localhost", {"127.0.0.1", "LocalHost"}, std::nullopt, ""},
        {"/to-same", {"127.0.0.1"}, std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " with " + std::to_string(row.allowedHosts.size()) + " hosts");
        auto c = config();
        c.allowedHosts = row.allowedHosts;
        URLSession session(c);
        auto outcome = fetch(session, URLRequest(https->url(row.path, "https")));
        if (row.error) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, *row.error);
            EXPECT_NE(outcome.error->message.find(row.named), std::string::npos) << outcome.error->message;
            EXPECT_FALSE(outcome.response);
        } else {
            ASSERT_FALSE(outcome.error) << outcome.error->description();
            ASSERT_TRUE(outcome.response);
            EXPECT_EQ(outcome.response->body, "hello");
        }
    }
    for (const auto& s : log())
        EXPECT_NE(s.path, "/plain") << "the plain http target was never asked";

    // The first URL itself is held to the list.
    auto c = config();
    c.allowedHosts = {"127.0.0.1"};
    URLSession session(c);
    auto outcome = fetch(session, URLRequest(https->url("/hello", "https", "localhost")));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, NetError::Code::BadURL);
}

TEST_F(URLSessionRulesTest, SessionHeadersAndCredentialsStayWithTheFirstOrigin) {
    auto c = config();
    c.httpAdditionalHeaders = {{"X-Session", "session-secret"}};
    URLSession session(c);
    for (const char* path : {"/to-localhost", "/to-same"}) {
        URLRequest request(https->url(path, "https"));
        request.setValue("Bearer token", "Authorization");
        request.setValue("key-0123", "X-Api-Key");
        request.setValue("text/plain", "Accept");
        auto outcome = fetch(session, request);
        ASSERT_FALSE(outcome.error) << outcome.error->description();
        EXPECT_EQ(outcome.response->body, "hello");
    }
    auto requests = log();
    ASSERT_EQ(requests.size(), 4u);
    const std::string port = ":" + std::to_string(https->port());
    // Cross-host: the first hop carries them, the other host gets none of the caller's
    // headers but the one describing the content it takes.
    EXPECT_EQ(requests[0].session, "session-secret");
    EXPECT_EQ(requests[0].authorization, "Bearer token");
    EXPECT_EQ(requests[0].apiKey, "key-0123");
    EXPECT_EQ(requests[1].host, "localhost" + port);
    EXPECT_EQ(requests[1].session, "");
    EXPECT_EQ(requests[1].authorization, "");
    EXPECT_EQ(requests[1].apiKey, "");
    EXPECT_EQ(requests[1].accept, "text/plain");
    // Same origin: both hops carry them.
    EXPECT_EQ(requests[3].host, "127.0.0.1" + port);
    EXPECT_EQ(requests[3].session, "session-secret");
    EXPECT_EQ(requests[3].authorization, "Bearer token");
    EXPECT_EQ(requests[3].apiKey, "key-0123");
}

TEST_F(URLSessionRulesTest, DownloadsStopAtTheirCapAndLeaveNoFile) {
    auto c = config();
    c.maxResponseBodyBytes = 1u << 20;
    URLSession session(c);
    const fs::path folder = root() / "Packs";
    fs::create_directories(folder);
    const fs::path partial = root() / "Transfers" / "pack.part";
    fs::create_directories(partial.parent_path());

    struct Row {
        const char* path;
        bool resumable;
    };
    for (const Row& row : {Row{"/endless", false}, Row{"/declared", false}, Row{"/endless", true}}) {
        SCOPED_TRACE(std::string(row.path) + (row.resumable ? " resumable" : ""));
        bool done = false, sawHead = false;
        std::optional<fs::path> location;
        std::optional<NetError> failure;
        auto completion = [&](std::optional<fs::path> file, std::optional<HTTPResponse>,
                              std::optional<NetError> error) {
            done = true;
            location = file;
            failure = error;
        };
        URLRequest request(https->url(row.path, "https"));
        auto task = row.resumable ? session.resumableDownloadTask(request, partial, "", completion)
                                  : session.downloadTask(request, folder / "pack.zip", completion);
        task->setResponseHandler([&](const HTTPResponse&) { sawHead = true; });
        task->resume();
        ASSERT_TRUE(runMainUntil([&] { return done; }));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, NetError::Code::ResponseTooLarge);
        EXPECT_FALSE(location);
        EXPECT_EQ(filesIn(folder), 0u);
        EXPECT_FALSE(fs::exists(partial));
        // The declared body is held by the server all along: the refusal came from the
        // header alone.
        if (std::string(row.path) == "/declared") {
            EXPECT_FALSE(sawHead) << "a refused answer is not handed on";
        }
    }
}

// The bodies a transfer throws away (a redirect's; the error page a resumed download keeps
// out of its file) are read off the wire all the same: they count against a bound too, so a
// server cannot feed one for ever.
TEST_F(URLSessionRulesTest, BodiesNobodyKeepsStopAtTheirBound) {
    auto c = config();
    c.maxDiscardedBodyBytes = 1u << 20;
    URLSession session(c);
    const fs::path folder = root() / "Packs";
    fs::create_directories(folder);
    const fs::path partial = root() / "Transfers" / "pack.part";
    fs::create_directories(partial.parent_path());
    enum class Kind { Data, Download, Resumable };
    struct Row {
        const char* path;
        Kind kind;
    };
    for (const Row& row : {Row{"/flood-redirect", Kind::Data}, Row{"/flood-redirect", Kind::Download},
                           Row{"/flood-redirect", Kind::Resumable}, Row{"/flood-missing", Kind::Resumable}}) {
        SCOPED_TRACE(std::string(row.path) + " as kind " + std::to_string(static_cast<int>(row.kind)));
        std::optional<NetError> failure;
        URLRequest request(https->url(row.path, "https"));
        if (row.kind == Kind::Data) {
            failure = fetch(session, request).error;
        } else {
            bool done = false;
            auto completion = [&](std::optional<fs::path>, std::optional<HTTPResponse>,
                                  std::optional<NetError> error) {
                done = true;
                failure = error;
            };
            auto task = row.kind == Kind::Resumable
                            ? session.resumableDownloadTask(request, partial, "", completion)
                            : session.downloadTask(request, folder / "pack.zip", completion);
            task->resume();
            ASSERT_TRUE(runMainUntil([&] { return done; }));
        }
        ASSERT_TRUE(failure) << "the flood was read to its end";
        EXPECT_EQ(failure->code, NetError::Code::ResponseTooLarge);
        EXPECT_EQ(filesIn(folder), 0u);
    }
}

// A download's whole limit fits its size cap, so a steady answer that never passes the
// low-speed limit still cannot hold a download for days: here a 4 MiB cap at 4 MiB/s
// gives it the idle limit and one second.
TEST_F(URLSessionRulesTest, ADownloadsWholeLimitFitsItsSize) {
    auto c = config();
    c.timeoutIntervalForRequest = 0.5;
    c.maxResponseBodyBytes = 4u << 20;
    c.minimumDownloadBytesPerSecond = 4 << 20;
    URLSession session(c);
    bool done = false;
    std::optional<NetError> failure;
    // 800 KB/s for 5 s: well above the low-speed limit, under the cap, and past 1.5 s.
    session
        .downloadTask(
            URLRequest(https->url("/paced/16384", "https")), root() / "paced.bin",
            [&](std::optional<fs::path>, std::optional<HTTPResponse>, std::optional<NetError> error) {
                done = true;
                failure = error;
            })
        ->resume();
    ASSERT_TRUE(runMainUntil([&] { return done; }));
    ASSERT_TRUE(failure) << "the download outlived the time its size allows";
    EXPECT_EQ(failure->code, NetError::Code::TimedOut);
    EXPECT_NE(failure->message.find("whole request"), std::string::npos) << failure->message;
    EXPECT_FALSE(fs::exists(root() / "paced.bin"));
}

// A request's own cap lowers the session's for that request alone, never raises it.
TEST_F(URLSessionRulesTest, ARequestsOwnCapStopsAnAnswerInMemory) {
    auto c = config();
    c.maxResponseBodyBytes = 4u << 20;
    URLSession session(c);
    struct Row {
        const char* path;
        std::size_t cap;
        bool refused;
    };
    const Row rows[] = {
        {"/endless", 1u << 20, true},
        {"/endless", 64u << 20, true}, // the session's cap still holds
        {"/hello", 4, true},
        {"/hello", 5, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " " + std::to_string(row.cap));
        URLRequest request(https->url(row.path, "https"));
        request.maxResponseBodyBytes = row.cap;
        auto outcome = fetch(session, request);
        ASSERT_EQ(bool(outcome.error), row.refused);
        if (row.refused)
            EXPECT_EQ(outcome.error->code, NetError::Code::ResponseTooLarge);
        else
            EXPECT_EQ(outcome.response->body, "hello");
    }
}

// A plain-http first URL on this machine keeps its redirects on this machine: a hop to
// plain http at another address is refused before it is asked (0.0.0.0 reaches this
// machine too, so a hop that went would be heard here).
TEST_F(URLSessionRulesTest, APlainLoopbackRequestIsNotRedirectedOffThisMachine) {
    plain.stop();
    LocalServer local;
    local.server().Get("/away", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect("http://0.0.0.0:" + std::to_string(local.port()) + "/plain");
    });
    local.server().Get("/near", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect(local.url("/plain", "http", "localhost"));
    });
    local.server().Get("/plain", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content("plain", "text/plain");
    });
    local.start();
    URLSession session(config());
    auto away = fetch(session, URLRequest(local.url("/away")));
    ASSERT_TRUE(away.error);
    EXPECT_EQ(away.error->code, NetError::Code::RedirectRefused);
    EXPECT_NE(away.error->message.find("0.0.0.0"), std::string::npos) << away.error->message;
    auto near = fetch(session, URLRequest(local.url("/near")));
    ASSERT_FALSE(near.error) << near.error->description();
    EXPECT_EQ(near.response->body, "plain");
    local.stop();
    auto requests = log();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ(r.host.rfind("0.0.0.0", 0), std::string::npos) << r.path;
}

TEST_F(URLSessionRulesTest, ATrickleEndsAtTheLowSpeedLimitAndAnAnswerInMemoryAtItsWholeLimit) {
    struct Row {
        const char* label;
        int pace;            // bytes per 20 ms from the server
        double wholeSeconds; // the memory answers' whole-request limit
        const char* reason;
    };
    const Row rows[] = {
        {"a trickle under the low-speed limit", 16, 60, "slower"},
        {"a steady answer past the whole limit", 16 << 10, 0.5, "whole request"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto c = config();
        c.timeoutIntervalForRequest = 5; // every byte resets the idle limit anyway
        c.lowSpeedLimitBytes = 4096;
        c.lowSpeedInterval = 0.3;
        c.timeoutIntervalForMemoryResource = row.wholeSeconds;
        c.maxResponseBodyBytes = 64u << 20;
        URLSession session(c);
        auto outcome = fetch(session, URLRequest(https->url("/paced/" + std::to_string(row.pace), "https")));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, NetError::Code::TimedOut);
        EXPECT_NE(outcome.error->message.find(row.reason), std::string::npos) << outcome.error->message;
    }
}

} // namespace
