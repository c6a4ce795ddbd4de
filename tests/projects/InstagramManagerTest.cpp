/*
 * Runs the photo feed manager against a loopback HTTP server that plays both of its sources, a
 * database mirror read by key range and a media API paged by identifier. A test sets the server's
 * content, a fixture helper starts a fetch and turns the main run loop until the callback has
 * filled a Page, and the test then checks that page, the manager's position and the requests the
 * server recorded. The manager is shared and both sources use the same position, so tests set
 * pagination to null to begin again from the first page. Server state is guarded by a mutex
 * because requests are answered on other threads.
 */
#include "projects/services/InstagramManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/Database.h"
#include "platform/services/RestDatabaseBackend.h"
#include "tests/support/LocalServer.h"
#include "tests/support/platform/RealTimeBound.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

using platform::foundation::Error;
using platform::foundation::Json;
using platform::foundation::Value;
using tintora::InstagramManager;
using tintora::InstaResponse;
namespace services = platform::services;

// What one callback delivered. The called flag is kept apart because an answer with neither
// response nor error is a valid one, given for instance at the end of a feed. ids() is empty both
// for no response and for a response without items, so tests that care check response too.
struct Page {
    bool called = false;
    std::shared_ptr<InstaResponse> response;
    std::optional<Error> error;
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        if (response)
            for (const auto& item : response->data)
                out.push_back(item->insID);
        return out;
    }
};

// Item 3 has the id m3 and the thumbnail t3.jpg, while the rest is the same for every item. The
// single letter before the number matters: the API handler drops one character from max_id to get
// back to the index.
Value mediaItem(int i) {
    return Json::parse(
               R"({"id": "m)" + std::to_string(i) +
               R"(", "images": {"thumbnail": {"width": 150, "height": 150, "url": "https://cdn.test/t)" +
               std::to_string(i) +
               R"(.jpg"}, "low_resolution": {"width": 320, "height": 320, "url": "https://cdn.test/l.jpg"},
                       "standard_resolution": {"width": 640, "height": 640, "url": "https://cdn.test/s.jpg"}},
                       "caption": {"id": "c", "text": "hello", "from": {"full_name": "A Person"},
                       "likes": {"count": 7}}})")
        .value();
}

// The feed's two homes on one loopback server: the database mirror under /db (answering
// key ranges as a REST database does) and the media API under /api.
class FeedServer {
public:
    // Held by both handlers for a whole request and by fillMirror. It is not recursive, so a test
    // must release it before calling fillMirror or waiting for a page.
    std::mutex mutex;
    // Ordered as text, which puts "10" before "3". Ranges therefore have to be compared as
    // numbers.
    std::map<std::string, Value> mirror;   // key -> entry
    std::optional<std::string> mirrorBody; // answers every mirror read with this body
    // With pages of ten this gives 10, 10 and 5 items.
    int apiItems = 25;
    std::optional<std::string> apiBody; // answers every API request with this body
    int apiStatus = 200;
    // Parameters after decoding, with the user id from the path added as "user". apiTargets keeps
    // the same requests as they were sent, still percent-encoded.
    std::vector<std::map<std::string, std::string>> apiQueries;
    std::vector<std::string> apiTargets;
    int mirrorReads = 0;

