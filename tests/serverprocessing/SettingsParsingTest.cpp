// The two realtime-database nodes the server features read, and the text-to-image request
// built from them.

#include "tests/support/AppHarness.h"

#include "platform/foundation/Json.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Database.h"
#include "serverprocessing/AIArtAPICaller.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/DataDownloader.h"
#include "serverprocessing/PostData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tintora::testing {
namespace {

using platform::foundation::Json;
using platform::foundation::Value;
using platform::services::BuildSettings;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. Text that does not
// parse is reported with its content, and the caller goes on with an empty Value.
Value settingsJson(const std::string& text) {
    auto v = Json::parse(std::string_view(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Value();
}

class SettingsParsingTest : public ::testing::Test {
protected:
    AppHarness harness;
    // The hosts go in before the reset, since the default URLs expected below carry the configured
    // processing host.
    void SetUp() override {
        BuildSettings::shared().setValue(BuildSettings::kProcessingServerHost,
                                         std::string("colorize.example:8443"));
        BuildSettings::shared().setValue(BuildSettings::kTextToImageHost, std::string("imagine.example"));
        ColorizationFirebase::shared().reset();
    }
    void TearDown() override { BuildSettings::shared().reload(); }
};

// Runs parse directly on one node per row, starting from a reset, so the defaults of 1024 and the
// two URLs on the configured host show through wherever a value was not taken.
TEST_F(SettingsParsingTest, ColorizationNodeOnlyPointsAtTheProcessingHost) {
    const std::string ping = "https://colorize.example:8443/ping";
    const std::string model = "https://colorize.example:8443/predictions/colorization";
    struct Case {
        const char* name;
        std::optional<std::string> node; // JSON; nullopt: no snapshot
        std::optional<std::string> error;
        std::string pingURL, modelURL;
        long maxRes;
        int downloaded;
    };
    // A missing child or one of the wrong kind rejects the whole node: the third row has a good
    // pingURL and a maxRes of 512, yet both stay at their defaults. A complete node is judged
    // value by value: the second row loses both URLs but keeps 2048, and the fifth keeps its URLs
    // while 100000 falls back to 1024. A node that arrived counts as downloaded even when its
    // values were refused.
    const std::vector<Case> cases = {
        {"a full node on the host", R"({"pingURL": "https://colorize.example:8443/v2/ping",
           "modelURL": "https://colorize.example:8443/v2/model", "maxRes": 512, "other": 1})",
         std::nullopt, "https://colorize.example:8443/v2/ping", "https://colorize.example:8443/v2/model", 512,
         1},
        {"plain http and another host are refused", R"({"pingURL": "http://colorize.example:8443/ping",
           "modelURL": "https://elsewhere.example/steal", "maxRes": 2048})",
         std::nullopt, ping, model, 2048, 1},
        {"a child missing keeps the defaults",
         R"({"pingURL": "https://colorize.example:8443/p", "maxRes": 512})", std::nullopt, ping, model, 1024,
         1},
        {"a child of the wrong kind", R"({"pingURL": "https://colorize.example:8443/p",
           "modelURL": "https://colorize.example:8443/m", "maxRes": "512"})",
         std::nullopt, ping, model, 1024, 1},
        {"a size out of range", R"({"pingURL": "https://colorize.example:8443/p",
           "modelURL": "https://colorize.example:8443/m", "maxRes": 100000})",
         std::nullopt, "https://colorize.example:8443/p", "https://colorize.example:8443/m", 1024, 1},
        {"no snapshot", std::nullopt, std::nullopt, ping, model, 1024, 0},
        {"a read error", std::nullopt, std::string("offline"), ping, model, 1024, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = ColorizationFirebase::shared();
        s.reset();
        // Set by hand so that the count checked below belongs to this row alone.
        s.downloaded = 0;
        // A named local, because parse takes a pointer. A row without a node passes null instead
        // of the address of this empty Value.
        Value value = c.node ? settingsJson(*c.node) : Value();
        s.parse(c.node ? &value : nullptr, c.error);
        EXPECT_EQ(s.pingURL, c.pingURL);
        EXPECT_EQ(s.modelURL, c.modelURL);
        EXPECT_EQ(s.maxRes, c.maxRes);
        EXPECT_EQ(s.downloaded, c.downloaded);
    }
}

