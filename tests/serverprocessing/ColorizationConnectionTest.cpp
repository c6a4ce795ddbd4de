// How the colourisation requests reach the processing server: the client certificate is read
// and imported anew for every request that presents it, and the connection is tested a second
// time right before the health check.

#include "tests/serverprocessing/ServerFixture.h"

#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertController.h"
#include "serverprocessing/ColorizationRouter.h"

#include <atomic>
#include <mutex>

namespace tintora::testing {
namespace {

class ColorizationConnectionTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        platform::foundation::log::setSink([this](platform::foundation::log::Level, const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_log += line + "\n";
        });
    }
    void TearDown() override {
        platform::foundation::log::setSink({});
        platform::net::Reachability::setDefaultProbe(nullptr);
        ServerFixture::TearDown();
    }
    std::string log() {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

private:
    std::mutex m_mutex;
    std::string m_log;
};

TEST_F(ColorizationConnectionTest, TheCertificateIsImportedAnewForEveryRequestAndItsPasswordNeverLogged) {
    const auto& certs = test_support::TestCertificates::shared();
    auto client = std::make_shared<NetworkClient>();
    auto photo = gradientPhoto(64, 48);
    const char* challenge = "Got challenge, Extracting password protected certificate";

    ASSERT_EQ(colorize(ImageRequestModel::create(photo), client)->status, ResponseStatus::success);
    const std::size_t firstChallenges = count(log(), challenge);
    EXPECT_GE(firstChallenges, 2u) << "the health check and the upload each import it";

    // The same client, the password changed: the next request imports with the new one and fails.
    BuildSettings::shared().setValue(BuildSettings::kClientCertificatePassword, std::string("wrong"));
    auto refused = colorize(ImageRequestModel::create(photo), client);
    EXPECT_EQ(refused->completions, 1);
    EXPECT_NE(refused->status, ResponseStatus::success);
    EXPECT_EQ(refused->detail.cause, ResponseCause::ClientCertificateUnusable);

    // Put right, it works again without a new client: nothing of the failed import was kept.
    BuildSettings::shared().setValue(BuildSettings::kClientCertificatePassword, certs.clientPassword);
    EXPECT_EQ(colorize(ImageRequestModel::create(photo), client)->status, ResponseStatus::success);
    EXPECT_GT(count(log(), challenge), firstChallenges + 1);

    EXPECT_EQ(log().find(certs.clientPassword), std::string::npos);
}

TEST_F(ColorizationConnectionTest, AConnectionLostBeforeTheHealthCheckEndsInTheOfflineAlertWithoutARequest) {
    harness.launch();
    auto screen = platform::ui::ViewController::create();
    harness.window().setRootViewController(screen);
    harness.settle();

    // Online at the first test, offline at the second.
    auto probes = std::make_shared<std::atomic<int>>(0);
    platform::net::Reachability::setDefaultProbe([probes](const std::string&) { return ++*probes == 1; });

    auto router = std::make_shared<ColorizationRouter>();
    router->imageRequestModel = ImageRequestModel::create(gradientPhoto(64, 48));
    router->requestColorization(screen);
    harness.settle();

    EXPECT_EQ(*probes, 2);
    EXPECT_NE(log().find("Event: ModelManager:: Internet is not available"), std::string::npos);
    EXPECT_EQ(server.pings, 0);
    EXPECT_EQ(server.uploads, 0);
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert, router->tryAgainAlert);
}

} // namespace
} // namespace tintora::testing