    FeedServer() {
        auto& s = m_server.server();
        // One request per connection, so no server thread stays behind waiting on a connection
        // that was kept open.
        s.set_keep_alive_max_count(1);
        s.Get(R"(/db/Instagram/data\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Counted before the body is chosen, so reads answered with mirrorBody count as well.
            ++mirrorReads;
            if (mirrorBody) {
                res.set_content(*mirrorBody, "application/json");
                return;
            }
            // The bounds are parsed as JSON first, so a quoted key such as "10" loses its quotes
            // before stoll reads the number.
            auto bound = [&](const char* name) {
                return std::stoll(Json::parse(req.get_param_value(name))->toString());
            };
            const long long first = bound("startAt"), last = bound("endAt");
            platform::foundation::Dictionary out;
            // Both ends are included: 10 to 19 gives ten entries. Compared as text, "100" would
            // fall inside that range too.
            for (const auto& [key, entry] : mirror)
                if (std::stoll(key) >= first && std::stoll(key) <= last) out[key] = entry;
            // An empty range is answered with null and not with {}, so the client has to cope with
            // a body that holds no container.
            res.set_content(out.empty() ? "null" : Json::serialize(Value(out)), "application/json");
        });
        s.Get(R"(/api/v1/users/([^/]+)/media/recent)", [this](const httplib::Request& req,
                                                              httplib::Response& res) {
            std::lock_guard lock(mutex);
            std::map<std::string, std::string> q;
            for (const auto& [k, v] : req.params)
                q[k] = v;
            q["user"] = req.matches[1].str();
            apiQueries.push_back(q);
            apiTargets.push_back(req.target);
            // Set before the body is chosen, so a failing status can go out with a well-formed
            // page.
            res.status = apiStatus;
            if (apiBody) {
                res.set_content(*apiBody, "application/json");
                return;
            }
            // max_id=m10 starts at item 10, and a request without max_id starts at 0. The count is
            // required, since stoi throws on an empty string.
            const int start = q.count("max_id") ? std::stoi(q["max_id"].substr(1)) : 0;
            const int count = std::stoi(q["count"]);
            platform::foundation::Array data;
            for (int i = start; i < std::min(start + count, apiItems); ++i)
                data.push_back(mediaItem(i));
            // Stays an empty object on the last page. With 25 items, start 10 and count 10 give
            // m20 as the next identifier, while start 20 reaches 30 and gives none.
            platform::foundation::Dictionary pagination;
            if (start + count < apiItems)
                pagination["next_max_id"] = Value("m" + std::to_string(start + count));
            res.set_content(Json::serialize(Value(platform::foundation::Dictionary{
                                {"data", Value(data)},
                                {"pagination", Value(pagination)},
                                {"meta", Value(platform::foundation::Dictionary{{"code", Value(200)}})}})),
                            "application/json");
        });
        // Started once both handlers are registered, so no request can arrive before its route
        // exists.
        m_server.start();
    }
    void fillMirror(int n) {
        std::lock_guard lock(mutex);
        mirror.clear();
        for (int i = 0; i < n; ++i)
            mirror[std::to_string(i)] = mediaItem(i);
    }
    std::string url(const std::string& path) const { return m_server.url(path); }

private:
    // Declared last and so destroyed first: the handlers capture this and use the mutex, the maps
    // and the counters above.
    test_support::LocalServer m_server;
};

class InstagramManagerTest : public ::testing::Test {
protected:
    // The sandbox root is set before the user defaults are reset, and the settings are reloaded
    // before the test values go in. Both sources point at the one loopback server, under /api and
    // /db.
    void SetUp() override {
        m_folder.emplace("photo-feed");
        platform::foundation::Sandbox::setRoot(m_folder->path());
        platform::foundation::RunLoop::main().reset();
        platform::foundation::RunLoop::main().useVirtualClock();
        platform::foundation::UserDefaults::resetStandard();
        auto& settings = services::BuildSettings::shared();
        settings.reload();
        settings.setValue(services::BuildSettings::kPhotoFeedAPIBaseURL, Value(server.url("/api")));
        settings.setValue(services::BuildSettings::kPhotoFeedUserID, Value("1234567890"));
        settings.setValue(services::BuildSettings::kPhotoFeedAccessToken, Value("packaged-token"));
        services::Database::database()->setBackend(
            std::make_shared<services::RestDatabaseBackend>(server.url("/db")));
        // The manager outlives each test, so a position left by an earlier one would make the
        // first fetch start in the middle of a feed.
        manager().pagination = nullptr;
        // Locked because lines may be logged from threads other than the test's.
        platform::foundation::log::setSink([this](platform::foundation::log::Level, const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log += line + "\n";
        });
    }
    // Lets a running request end before the settings, the backend and the folder are taken away.
    // The sink has to go as well, since it captures this fixture and would otherwise point at a
    // destroyed object.
    void TearDown() override {
        waitUntil([] { return !manager().task && !manager().queryRef; });
        platform::foundation::dispatch::settle();
        platform::foundation::log::setSink({});
        manager().pagination = nullptr;
        services::Database::database()->setBackend(services::BundledSnapshotBackend::fromMainBundle());
        services::BuildSettings::shared().reload();
        platform::foundation::UserDefaults::resetStandard();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setRoot({});
    }
    static InstagramManager& manager() { return InstagramManager::shared(); }
    // Turns the main run loop on the calling thread, where callbacks are delivered, and yields
    // when nothing is due so that the server's threads can work. The deadline uses the steady
    // clock, because the loop's own clock is virtual. The condition is tested first, so one that
    // already holds returns true without running anything.
    static bool waitUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::foundation::RunLoop::main().runDue() == 0) std::this_thread::yield();
        }
        return true;
    }
    // Reads the next mirror page from wherever the manager stands, so repeated calls walk through
    // the feed. It checks only that the callback came, and leaves response and error to the test.
    Page mirrorPage(std::int64_t count = 10) {
        Page page;
        manager().fetchCount(count, [&page](auto r, auto e) { page = {true, r, e}; });
        EXPECT_TRUE(waitUntil([&] { return page.called; }));
        return page;
    }
    // The same for the media API. It moves the same pagination object as mirrorPage, so a test
    // that changes source resets the position first.
    Page apiPage(std::int64_t count = 10) {
        Page page;
        manager().fetchInstafeedCount(count, [&page](auto r, auto e) { page = {true, r, e}; });
        EXPECT_TRUE(waitUntil([&] { return page.called; }));
        return page;
    }
    // Returns a copy made under the lock, so the caller searches text that can no longer change.
    std::string log() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    FeedServer server;

