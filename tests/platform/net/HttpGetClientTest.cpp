#include "platform/net/HttpGetClient.h"

#include "NetTestSupport.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>

using namespace platform::net;
using namespace platform::foundation;

namespace {

struct GetAnswer {
    std::optional<HttpResponse> response;
    bool onMain = false;
};

// GETs from the main thread and settles the queues: the answer must have arrived by then,
// on the main queue.
HttpResponse getOnMain(const HttpGetFunction& get, const std::string& url) {
    auto answer = std::make_shared<GetAnswer>();
    get(url, [answer](HttpResponse response) {
        answer->onMain = RunLoop::main().isMainThread();
        answer->response = std::move(response);
    });
    EXPECT_FALSE(answer->response) << "answered before the call returned: " << url;
    dispatch::settle();
    EXPECT_TRUE(answer->response) << url;
    EXPECT_TRUE(answer->onMain) << url;
    return answer->response.value_or(HttpResponse{});
}

class HttpGetClientTest : public net_test::NetTest {};

TEST_F(HttpGetClientTest, AnswersStatusBodyAndErrorsOnTheCallingQueue) {
    test_support::LocalServer server;
    server.server().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"a\":1}", "application/json");
    });
    server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 410; });
    server.start();
    auto file = root() / "snapshot.json";
    std::ofstream(file) << "{\"b\":2}";
    test_support::LocalServer closed; // a port nobody listens on any more
    closed.start();
    closed.stop();
    auto get = HttpGetClient().function();

    auto ok = getOnMain(get, server.url("/config.json"));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "{\"a\":1}");

    auto gone = getOnMain(get, server.url("/gone"));
    EXPECT_EQ(gone.status, 410);
    EXPECT_TRUE(gone.error.empty());
    EXPECT_FALSE(gone.ok());

    auto local = getOnMain(get, "file://" + file.string());
    EXPECT_TRUE(local.ok());
    EXPECT_EQ(local.body, "{\"b\":2}");

    struct Refused {
        std::string url;
        std::string says;
    };
    for (const auto& c :
         {Refused{closed.url("/config.json"), ""}, Refused{"ftp://127.0.0.1/x", "ftp"},
          Refused{"not a url", "URL"}, Refused{"file://" + (root() / "missing").string(), ""}}) {
        auto refused = getOnMain(get, c.url);
        EXPECT_FALSE(refused.ok()) << c.url;
        EXPECT_FALSE(refused.error.empty()) << c.url;
        EXPECT_NE(refused.error.find(c.says), std::string::npos) << refused.error;
    }

    // From a serial queue's task the answer comes back on that serial queue.
    auto queue = dispatch::makeSerial("HttpGetClientTestQueue");
    std::atomic<int> onQueue{0};
    for (const auto& url : {server.url("/config.json"), "file://" + file.string()})
        queue->async([&, url] {
            get(url, [&](HttpResponse response) {
                if (response.ok() && queue->isCurrent()) ++onQueue;
            });
        });
    dispatch::settle();
    EXPECT_EQ(onQueue.load(), 2);
}

TEST_F(HttpGetClientTest, HttpsUsesTheConfiguredAuthority) {
    const auto& certs = test_support::TestCertificates::shared();
    ASSERT_TRUE(certs.ok);
    test_support::LocalServer server(
        std::make_unique<httplib::SSLServer>(certs.serverCert.c_str(), certs.serverKey.c_str()));
    server.server().Get("/x", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    server.start();
    URLSessionConfiguration config;
    config.trustedCertificateAuthorityFile = certs.caFile;
    EXPECT_EQ(getOnMain(HttpGetClient(config).function(), server.url("/x", "https")).body, "secure");
    auto refused = getOnMain(HttpGetClient().function(), server.url("/x", "https"));
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
}

// Requests in flight hold no pool thread. A few http requests are held at the server
// while many more file:// requests than the pool has threads are made, from the main
// thread and from pool tasks: every file:// answer arrives (on its calling queue) while the
// http ones still wait, and those arrive once the server lets them go. A GET that parked a
// pool thread until its answer came would starve the pool here.
TEST_F(HttpGetClientTest, MoreConcurrentRequestsThanPoolThreadsAllAnswer) {
    net_test::Gate gate;
    test_support::LocalServer server;
    server.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("n", "text/plain");
    });
    server.start();
    auto file = root() / "n.txt";
    std::ofstream(file) << "n";
    auto get = HttpGetClient::shared().function();

    struct Tally {
        std::atomic<int> answered{0}, wrong{0};
    };
    Tally httpTally, fileTally;
    // Counts an answer and whether it came on the asking queue with the body.
    auto counter = [](Tally* tally, bool fromMain) {
        return [tally, fromMain](HttpResponse response) {
            bool onQueue = fromMain ? RunLoop::main().isMainThread()
                                    : dispatch::QueueRef(dispatch::global()).isCurrent();
            if (!response.ok() || response.body != "n" || !onQueue) ++tally->wrong;
            ++tally->answered;
        };
    };
    auto requestFromBoth = [&](const std::string& url, Tally* tally) {
        dispatch::global().async([&get, counter, url, tally] { get(url, counter(tally, false)); });
        get(url, counter(tally, true));
    };

    // Few enough that the test server takes all their connections at once.
    const int held = 2;
    for (int i = 0; i < held; ++i)
        requestFromBoth(server.url("/held"), &httpTally);
    ASSERT_TRUE(net_test::runMainUntil([&] { return gate.waiting() == 2 * held; }));

    // The default pool has max(2, cores) threads.
    const int perSide = 3 * static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 1;
    for (int i = 0; i < perSide; ++i)
        requestFromBoth("file://" + file.string(), &fileTally);
    EXPECT_TRUE(net_test::runMainUntil([&] { return fileTally.answered.load() == 2 * perSide; }))
        << fileTally.answered.load() << " of " << 2 * perSide << " answered";
    EXPECT_EQ(fileTally.wrong.load(), 0);
    EXPECT_EQ(httpTally.answered.load(), 0);

    gate.open();
    EXPECT_TRUE(net_test::runMainUntil([&] { return httpTally.answered.load() == 2 * held; }));
    EXPECT_EQ(httpTally.wrong.load(), 0);
    dispatch::settle();
}

} // namespace
