#include "platform/net/HttpGet.h"

#include "NetTestSupport.h"

#include <atomic>
#include <fstream>
#include <future>

using namespace platform::net;
using namespace platform::foundation;
using platform::services::HttpResponse;

namespace {

HttpResponse getAndWait(const platform::services::HttpGetFunction& get, const std::string& url,
                        bool* onMain) {
    std::promise<std::pair<HttpResponse, bool>> promise;
    auto future = promise.get_future();
    get(url, [&promise](HttpResponse response) {
        promise.set_value({std::move(response), RunLoop::main().isMainThread()});
    });
    // Answers come on a background thread, so the main thread may block here.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [response, main] = future.get();
    if (onMain) *onMain = main;
    return response;
}

class HttpGetTest : public net_test::NetTest {};

TEST_F(HttpGetTest, AnswersLikeTheServicesClientOffTheMainThread) {
    net_test::LocalServer server;
    server.server().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"a\":1}", "application/json");
    });
    server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 410; });
    server.start();
    auto get = HttpGet();

    bool onMain = true;
    auto ok = getAndWait(get, server.url("/config.json"), &onMain);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "{\"a\":1}");

    auto gone = getAndWait(get, server.url("/gone"), nullptr);
    EXPECT_EQ(gone.status, 410);
    EXPECT_TRUE(gone.error.empty());
    EXPECT_FALSE(gone.ok());

    auto file = root() / "snapshot.json";
    std::ofstream(file) << "{\"b\":2}";
    auto local = getAndWait(get, "file://" + file.string(), nullptr);
    EXPECT_TRUE(local.ok());
    EXPECT_EQ(local.body, "{\"b\":2}");

    net_test::LocalServer closed; // a port nobody listens on any more
    closed.start();
    closed.stop();
    auto down = getAndWait(get, closed.url("/config.json"), nullptr);
    EXPECT_EQ(down.status, 0);
    EXPECT_FALSE(down.error.empty());
}

TEST_F(HttpGetTest, HttpsUsesTheConfiguredAuthority) {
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
    EXPECT_EQ(getAndWait(HttpGet(config), server.url("/x", "https"), nullptr).body, "secure");
    auto refused = getAndWait(HttpGet(), server.url("/x", "https"), nullptr);
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
}

} // namespace
