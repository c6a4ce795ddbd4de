/*
 * Checks how a RemoteConfig client layers its values and when a fetch may change them. A value
 * comes from the activated remote set, else from the packaged defaults, else it is a static zero
 * value. Fetching and activating are separate steps: the fetch reports its outcome later through a
 * completion, and new values show only once activate has run. Tests install fetchers that answer,
 * fail or stay silent and move the run loop's time forward; the last one fetches over HTTP from a
 * local server.
 */
#include "platform/services/RemoteConfig.h"
#include "ServicesTestSupport.h"
#include "platform/foundation/Sandbox.h"

#include "LocalHttpServer.h"

using namespace platform::foundation;
using namespace platform::services;

namespace {

class RemoteConfigTest : public services_test::ServicesTest {
protected:
    struct Answer {
        int calls = 0;
        RemoteConfigFetchStatus status = RemoteConfigFetchStatus::NoFetchYet;
        std::optional<ServiceError> error;
    };
    // The returned completion writes through a reference, so the Answer must outlive the fetch.
    // Reusing one Answer adds to calls but overwrites status and error, so an old error does not
    // linger after a success.
    static RemoteConfig::FetchCompletion recorder(Answer& answer) {
        return [&answer](RemoteConfigFetchStatus status, std::optional<ServiceError> error) {
            ++answer.calls;
            answer.status = status;
            answer.error = error;
        };
    }
    // Each client made in a test uses the same file, which lets a second client stand for a later
    // launch. The zero minimum interval leaves the expiration passed to each fetch in charge.
    std::shared_ptr<RemoteConfig> makeClient() {
        auto client = RemoteConfig::create(root() / "rc.json");
        EXPECT_TRUE(client->setDefaultsFromPlistFileName("RemoteConfigDefaults"));
        auto settings = client->configSettings();
        settings.minimumFetchInterval = 0;
        client->setConfigSettings(settings);
        return client;
    }
};

TEST_F(RemoteConfigTest, PackagedDefaultsHoldEveryAdSwitch) {
    auto client = makeClient();
    for (const char* key : {"admob_banner_ad_editing_screen_active", "admob_banner_ad_collage_screen_active",
                            "admob_fullscreen_edit_to_menu", "admob_fullscreen_share_to_menu",
                            "admob_fullscreen_project_started", "ad_native_home_promotion",
                            "ad_native_home_allprojects", "admob_full_screen_crop_done"}) {
        auto value = client->configValue(key);
        EXPECT_EQ(value.source(), RemoteConfigSource::Default) << key;
        EXPECT_TRUE(value.rawValue().isInteger()) << key;
    }
    EXPECT_EQ(client->configValue("admob_fullscreen_edit_to_menu").integerValue(), 1);
    // With the eight keys above each found in the defaults, a total of eight shows there are no
    // others.
    EXPECT_EQ(client->allKeys().size(), 8u);
    auto missing = client->configValue("no_such_key");
    EXPECT_EQ(missing.source(), RemoteConfigSource::Static);
    EXPECT_FALSE(missing.boolValue());
    EXPECT_EQ(missing.stringValue(), "");
    EXPECT_EQ(missing.numberValue(), 0);
}

TEST_F(RemoteConfigTest, TypedReadersConvertLikeTheService) {
    struct Case {
        Value raw;
        bool b;
        double n;
        std::string s;
    };
    // Text is read by its own rules: "12" is the number 12 yet false as a boolean, while "YES" is
    // true yet 0 as a number. The 0.5 case shows that a number is not cut to an integer before it
    // is tested for truth.
    for (const auto& c : std::vector<Case>{{Value(1), true, 1, "1"},
                                           {Value(2), true, 2, "2"},
                                           {Value(0.5), true, 0.5, "0.5"},
                                           {Value("YES"), true, 0, "YES"},
                                           {Value("false"), false, 0, "false"},
                                           {Value("12"), false, 12, "12"},
                                           {Value(true), true, 1, "true"}}) {
        RemoteConfigValue v(c.raw, RemoteConfigSource::Remote);
        EXPECT_EQ(v.boolValue(), c.b) << describe(c.raw);
        EXPECT_DOUBLE_EQ(v.numberValue(), c.n) << describe(c.raw);
        EXPECT_EQ(v.stringValue(), c.s) << describe(c.raw);
    }
    RemoteConfigValue json(Value("{\"a\": [1, 2]}"), RemoteConfigSource::Remote);
    ASSERT_TRUE(json.jsonValue());
    EXPECT_EQ((*json.jsonValue())["a"].size(), 2u);
}

TEST_F(RemoteConfigTest, WithoutAServiceTheFetchSucceedsOnTheNextTurnAndKeepsTheDefaults) {
    auto client = makeClient();
    Answer answer;
    // No fetcher or URL is set, which counts as a success that brings no values; activating
    // afterwards therefore leaves the source at Default.
    client->fetchWithExpiration(0, recorder(answer));
    EXPECT_EQ(answer.calls, 0) << "never inside the call";
    settle();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Success);
    bool activated = false;
    client->activate([&](bool, std::optional<ServiceError> error) {
        activated = true;
        EXPECT_FALSE(error);
    });
    settle();
    EXPECT_TRUE(activated);
    EXPECT_EQ(client->configValue("admob_fullscreen_edit_to_menu").source(), RemoteConfigSource::Default);
}

