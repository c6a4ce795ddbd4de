/*
 * Exercises reads limited to a range of keys, first on the range selection alone and then through
 * a whole Database over three kinds of backend: a bundled file, an in-memory tree and a local HTTP
 * server. The queries are built from a reference by ordering on keys and adding a start, an end or
 * both. Deliveries arrive while settle() runs, so the tests issue a read, settle and then look at
 * what the callback captured. The last two tests also check the traffic behind the result: how
 * many reads reach the backend, and which parameters a server is sent.
 */
#include "platform/services/DatabaseQuery.h"
#include "LocalHttpServer.h"
#include "ServicesTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/Database.h"
#include "platform/services/DatabasePath.h"
#include "platform/services/RestDatabaseBackend.h"

#include <atomic>
#include <fstream>
#include <mutex>

using namespace platform::foundation;
using namespace platform::services;

namespace {

Value json(const std::string& text) {
    return Json::parse(text).value();
}

// A feed of `n` entries as a list: {"id": "m<i>"}.
Value feed(int n) {
    // Used as a child, entry i gets the key "i", so feed(25) offers the keys "0" to "24".
    Array list;
    for (int i = 0; i < n; ++i)
        list.push_back(Dictionary{{"id", Value("m" + std::to_string(i))}});
    return list;
}

class DatabaseQueryTest : public services_test::ServicesTest {};

// A backend that counts its reads and can be made unavailable.
class CountingBackend : public DatabaseBackend {
public:
    Value tree;
    bool available = true;
    // Raised before the availability check, so refused reads count too.
    int reads = 0;
    void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) override {
        ++reads;
        if (!available) {
            done({false, {}, "connection refused"});
            return;
        }
        Value node = tree;
        // Each segment narrows node to one child, so "Feed/data" takes two steps. The child is put
        // into a new Value before it replaces the node it came from.
        for (const auto& key : DatabasePath::segments(path))
            node = Value(node[key]);
        done({true, node, {}});
    }
    std::string description() const override { return "counting"; }
};

// Runs the selection without a database or backend, so a failure here points at the range rules
// and not at delivery or caching.
TEST_F(DatabaseQueryTest, KeyRangesFollowTheKeyOrderAndDenseResultsComeAsLists) {
    struct Case {
        const char* node;
        // An absent bound leaves that side of the range open.
        std::optional<std::string> start, end;
        const char* expected;
    };
    const Case cases[] = {
        // Integer keys are numbers: "10" lies after "9", "100" after "20".
        {R"({"3": "c", "10": "j", "100": "x", "a": "t"})", "0", "10", R"({"3": "c", "10": "j"})"},
        {R"({"9": 9, "10": 10, "20": 20, "100": 100})", "10", "20", R"({"10": 10, "20": 20})"},
        // Keys exactly 0..n arrive as a list; a gap or another start makes a keyed collection.
        {R"({"0": "a", "1": "b", "2": "c"})", "0", "1", R"(["a", "b"])"},
        {R"(["a", "b", "c", "d"])", "1", "2", R"({"1": "b", "2": "c"})"},
        {R"(["a", null, "c"])", "0", "2", R"({"0": "a", "2": "c"})"},
        {R"(["a", "b", "c"])", "0", "99", R"(["a", "b", "c"])"},
        // Other keys come after every integer key, by text.
        {R"({"2": 2, "b": "b", "a": "a", "c": "c"})", "a", "b", R"({"a": "a", "b": "b"})"},
        {R"({"2": 2, "b": "b"})", "3", std::nullopt, R"({"b": "b"})"},
        {R"({"2": 2, "b": "b"})", std::nullopt, "5", R"({"2": 2})"},
        // Nothing in range, or nothing to range over: the node does not exist.
        {R"(["a", "b"])", "5", "9", "null"},
        {R"("text")", "0", "9", "null"},
        {"null", "0", "9", "null"},
    };
    for (const auto& c : cases) {
        DatabaseKeyRange range{c.start, c.end};
        // Both sides are parsed before they are compared, so the spacing of the JSON text does not
        // matter, but a list and a keyed collection do differ.
        EXPECT_EQ(range.select(json(c.node)), json(c.expected))
            << c.node << " " << c.start.value_or("-") << ".." << c.end.value_or("-");
    }
}

