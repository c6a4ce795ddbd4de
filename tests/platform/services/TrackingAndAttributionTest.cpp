/*
 * Checks two services that answer through callbacks: the tracking permission request and the
 * search ads attribution request. Both keep process-wide state, such as the answer to give and how
 * often they were asked, so the fixture resets them before each test. The callbacks fill locals by
 * reference, and each test settles the queues before reading them.
 */
#include "ServicesTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/SearchAdsClient.h"
#include "platform/services/TrackingManager.h"

#include <atomic>

using namespace platform::foundation;
using namespace platform::services;

namespace {

class TrackingTest : public services_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        TrackingManager::reset();
        SearchAdsClient::sharedClient().reset();
    }
};

TEST_F(TrackingTest, TheAnswerComesOnABackgroundThreadAndTheCallerHopsToMain) {
    TrackingManager::setPromptAnswer(TrackingAuthorizationStatus::Authorized);
    // Starts as true so that false proves the callback ran, and ran off the main thread. It is
    // atomic because that other thread writes it.
    std::atomic<bool> answeredOnMain{true};
    std::vector<TrackingAuthorizationStatus> delivered;
    bool followUpOnMain = false;
    TrackingManager::requestTrackingAuthorization([&](TrackingAuthorizationStatus status) {
        answeredOnMain = RunLoop::main().isMainThread();
        // The status is captured by value because the callback's parameter is gone by the time
        // this block runs. The vector and the flag need no lock, as they are touched on the main
        // thread alone.
        dispatch::main().async([&, status] {
            followUpOnMain = RunLoop::main().isMainThread();
            delivered.push_back(status);
        });
    });
    settle();
    EXPECT_FALSE(answeredOnMain.load());
    EXPECT_TRUE(followUpOnMain);
    EXPECT_EQ(delivered, (std::vector<TrackingAuthorizationStatus>{TrackingAuthorizationStatus::Authorized}));
    EXPECT_EQ(TrackingManager::trackingAuthorizationStatus(), TrackingAuthorizationStatus::Authorized);
}

TEST_F(TrackingTest, OnlyTheFirstRequestAsksAndTheDefaultAnswerIsDenied) {
    std::atomic<int> answers{0};
    std::atomic<int> last{-1};
    // All three requests are made before anything settles, so later ones must share the first
    // prompt even while its answer is pending.
    for (int i = 0; i < 3; ++i)
        TrackingManager::requestTrackingAuthorization([&](TrackingAuthorizationStatus s) {
            ++answers;
            last = static_cast<int>(s);
        });
    settle();
    EXPECT_EQ(answers.load(), 3);
    EXPECT_EQ(last.load(), static_cast<int>(TrackingAuthorizationStatus::Denied));
    EXPECT_EQ(TrackingManager::promptCount(), 1);

    // Once a status is set, a request reports it without prompting, so the prompt count stays at
    // 1.
    TrackingManager::setStatus(TrackingAuthorizationStatus::Restricted);
    TrackingManager::requestTrackingAuthorization(
        [&](TrackingAuthorizationStatus s) { last = static_cast<int>(s); });
    settle();
    EXPECT_EQ(last.load(), static_cast<int>(TrackingAuthorizationStatus::Restricted));
    EXPECT_EQ(TrackingManager::promptCount(), 1);
}

TEST_F(TrackingTest, AttributionIsUnavailableByDefaultAndAnswersWithAConfiguredDictionary) {
    auto& client = SearchAdsClient::sharedClient();
    EXPECT_TRUE(client.respondsToRequest());
    std::optional<ServiceError> error;
    Dictionary details;
    client.requestAttributionDetails([&](Dictionary d, std::optional<ServiceError> e) {
        details = std::move(d);
        error = e;
    });
    settle();
    ASSERT_TRUE(error);
    // Without a configured answer the client reports an error and passes an empty dictionary, so
    // callers should look at the error first.
    EXPECT_EQ(error->code, SearchAdsClient::kErrorUnavailable);
    EXPECT_TRUE(details.empty());

    Dictionary answer{
        {"Version3.1", Value(Dictionary{{"iad-attribution", "true"}, {"iad-campaign-id", "1234"}})}};
    client.setAnswer(answer);
    client.requestAttributionDetails([&](Dictionary d, std::optional<ServiceError> e) {
        details = std::move(d);
        error = e;
    });
    settle();
    // The second callback overwrites the error from the first, so an empty optional here belongs
    // to the configured answer.
    EXPECT_FALSE(error);
    EXPECT_EQ(details, answer);
    // Failed and successful requests both count.
    EXPECT_EQ(client.requestCount(), 2);
    client.setRespondsToRequest(false);
    EXPECT_FALSE(client.respondsToRequest());
}

} // namespace