TEST_F(RemoteConfigTest, FetchedValuesApplyOnlyAfterActivateAndSurviveARestart) {
    auto client = makeClient();
    client->setFetcher(
        RemoteConfig::answering({{"admob_fullscreen_edit_to_menu", Value(2)}, {"new_key", "x"}}, 3));
    Answer answer;
    client->fetchWithExpiration(0, recorder(answer));
    advance(2.9);
    EXPECT_EQ(answer.calls, 0);
    advance(0.2);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Success);
    EXPECT_EQ(client->configValue("admob_fullscreen_edit_to_menu").integerValue(), 1) << "not active yet";

    bool changed = false;
    client->activate([&](bool c, std::optional<ServiceError>) { changed = c; });
    settle();
    EXPECT_TRUE(changed);
    auto value = client->configValue("admob_fullscreen_edit_to_menu");
    EXPECT_EQ(value.source(), RemoteConfigSource::Remote);
    EXPECT_EQ(value.integerValue(), 2);
    // Eight defaults plus new_key; the overridden switch is in both sets and counts once.
    EXPECT_EQ(client->allKeys().size(), 9u);

    // A later launch starts from the activated values.
    auto next = makeClient();
    EXPECT_EQ(next->configValue("admob_fullscreen_edit_to_menu").integerValue(), 2);
    // This client neither fetched nor activated, and new_key has no default, so its value can only
    // come from what the first client stored.
    EXPECT_EQ(next->configValue("new_key").stringValue(), "x");
}

TEST_F(RemoteConfigTest, AFailedFetchKeepsThePreviousValues) {
    auto client = makeClient();
    client->setFetcher(RemoteConfig::failing("service unavailable"));
    Answer answer;
    client->fetchWithExpiration(0, recorder(answer));
    settle();
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Failure);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, RemoteConfig::kErrorFetchFailed);
    client->activate();
    settle();
    EXPECT_EQ(client->configValue("admob_fullscreen_edit_to_menu").source(), RemoteConfigSource::Default);
    EXPECT_EQ(client->lastFetchStatus(), RemoteConfigFetchStatus::Failure);
}

TEST_F(RemoteConfigTest, AFetchThatNeverAnswersFailsOnlyAtTheTimeout) {
    auto client = makeClient();
    client->setFetcher(RemoteConfig::neverAnswering());
    Answer answer;
    client->fetchWithExpiration(0, recorder(answer));
    advance(12);
    EXPECT_EQ(answer.calls, 0) << "the app's 12-second fallback must win";
    // Adding the whole timeout to the 12 seconds already passed reaches it whatever its length,
    // while the check above requires it to be longer than 12.
    advance(client->configSettings().fetchTimeout);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Failure);
    EXPECT_EQ(answer.error->code, RemoteConfig::kErrorTimedOut);
}