TEST_F(DatabaseQueryTest, TheBundledSnapshotAnswersARangeInOneDelivery) {
    const auto file = root() / "snapshot.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the backend is made.
    std::ofstream(file) << Json::serialize(
        Value(Dictionary{{"Feed", Value(Dictionary{{"data", feed(25)}})}}));
    auto db = Database::create(std::make_shared<BundledSnapshotBackend>(file));
    // One ordered query serves as the base for several ranges; adding bounds yields further
    // queries and leaves data without bounds of its own.
    auto data = db->reference().child("Feed/data").queryOrderedByKey();

    std::vector<DataSnapshot> first, middle, tail;
    data.queryStartingAtValue("0").queryEndingAtValue("10").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { first.push_back(s); });
    data.queryStartingAtValue("10").queryEndingAtValue("20").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { middle.push_back(s); });
    data.queryStartingAtValue("20").queryEndingAtValue("30").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { tail.push_back(s); });
    EXPECT_TRUE(first.empty()) << "never inside the call";
    settle();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].value().isArray());
    // Keys 0 to 10 make 11 entries, and because they start at 0 without a gap they arrive as a
    // list.
    EXPECT_EQ(first[0].value().asArray()->size(), 11u) << "both ends are included";
    ASSERT_EQ(middle.size(), 1u);
    // Keys 10 to 20 are also 11 entries, but they do not start at 0, so they keep their keys in a
    // dictionary and "10/id" can be looked up.
    ASSERT_TRUE(middle[0].value().isDictionary());
    EXPECT_EQ(middle[0].childrenCount(), 11u);
    EXPECT_EQ(middle[0].childSnapshot("10/id").value(), Value("m10"));
    ASSERT_EQ(tail.size(), 1u);
    // The feed ends at key 24, so of the range 20 to 30 just 20, 21, 22, 23 and 24 are left. An
    // end beyond the data is no error.
    EXPECT_EQ(tail[0].childrenCount(), 5u);
    EXPECT_EQ(tail[0].children().back().key(), "24");
    EXPECT_EQ(db->observerCount(), 0u) << "single reads leave no observer behind";

    // A local write inside the range is seen by the next query.
    db->reference().child("Feed/data/25").setValue(Dictionary{{"id", Value("m25")}});
    // With no upper bound the new key 25 joins 20 to 24, which makes six.
    std::optional<DataSnapshot> after;
    data.queryStartingAtValue("20").observeSingleEvent(DataEventType::Value,
                                                       [&](const DataSnapshot& s) { after = s; });
    settle();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->childrenCount(), 6u);
}

TEST_F(DatabaseQueryTest, OfflineARangeIsTakenFromTheCachedNodeAndNeverStandsForIt) {
    auto backend = std::make_shared<CountingBackend>();
    backend->tree = Dictionary{{"Feed", Value(Dictionary{{"data", feed(25)}})}};
    auto db = Database::create(backend, root() / "cache.json");
    // Persistence is switched on before the first read, so that what the reads bring can reach the
    // cache.
    db->setPersistenceEnabled(true);
    auto node = db->reference().child("Feed/data");

    std::optional<DataSnapshot> ranged;
    // This backend implements read() for a path and knows nothing of ranges, so it hands over the
    // whole node and the range is taken from it afterwards.
    node.queryOrderedByKey().queryStartingAtValue("0").queryEndingAtValue("2").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { ranged = s; });
    settle();
    ASSERT_TRUE(ranged);
    EXPECT_EQ(backend->reads, 1);
    // The range did not replace the node in the cache: offline, the whole node is still unknown.
    backend->available = false;
    // Asks for the node itself while the backend refuses. Had the three ranged entries been stored
    // as the node, this read would wrongly be answered with them.
    std::optional<DataSnapshot> whole;
    node.observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) { whole = s; });
    settle();
    EXPECT_FALSE(whole) << "waits for the backend";

    backend->available = true;
    // The read left waiting above is not issued again by the test; refresh() makes the database
    // ask the backend once more, and that answer completes it.
    db->refresh();
    settle();
    ASSERT_TRUE(whole);
    // The full node has now been delivered, so from here on the cache can serve any part of it.
    backend->available = false;
    std::optional<DataSnapshot> offline;
    node.queryOrderedByKey().queryStartingAtValue("20").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { offline = s; });
    settle();
    ASSERT_TRUE(offline) << "served from the cached node";
    // Keys 20 to 24 of the cached 25 entries.
    EXPECT_EQ(offline->childrenCount(), 5u);
}