private:
    std::optional<platform_test::TempDir> m_folder;
    std::mutex m_logMutex;
    std::string m_log;
};

// Both ends are included: idsFrom(95, 100) gives six ids.
std::vector<std::string> idsFrom(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back("m" + std::to_string(i));
    return out;
}

// Walks feeds of different lengths to their end. The feed of exactly ten matters most: it must be
// known as finished after its single read, so a full page alone does not mean that more follows.
// Eleven entries give ten and then one, still with one read for each page.
TEST_F(InstagramManagerTest, TheMirrorIsReadInPagesUntilItEnds) {
    struct Case {
        int entries;
        std::vector<std::size_t> pages;
    };
    for (const Case& c : {Case{25, {10, 10, 5}}, Case{10, {10}}, Case{11, {10, 1}}}) {
        SCOPED_TRACE(c.entries);
        server.fillMirror(c.entries);
        manager().pagination = nullptr;
        server.mirrorReads = 0;
        int next = 0;
        for (std::size_t size : c.pages) {
            Page page = mirrorPage();
            ASSERT_TRUE(page.response);
            EXPECT_FALSE(page.error);
            // For the second page of 25 entries next is 10, so m10 to m19 are expected.
            EXPECT_EQ(page.ids(), idsFrom(next, next + int(size) - 1));
            next += int(size);
        }
        // A finished feed keeps a position marked as done. That differs from null, which would
        // start again at the first page.
        ASSERT_TRUE(manager().pagination);
        EXPECT_TRUE(manager().pagination->isDone());
        EXPECT_EQ(server.mirrorReads, int(c.pages.size())) << "one read a page";
        Page after = mirrorPage();
        EXPECT_FALSE(after.response);
        EXPECT_FALSE(after.error);
        EXPECT_EQ(server.mirrorReads, int(c.pages.size())) << "a finished feed is not read again";
    }

    // The records carry the renditions and the caption.
    server.fillMirror(3);
    manager().pagination = nullptr;
    Page page = mirrorPage();
    ASSERT_EQ(page.ids().size(), 3u);
    const auto& item = page.response->data[0];
    ASSERT_TRUE(item->thumbnail && item->standard && item->caption);
    EXPECT_EQ(item->thumbnail->url, "https://cdn.test/t0.jpg");
    EXPECT_EQ(item->standard->width, 640);
    EXPECT_EQ(item->caption->userFullName, "A Person");
    // The number is taken out of the {"count": 7} object and not stored with it.
    EXPECT_EQ(item->caption->likes, Value(7));
}

// Key 10 lies one past the ten keys 0 to 9, so it comes back only because the range asked for
// reaches beyond the page. That extra entry is how one read can tell whether more follow.
TEST_F(InstagramManagerTest, AKeyedMirrorPageComesInTheKeysOrder) {
    {
        // The lock ends with this block. Held during mirrorPage it would block the handler, and
        // the wait would run into its deadline.
        std::lock_guard lock(server.mutex);
        server.mirror = {{"3", mediaItem(3)}, {"10", mediaItem(10)}};
    }
    Page page = mirrorPage();
    EXPECT_EQ(page.ids(), (std::vector<std::string>{"m3", "m10"}));
    EXPECT_TRUE(manager().pagination->isDone()) << "ten asked, two came";

    // A page crossing from 9 to 10 and on to 100 stays in numeric order.
    server.fillMirror(101);
    // Puts the position at 95 by hand. The 101 entries end at key 100, so six remain, and in text
    // order "100" would come before "95".
    manager().pagination = std::make_shared<tintora::InstaPagination>();
    manager().pagination->next_max_index = 95;
    manager().pagination->next_max_id = "m95";
    page = mirrorPage();
    EXPECT_EQ(page.ids(), idsFrom(95, 100));
}