// A fetch waiting for its timeout is owned by the run loop alone: a loop that drops its
// pending work (as at shutdown) frees the fetch and what its completion holds.
TEST_F(RemoteConfigTest, AWaitingFetchGoesWithTheRunLoopsWork) {
    auto client = makeClient();
    client->setFetcher(RemoteConfig::neverAnswering());
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> heldByCompletion = held;
    client->fetchWithExpiration(0, [held](RemoteConfigFetchStatus, std::optional<ServiceError>) {});
    // Leaves the completion's captured copy as the only owner, so the weak pointer tells whether
    // the completion still exists. The client is still alive when it expires, so the client must
    // not keep the completion either.
    held.reset();
    EXPECT_FALSE(heldByCompletion.expired()) << "the fetch waits for its timeout";
    RunLoop::main().reset();
    EXPECT_TRUE(heldByCompletion.expired());
}

TEST_F(RemoteConfigTest, AnAnswerAfterTheTimeoutIsIgnoredAndTheCompletionRunsOnce) {
    auto client = makeClient();
    auto settings = client->configSettings();
    settings.fetchTimeout = 5;
    client->setConfigSettings(settings);
    client->setFetcher(RemoteConfig::answering({{"k", "late"}}, 8));
    Answer answer;
    client->fetchWithExpiration(0, recorder(answer));
    // Passes both the timeout at 5 seconds and the late answer at 8, so a second completion call
    // would show here. Activating then checks that the late values were not kept.
    advance(10);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Failure);
    client->activate();
    settle();
    EXPECT_EQ(client->configValue("k").source(), RemoteConfigSource::Static);
}

TEST_F(RemoteConfigTest, AFreshFetchIsReusedWithinTheExpiration) {
    auto client = makeClient();
    int served = 0;
    client->setFetcher([&served](std::function<void(RemoteConfigFetchResult)> done) {
        // Counts real requests, while answer.calls counts completions. The second fetch falls
        // within 60 seconds and completes without a request; an expiration of 0 forces a new one.
        ++served;
        done({true, {}, {}});
    });
    Answer answer;
    client->fetchWithExpiration(60, recorder(answer));
    settle();
    client->fetchWithExpiration(60, recorder(answer));
    settle();
    EXPECT_EQ(served, 1);
    EXPECT_EQ(answer.calls, 2);
    client->fetchWithExpiration(0, recorder(answer));
    settle();
    EXPECT_EQ(served, 2);
}

TEST_F(RemoteConfigTest, FetchesAJsonDocumentFromAUrl) {
    // Declared before the client, so it is destroyed after it; its destructor stops the server and
    // joins the thread. The real port is known only after start(), so base() must be called later
    // than that.
    services_test::LocalHttpServer local;
    auto& server = local.server();
    server.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"admob_banner_ad_editing_screen_active": 0})", "application/json");
    });
    server.Get("/broken.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[1, 2", "application/json");
    });
    local.start();

    auto client = makeClient();
    client->setFetchURL(local.base() + "/config.json");
    Answer answer;
    client->fetchWithExpiration(0, recorder(answer));
    settle();
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Success);
    client->activate();
    settle();
    EXPECT_EQ(client->configValue("admob_banner_ad_editing_screen_active").integerValue(), 0);

    client->setFetchURL(local.base() + "/broken.json");
    // The broken document arrives as a normal response, so this failure comes from parsing. The
    // zero expiration matters: the earlier successful fetch could otherwise be reused.
    client->fetchWithExpiration(0, recorder(answer));
    settle();
    EXPECT_EQ(answer.status, RemoteConfigFetchStatus::Failure);
}

} // namespace