// Follows one run of the app: a failed read leaves downloaded at 0, which lets a later request
// read again, and a read that was applied ends the retries.
TEST_F(SettingsParsingTest, FailedReadIsTriedAgainAndOneReadPerRunOtherwise) {
    auto& s = ColorizationFirebase::shared();
    harness.database().setFailing(true);
    s.getData();
    harness.settle();
    EXPECT_EQ(s.downloaded, 0);
    EXPECT_EQ(s.pingURL, "https://colorize.example:8443/ping") << "the defaults stay usable";
    s.getData(); // a second start-up call reads nothing
    harness.settle();
    // Taken after both getData calls, so the additions checked below come from retryIfNotApplied
    // alone.
    const auto readsAfterFailure = harness.database().readPaths().size();

    // The database has to work and hold the node before the retry, as that call starts the read.
    harness.database().setFailing(false);
    harness.database().setNode("Colorization", settingsJson(R"({"pingURL": "https://colorize.example:8443/a",
        "modelURL": "https://colorize.example:8443/b", "maxRes": 640})"));
    s.retryIfNotApplied(); // what the next request does
    harness.settle();
    EXPECT_EQ(harness.database().readPaths().size(), readsAfterFailure + 1);
    EXPECT_EQ(s.downloaded, 1);
    EXPECT_EQ(s.maxRes, 640);
    s.retryIfNotApplied();
    harness.settle();
    // Still one more than the baseline: the second retry found the node applied and read nothing.
    EXPECT_EQ(harness.database().readPaths().size(), readsAfterFailure + 1);
}

// The rows share one downloader with no reset between them, so their order matters. The second row
// expects the endpoint and key left by the first, and the third finds k1 still there after its own
// node clears only the endpoint.
TEST_F(SettingsParsingTest, AiArtNodeReplacesListsKeepsAbsentTextsAndClearsWrongKinds) {
    auto& d = DataDownloader::shared();
    struct Case {
        const char* name;
        std::string node;
        std::optional<std::string> baseURL, api;
        std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> sizes;
        std::vector<std::optional<std::string>> styles;
    };
    // Children that are not objects are skipped, while objects with a missing or wrongly typed
    // field are kept with that field empty. In the first row "b" and "3" drop out, which leaves
    // two sizes, the second without a height, and two styles, the second without a name.
    const std::vector<Case> cases = {
        {"a full node",
         R"({"BaseURL": "https://imagine.example/x", "apiKey": "k1",
            "imageSize": {"a": {"width": "768", "height": "512"}, "b": "text", "c": {"width": "512"}},
            "promptStyle": {"1": {"typeName": "anime"}, "2": {"typeName": 5}, "3": 7}})",
         "https://imagine.example/x",
         "k1",
         {{"768", "512"}, {"512", std::nullopt}},
         {"anime", std::nullopt}},
        {"texts absent keep their values, lists empty",
         R"({"other": true})",
         "https://imagine.example/x",
         "k1",
         {},
         {}},
        {"a number clears the endpoint",
         R"({"BaseURL": 12, "promptStyle": {"x": {"typeName": "Default"}}})",
         std::nullopt,
         "k1",
         {},
         {"Default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value v = settingsJson(c.node);
        std::vector<PromptSyleModelPtr> answered;
        // Tells an answer with an empty list apart from no answer at all. It is checked without
        // settling, so parse has to call back before it returns.
        bool called = false;
        d.parse(&v, [&](const std::vector<PromptSyleModelPtr>& styles) {
            called = true;
            answered = styles;
        });
        EXPECT_TRUE(called);
        EXPECT_EQ(d.baseURL, c.baseURL);
        EXPECT_EQ(d.api, c.api);
        // Stops the test on a mismatch, because the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(d.imageSizeModels.size(), c.sizes.size());
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(d.imageSizeModels[i]->width, c.sizes[i].first);
            EXPECT_EQ(d.imageSizeModels[i]->height, c.sizes[i].second);
        }
        ASSERT_EQ(d.promptSyleModels.size(), c.styles.size());
        for (std::size_t i = 0; i < c.styles.size(); ++i)
            EXPECT_EQ(d.promptSyleModels[i]->prompt, c.styles[i]);
        EXPECT_EQ(answered.size(), c.styles.size());
    }
}