TEST_F(InstagramManagerTest, APageAskedWhileOneIsInFlightIsBusyAtOnce) {
    server.fillMirror(25);
    std::vector<std::string> order;
    Page first, second;
    manager().fetch([&](auto r, auto e) {
        first = {true, r, e};
        order.push_back("first");
    });
    // Called before the run loop has turned, so the first request cannot have delivered yet. The
    // refusal needs no network and overtakes it, which gives the order second, first.
    manager().fetch([&](auto r, auto e) {
        second = {true, r, e};
        order.push_back("second");
    });
    ASSERT_TRUE(waitUntil([&] { return first.called && second.called; }));
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->domain, InstagramManager::kErrorDomain);
    EXPECT_EQ(second.error->code, InstagramManager::kErrorBusy);
    EXPECT_EQ(first.ids().size(), 10u);

    Page apiFirst, apiSecond;
    // The mirror page above moved the shared position, so the API part starts over.
    manager().pagination = nullptr;
    manager().fetchInstafeedCount(10, [&](auto r, auto e) { apiFirst = {true, r, e}; });
    manager().fetchInstafeedCount(10, [&](auto r, auto e) { apiSecond = {true, r, e}; });
    ASSERT_TRUE(waitUntil([&] { return apiFirst.called && apiSecond.called; }));
    ASSERT_TRUE(apiSecond.error);
    EXPECT_EQ(apiSecond.error->code, InstagramManager::kErrorBusy);
    EXPECT_EQ(apiFirst.ids().size(), 10u);
    // The refused call sent nothing: the server saw one request for two calls.
    EXPECT_EQ(server.apiQueries.size(), 1u);
}

// Follows the identifiers the server hands out. After the page of five the feed is done, and a
// fourth call answers with neither response nor error while the request count stays at three.
TEST_F(InstagramManagerTest, TheApiIsPagedByItsNextIdentifier) {
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 3; ++i) {
        Page page = apiPage();
        ASSERT_TRUE(page.response) << (page.error ? page.error->description() : "");
        sizes.push_back(page.response->data.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5}));
    EXPECT_TRUE(manager().pagination->isDone());
    Page done = apiPage();
    EXPECT_FALSE(done.response);
    EXPECT_FALSE(done.error);
    // Stops here if the count is wrong, because the checks below index the recorded requests.
    ASSERT_EQ(server.apiQueries.size(), 3u);
    EXPECT_EQ(server.apiQueries[0].count("max_id"), 0u);
    EXPECT_EQ(server.apiQueries[1]["max_id"], "m10");
    EXPECT_EQ(server.apiQueries[2]["max_id"], "m20");
    EXPECT_EQ(server.apiQueries[0]["user"], "1234567890");
    EXPECT_EQ(server.apiQueries[0]["access_token"], "packaged-token");
    EXPECT_EQ(server.apiQueries[0]["count"], "10");

    // A page without pagination leaves none: the next call reads the first page again.
    server.apiBody = R"({"data": [], "meta": {}})";
    manager().pagination = nullptr;
    EXPECT_TRUE(apiPage().response);
    EXPECT_FALSE(manager().pagination);
}

TEST_F(InstagramManagerTest, TheStoredTokenWinsTravelsEncodedAndIsNeverLogged) {
    // Full of characters that mean something in a query. Sent unescaped, the & would add count and
    // max_id as parameters of their own, and the + would be decoded as a space.
    const std::string token = "12345.ab&count=999&max_id=x y+z";
    manager().update(Value(token), InstagramManager::kAccessTokenKey);
    EXPECT_EQ(manager().getAccessToken(), token);
    EXPECT_EQ(services::CredentialStore::shared().get("NewTintora", InstagramManager::kAccessTokenKey),
              token);
    EXPECT_EQ(platform::foundation::UserDefaults::standard().objectForKey(InstagramManager::kAccessTokenKey),
              Value())
        << "never in the user defaults";
    manager().update(Value("99"), InstagramManager::kUserIdKey);
    EXPECT_EQ(manager().getUserId(), "99");

    // The body sent is still a well-formed page, so the status alone has to cause the error. The
    // log checks below thereby cover a failed request.
    server.apiStatus = 500;
    Page page = apiPage();
    ASSERT_TRUE(page.error);
    EXPECT_EQ(page.error->code, InstagramManager::kErrorHTTPStatus);
    ASSERT_EQ(server.apiQueries.size(), 1u);
    EXPECT_EQ(server.apiQueries[0]["access_token"], token) << "one value, not extra parameters";
    // Checked on the raw target, because the decoded parameters cannot show how the token was
    // escaped.
    EXPECT_NE(server.apiTargets[0].find("access_token=12345.ab%26count%3D999%26max_id%3Dx%20y%2Bz&count=10"),
              std::string::npos)
        << server.apiTargets[0];
    EXPECT_EQ(server.apiQueries[0]["count"], "10");
    EXPECT_EQ(server.apiQueries[0].count("max_id"), 0u);
    EXPECT_EQ(server.apiQueries[0]["user"], "99");
    // Searches for the part before the &, which looks the same raw and percent-encoded, so either
    // form in the log would be found.
    EXPECT_EQ(log().find("12345.ab"), std::string::npos);
    EXPECT_EQ(log().find("access_token"), std::string::npos);
}