TEST_F(DatabaseQueryTest, ARestServerIsAskedForTheRangeAloneInOneRequest) {
    services_test::LocalHttpServer local;
    // Guards asked, because the request handler runs on a thread of the server and not on the
    // test's thread.
    std::mutex mutex;
    std::vector<std::map<std::string, std::string>> asked;
    const Value node =
        json(R"({"3": {"id": "c"}, "10": {"id": "j"}, "100": {"id": "x"}, "z&x": {"id": "z"}})");
    // The route is a regular expression, hence the escaped dot.
    local.server().Get(R"(/Feed/data\.json)", [&](const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> params;
        for (const auto& [k, v] : req.params)
            params[k] = v;
        {
            std::lock_guard lock(mutex);
            asked.push_back(params);
        }
        // For a text range this server ignores the parameters: the client still gets the range.
        if (params["endAt"] == R"("z&x")") {
            // Sends all four entries. Of these only "z&x" lies between "a" and "z&x", since
            // integer keys sort before text keys, so the client has to drop the other three
            // itself.
            res.set_content(Json::serialize(node), "application/json");
            return;
        }
        res.set_content(R"({"3": {"id": "c"}, "10": {"id": "j"}})", "application/json");
    });
    local.server().set_keep_alive_max_count(1); // no idle connection holds the server's stop
    local.start();

    auto db = Database::create(std::make_shared<RestDatabaseBackend>(local.base()));
    auto data = db->reference().child("Feed/data").queryOrderedByKey();
    std::optional<DataSnapshot> ranged, textual;
    data.queryStartingAtValue("0").queryEndingAtValue("10").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { ranged = s; });
    settle();
    ASSERT_TRUE(ranged);
    ASSERT_EQ(asked.size(), 1u) << "one request";
    // The parameter values are JSON strings, so the quotes are part of what the server receives,
    // for integer keys such as "0" as well.
    EXPECT_EQ(asked[0]["orderBy"], R"("$key")");
    EXPECT_EQ(asked[0]["startAt"], R"("0")");
    EXPECT_EQ(asked[0]["endAt"], R"("10")");
    // The keys 3 and 10 leave gaps, so the answer stays a dictionary.
    ASSERT_TRUE(ranged->value().isDictionary());
    std::vector<std::string> keys;
    for (const auto& child : ranged->children())
        keys.push_back(child.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"3", "10"}));

    // Keys with characters that mean something in a query travel as one value each.
    data.queryStartingAtValue("a").queryEndingAtValue("z&x").observeSingleEvent(
        DataEventType::Value, [&](const DataSnapshot& s) { textual = s; });
    settle();
    ASSERT_TRUE(textual);
    ASSERT_EQ(asked.size(), 2u);
    // An unescaped ampersand would end the parameter right after the z, so getting the full key
    // back shows that it was escaped on the way.
    EXPECT_EQ(asked[1]["endAt"], R"("z&x")");
    EXPECT_EQ(asked[1].count("x"), 0u);
    EXPECT_EQ(textual->value(), json(R"({"z&x": {"id": "z"}})"))
        << "the whole node answered; the range is kept";
}

} // namespace