// Covers both ways of asking for the node: waits registered before it is delivered, and a fetch
// made once the styles are there.
TEST_F(SettingsParsingTest, OneObservationAndAWaitingRequestGoesOutOnce) {
    auto& d = DataDownloader::shared();
    int waits = 0;
    d.waitForDelivery([&] { ++waits; });
    d.waitForDelivery([&] { ++waits; });
    harness.settle();
    // One for each of the two registered waits. The same number after the next change proves that
    // neither ran again.
    EXPECT_EQ(waits, 2);
    // Later changes of the node refresh the lists but run no earlier wait again.
    harness.database().setNode("AiArt", settingsJson(R"({"promptStyle": {"a": {"typeName": "anime"}}})"));
    platform::services::Database::database()->setValue(
        "AiArt", settingsJson(R"({"promptStyle": {"a": {"typeName": "anime"}}})"), {});
    harness.settle();
    EXPECT_EQ(waits, 2);
    ASSERT_EQ(d.promptSyleModels.size(), 1u);
    // Holds the number of styles handed over, not the number of calls. No settle follows the
    // fetch, so an answer that came later would leave it at 0.
    int immediate = 0;
    d.fetchModel([&](const std::vector<PromptSyleModelPtr>& styles) { immediate = int(styles.size()); });
    EXPECT_EQ(immediate, 1) << "answered before returning";
}

TEST_F(SettingsParsingTest, TextToImageBodyHeadersAndEndpoint) {
    // The last argument becomes the Authorization header exactly as given, so the caller supplies
    // the "Bearer " prefix.
    auto request = AIArtAPICaller::makeRequest("abc", 768, 512, std::string("anime"), "Bearer k");
    auto body = nlohmann::json::parse(request.httpBody);
    // Both sides are parsed, so the order of keys in the body does not matter. The headers below
    // are compared as a list, where order does count.
    EXPECT_EQ(body, nlohmann::json::parse(R"({"cfg_scale": 7, "height": 512, "width": 768, "samples": 1,
        "text_prompts": [{"text": "abc", "weight": 0.5}], "style_preset": "anime", "steps": 50})"));
    EXPECT_EQ(request.httpMethod, "POST");
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer k"}};
    EXPECT_EQ(request.headers, headers);

    auto plain =
        nlohmann::json::parse(AIArtAPICaller::makeRequest("abc", 512, 512, std::nullopt, "k").httpBody);
    EXPECT_FALSE(plain.contains("style_preset"));
    // The six keys left are cfg_scale, height, width, samples, text_prompts and steps. Without a
    // style the key is left out altogether, not sent as null.
    EXPECT_EQ(plain.size(), 6u);

    // The node's endpoint only when https on the configured host; the settings' key wins.
    auto& d = DataDownloader::shared();
    struct Case {
        std::optional<std::string> node;
        std::string expected;
    };
    const std::string configured =
        "https://imagine.example/v1/generation/stable-diffusion-512-v2-1/text-to-image";
    // Another path on the configured host is accepted as it stands. Plain http, a different host,
    // text that is no URL and a missing value all give the configured endpoint.
    for (const Case& c :
         std::vector<Case>{{std::nullopt, configured},
                           {"https://imagine.example/other/path", "https://imagine.example/other/path"},
                           {"http://imagine.example/other/path", configured},
                           {"https://thief.example/collect", configured},
                           {"not a url", configured}}) {
        // Assigned directly, without going through parse, which shows that endpoint() does the
        // check itself each time it is asked.
        d.baseURL = c.node;
        EXPECT_EQ(AIArtAPICaller::endpoint(), c.expected) << c.node.value_or("(none)");
    }
    // The node's key stays in place while the settings' key is written next, so the changed answer
    // comes from the settings alone.
    d.api = "node-key";
    EXPECT_EQ(AIArtAPICaller::apiKey(), "node-key");
    BuildSettings::shared().setValue(BuildSettings::kTextToImageAPIKey, std::string("settings-key"));
    EXPECT_EQ(AIArtAPICaller::apiKey(), "settings-key");
    BuildSettings::shared().setValue(BuildSettings::kTextToImageAPIKey, std::string());
    d.api.reset();
    EXPECT_EQ(AIArtAPICaller::apiKey(), std::nullopt);
}

} // namespace
} // namespace tintora::testing