TEST_F(InstagramManagerTest, WithoutATokenOrAnHttpsAddressTheApiIsNotAsked) {
    auto& settings = services::BuildSettings::shared();
    struct Case {
        const char* base;
        const char* token;
    };
    // Kept in a named string because the first case stores only its c_str() pointer.
    const std::string local = server.url("/api");
    // The first case keeps the working address and drops the token. The other three keep a token
    // and spoil the address: empty, plain http to another host, and no URL at all.
    for (const Case& c : {Case{local.c_str(), ""}, Case{"", "t"}, Case{"http://feed.example.com/", "t"},
                          Case{"not a url", "t"}}) {
        settings.setValue(services::BuildSettings::kPhotoFeedAPIBaseURL, Value(c.base));
        settings.setValue(services::BuildSettings::kPhotoFeedAccessToken, Value(c.token));
        Page page = apiPage();
        ASSERT_TRUE(page.error) << c.base;
        EXPECT_EQ(page.error->code, InstagramManager::kErrorNotConfigured) << c.base;
    }
    // The first case carries this server's own address, so a request sent in spite of the missing
    // token would show up here.
    EXPECT_TRUE(server.apiQueries.empty());
}

TEST_F(InstagramManagerTest, PagesOfTheWrongShapeAreErrorsAndKeepThePosition) {
    // In order: no JSON, an array at the top, no data, data as an object, an item that is no
    // object, and pagination as text.
    const char* bodies[] = {
        "not json",         "[1, 2]",
        R"({"meta": {}})",  R"({"data": {"0": {}}})",
        R"({"data": [1]})", R"({"data": [], "pagination": "next"})",
    };
    // Starts from a set position, since with null a position that was cleared could not be told
    // from one that was kept.
    manager().pagination = std::make_shared<tintora::InstaPagination>();
    manager().pagination->next_max_id = "m10";
    for (const char* body : bodies) {
        server.apiBody = body;
        Page page = apiPage();
        EXPECT_FALSE(page.response) << body;
        ASSERT_TRUE(page.error) << body;
        EXPECT_EQ(page.error->code, InstagramManager::kErrorMalformed) << body;
        ASSERT_TRUE(manager().pagination);
        EXPECT_EQ(manager().pagination->next_max_id, "m10") << body;
    }

    // Null items are skipped and a caption that is not an object is left out.
    server.apiBody = R"({"data": [null, {"id": "a", "caption": null}], "pagination": {}})";
    // A null item is passed over while the number 1 above fails the whole page.
    Page page = apiPage();
    ASSERT_TRUE(page.response);
    EXPECT_EQ(page.ids(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(page.response->data[0]->caption);
    EXPECT_TRUE(manager().pagination->isDone()) << "an empty pagination ends the feed";

    // A mirror with nothing in the range answers nothing and keeps no position.
    manager().pagination = nullptr;
    // This test never fills the mirror, so the server answers null. apiBody is still set but has
    // no effect on mirror reads.
    Page missing = mirrorPage();
    EXPECT_FALSE(missing.response);
    EXPECT_FALSE(missing.error);
    EXPECT_FALSE(manager().pagination) << "the position is unchanged";
}

TEST_F(InstagramManagerTest, AMirrorThatIsNeitherListNorKeyedListAnswersNothingAndNothing) {
    // All three are valid JSON without a container. Unlike an API page of the wrong shape, they
    // give no error, only an empty answer.
    for (const char* body : {"42", R"("a text")", "true"}) {
        server.mirrorBody = body;
        manager().pagination = nullptr;
        Page page = mirrorPage();
        EXPECT_TRUE(page.called) << body;
        EXPECT_FALSE(page.response) << body;
        EXPECT_FALSE(page.error) << body;
        EXPECT_FALSE(manager().pagination) << body << ": the position is unchanged";
        // A query reference left behind would make the next call answer busy.
        EXPECT_FALSE(manager().queryRef) << body << ": the next page may be asked";
    }
    // Once the mirror holds a list again, the next page reads it.
    server.mirrorBody.reset();
    server.fillMirror(3);
    Page page = mirrorPage();
    ASSERT_TRUE(page.response);
    EXPECT_EQ(page.ids(), idsFrom(0, 2));
}

} // namespace
