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
    net_test::LocalServer server;
    server.server().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"a\":1}", "application/json");
    });
    server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 410; });
    server.start();
    auto file = root() / "snapshot.json";
    std::ofstream(file) << "{\"b\":2}";
    net_test::LocalServer closed; // a port nobody listens on any more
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
    const auto& certs = net_test::TestCertificates::shared();
    ASSERT_TRUE(certs.ok);
    net_test::LocalServer server(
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

// Many more requests than the pool has threads, made both from the main thread and from
// pool tasks, over file:// (answered from the pool) and http (answered from the session's
// thread): every one is answered, on its own calling queue. A GET that parked a pool thread
// until its answer came would starve the pool here.
TEST_F(HttpGetClientTest, MoreConcurrentRequestsThanPoolThreadsAllAnswer) {
    net_test::LocalServer server;
    // One request per connection: the test server has a few threads, and a kept-alive
    // connection would hold one of them while the others wait.
    server.server().set_keep_alive_max_count(1);
    server.server().Get(
        "/n", [](const httplib::Request&, httplib::Response& res) { res.set_content("n", "text/plain"); });
    server.start();
    auto file = root() / "n.txt";
    std::ofstream(file) << "n";
    const std::vector<std::string> urls{"file://" + file.string(), server.url("/n")};
    // The default pool has max(2, cores) threads.
    const int perKind = 3 * static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 1;
    auto get = HttpGetClient::shared().function();

    std::atomic<int> fromPool{0}, fromPoolOffQueue{0};
    int fromMain = 0, fromMainOffQueue = 0;
    for (int i = 0; i < perKind; ++i)
        for (const auto& url : urls) {
            dispatch::global().async([&, url] {
                get(url, [&](HttpResponse response) {
                    bool onPool = dispatch::QueueRef(dispatch::global()).isCurrent();
                    if (!response.ok() || response.body != "n" || !onPool) ++fromPoolOffQueue;
                    ++fromPool;
                });
            });
            get(url, [&](HttpResponse response) {
                if (!response.ok() || response.body != "n" || !RunLoop::main().isMainThread())
                    ++fromMainOffQueue;
                ++fromMain;
            });
        }
    const int total = perKind * static_cast<int>(urls.size());
    ASSERT_TRUE(net_test::runMainUntil([&] { return fromPool.load() == total && fromMain == total; }))
        << fromPool.load() << " and " << fromMain << " of " << total << " answered";
    EXPECT_EQ(fromPoolOffQueue.load(), 0);
    EXPECT_EQ(fromMainOffQueue, 0);
}

} // namespace
