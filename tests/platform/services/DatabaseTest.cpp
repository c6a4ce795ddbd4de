/*
 * Exercises the database from its snapshots and references up to its backends, offline cache and
 * process-wide default instance. A reference names a path, the Database reads it through a
 * backend, and observers receive snapshots on a later turn of the main run loop, which is why the
 * tests call settle() between an action and its assertions. Scripted backends let a test change
 * the data or take the source away, while local servers cover real HTTP, redirects and
 * certificates. The cache is tested both on its own and behind a Database, where it answers for a
 * backend that fails. Tests that replace the log sink or the default server put them back, because
 * both are shared by the whole process.
 */
#include "platform/services/Database.h"
#include "LocalHttpServer.h"
#include "ServicesTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/DatabaseCache.h"
#include "platform/services/DatabasePath.h"
#include "platform/services/RestDatabaseBackend.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificates.h"

#include <atomic>
#include <fstream>
#include <mutex>

using namespace platform::foundation;
using namespace platform::services;

namespace {

// A backend whose tree tests change, and which can be made unavailable.
class ScriptedBackend : public DatabaseBackend {
public:
    Value tree;
    // While false, a read fails with an error, which is a different answer from a node that holds
    // nothing.
    bool available = true;
    int reads = 0;
    void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) override {
        ++reads;
        if (!available) {
            done({false, {}, "connection refused"});
            return;
        }
        Value node = tree;
        for (const auto& key : DatabasePath::segments(path))
            node = Value(node[key]);
        // Success means that the backend could answer, whatever the node holds. Callers can
        // therefore tell a known empty node from an unknown one.
        done({true, node, {}});
    }
    std::string description() const override { return "scripted"; }
};

class DatabaseTest : public services_test::ServicesTest {
protected:
    // Creates a new Database for each call instead of using the shared default one, so local
    // writes in one test do not show up in another.
    std::shared_ptr<Database> bundled() { return Database::create(BundledSnapshotBackend::fromMainBundle()); }
};

TEST_F(DatabaseTest, TheBundledSnapshotHoldsEveryNodeTheAppReads) {
    auto db = bundled();
    std::map<std::string, DataSnapshot> got;
    // path is captured by value because the callbacks run in settle(), after the loop variable is
    // gone; got outlives the callbacks and is taken by reference.
    for (const char* path : {"BaseURL", "Shop", "Shop/Artworks", "Inspiration", "Promotion/Promotions",
                             "Colorization", "AiArt", "MoreApps"})
        db->referenceWithPath(path).observeSingleEvent(
            DataEventType::Value, [&got, path](const DataSnapshot& s) { got[path] = s; });
    settle();
    // One entry per requested path, so a read that delivered nothing shows up here before the
    // contents are examined.
    ASSERT_EQ(got.size(), 8u);
    for (const auto& [path, snapshot] : got)
        EXPECT_TRUE(snapshot.exists()) << path;

    for (const char* key : {"fonts", "filters", "creativelayout", "artworks", "mainBase"}) {
        auto url = got["BaseURL"].value()[key].toString();
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for a prefix.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << key;
        EXPECT_EQ(url.back(), '/') << key;
    }
    for (const char* section : {"Fonts", "Filters", "CreativeLayouts", "Artworks"})
        EXPECT_TRUE(got["Shop"].value()[section]["items"].isArray()) << section;
    // A snapshot's key is the last segment of its path.
    EXPECT_EQ(got["Shop/Artworks"].key(), "Artworks");
    // The field types are checked entry by entry, because a value of the wrong type in the shipped
    // data would not be noticed by an existence check.
    for (const auto& pack : got["Shop/Artworks"].childSnapshot("items").children()) {
        EXPECT_TRUE(pack.value()["category"].isString());
        EXPECT_TRUE(pack.value()["colorable"].isBool());
        EXPECT_TRUE(pack.value()["items"].isInteger());
    }
    const auto& colorization = got["Colorization"].value();
    EXPECT_TRUE(colorization["pingURL"].isString() && colorization["modelURL"].isString() &&
                colorization["maxRes"].isInteger());
    for (const auto& size : got["AiArt"].childSnapshot("imageSize").children()) {
        EXPECT_TRUE(size.value()["width"].isString());
        EXPECT_TRUE(size.value()["height"].isString());
    }
    for (const auto& style : got["AiArt"].childSnapshot("promptStyle").children())
        EXPECT_TRUE(style.value()["typeName"].isString());
    for (const auto& app : got["MoreApps"].children())
        for (const char* key : {"strIconName", "strAppId", "strAppName", "strScheme", "strAppstoreUrl",
                                "strRating", "strDesc", "strPT"})
            EXPECT_TRUE(app.value()[key].isString()) << key;
    for (const auto& promotion : got["Promotion/Promotions"].children())
        EXPECT_EQ(promotion.value()["bgContentLink"].toString().rfind("https://", 0), 0u);
}

TEST_F(DatabaseTest, DeliveriesComeOnTheMainQueueOnALaterTurn) {
    auto db = bundled();
    bool delivered = false;
    bool onMain = false;
    db->reference()
        .child("Colorization")
        .observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) {
            delivered = true;
            // Recorded inside the callback, since the thread that matters is the one running the
            // delivery.
            onMain = RunLoop::main().isMainThread();
            EXPECT_EQ(s.childSnapshot("maxRes").value(), Value(1024));
        });
    EXPECT_FALSE(delivered) << "never inside the call";
    settle();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(onMain);
}

TEST_F(DatabaseTest, SnapshotsOrderChildrenByKeyAndSkipNullEntries) {
    // Integer keys compare as numbers and come before text keys, so the order is 2, 10, a, b. The
    // entry "n" is null and counts as absent, which leaves four children out of five entries.
    DataSnapshot dict("Root", Json::parse(R"({"b": 1, "10": 2, "a": 3, "2": 4, "n": null})").value());
    std::vector<std::string> keys;
    for (const auto& c : dict.children())
        keys.push_back(c.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "10", "a", "b"}));
    EXPECT_EQ(dict.childrenCount(), 4u);
    // A child's path is its parent's path with the child's key added.
    EXPECT_EQ(dict.children()[0].path(), "Root/2");

    DataSnapshot list("items", Json::parse(R"([null, {"category": "A"}, null, {"category": "B"}])").value());
    auto children = list.children();
    ASSERT_EQ(children.size(), 2u);
    // Skipping the nulls does not renumber the list: the first remaining entry sat at index 1 and
    // keeps that as its key.
    EXPECT_EQ(children[0].key(), "1");
    EXPECT_EQ(children[1].value()["category"], Value("B"));
    EXPECT_TRUE(list.value().asArray()->front().isNull()) << "the raw value keeps the nulls";

    // Null and an empty dictionary both mean that there is no node, while a zero is a value like
    // any other and exists.
    EXPECT_FALSE(DataSnapshot("x", Value()).exists());
    EXPECT_FALSE(DataSnapshot("x", Value(Dictionary{})).exists());
    EXPECT_TRUE(DataSnapshot("x", Value(0)).exists());
    // Neither step of this path is there; the result is a null value and not a failure.
    EXPECT_EQ(dict.childSnapshot("missing/deeper").value(), Value());
}

TEST_F(DatabaseTest, ChildPathsNormaliseAndForbiddenKeysNeverDeliver) {
    auto db = bundled();
    // Leading, trailing and doubled slashes add no segments, so this path names the same node as
    // the plain one.
    EXPECT_EQ(db->reference().child("/Shop//Artworks/").path(), "Shop/Artworks");
    EXPECT_EQ(db->reference().child("Shop").child("Artworks").parent().key(), "Shop");
    // The dot is not allowed in a key. The reference is still created, but it is marked invalid,
    // and reads through it are dropped without a callback.
    auto bad = db->reference().child("Shop.v2");
    EXPECT_FALSE(bad.isValid());
    int calls = 0;
    bad.observeSingleEvent(DataEventType::Value, [&](const DataSnapshot&) { ++calls; });
    // A handle of 0 means that nothing was registered.
    EXPECT_EQ(bad.observe(DataEventType::Value, [&](const DataSnapshot&) { ++calls; }), 0u);
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(DatabaseTest, ContinuousObserversHearChangesUntilRemoved) {
    // The test keeps its own pointer to the backend so that it can change the tree after the
    // database has been created.
    auto backend = std::make_shared<ScriptedBackend>();
    backend->tree = Json::parse(R"({"MoreApps": {"a": {"strAppId": "1"}}})").value();
    auto db = Database::create(backend);
    auto ref = db->reference().child("MoreApps");
    std::vector<std::size_t> counts;
    auto handle = ref.observe(DataEventType::Value,
                              [&](const DataSnapshot& s) { counts.push_back(s.childrenCount()); });
    EXPECT_NE(handle, 0u);
    settle();
    EXPECT_EQ(counts, (std::vector<std::size_t>{1}));

    // Reads the node again although nothing changed. The observer is called when the value differs
    // from the last one delivered, not for each read.
    db->refresh();
    settle();
    EXPECT_EQ(counts.size(), 1u) << "an unchanged value is not delivered again";

    // Changing the tree alone tells the database nothing; the observer hears of it through the
    // refresh that follows.
    backend->tree["MoreApps"]["b"] = Value(Dictionary{{"strAppId", "2"}});
    db->refresh();
    settle();
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));

    // The backend's tree gets no "c", so the third child comes from the write made through the
    // database itself.
    ref.child("c").setValue(Value(Dictionary{{"strAppId", "3"}}));
    settle();
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3})) << "a local write below the node is seen";

    ref.removeObserver(handle);
    // This write changes the node the observer was watching, so a count that stays at three shows
    // that the removal took effect.
    ref.child("d").setValue(Value("x"));
    settle();
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(db->observerCount(), 0u);
}

TEST_F(DatabaseTest, PollingFollowsTheBackendOnTheRunLoopClock) {
    auto backend = std::make_shared<ScriptedBackend>();
    backend->tree = Json::parse(R"({"Inspiration": [{"title": "A"}]})").value();
    auto db = Database::create(backend);
    std::vector<std::size_t> counts;
    // The first delivery, with one child, comes in the settle() below; later ones have to come
    // from polling, as nothing here calls refresh().
    db->reference().child("Inspiration").observe(DataEventType::Value, [&](const DataSnapshot& s) {
        counts.push_back(s.childrenCount());
    });
    db->setPollInterval(30);
    settle();
    backend->tree["Inspiration"] = Json::parse(R"([{"title": "A"}, {"title": "B"}])").value();
    // One short of the interval of 30, so the changed tree must not have been read yet. The next
    // step of 1 completes the interval and brings the second delivery.
    advance(29);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1}));
    advance(1);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
    // An interval of 0 turns polling off. The node is then emptied, so a poll that still ran
    // during the next 60 would be noticed as a third delivery.
    db->setPollInterval(0);
    backend->tree["Inspiration"] = Value();
    advance(60);
    EXPECT_EQ(counts.size(), 2u);
}

TEST_F(DatabaseTest, RemovingAnObserverBeforeTheDeliverySilencesIt) {
    auto db = bundled();
    int calls = 0;
    auto ref = db->reference().child("Inspiration");
    auto handle = ref.observe(DataEventType::Value, [&](const DataSnapshot&) { ++calls; });
    // The handle of this single read is not kept, so the removal by handle below leaves it in
    // place and removeAllObservers() has to catch it.
    ref.observeSingleEvent(DataEventType::Value, [&](const DataSnapshot&) { ++calls; });
    ref.removeObserver(handle);
    ref.removeAllObservers();
    // Both observers were registered and removed within one turn. Their deliveries could have been
    // queued already, and must still not run.
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(DatabaseTest, WritesAboveAnObservedNodeReplaceItAndNullRemovesIt) {
    auto db = bundled();
    std::vector<bool> exists;
    auto ref = db->reference().child("Shop/Artworks");
    ref.observe(DataEventType::Value, [&](const DataSnapshot& s) { exists.push_back(s.exists()); });
    settle();
    // Writing null to the parent removes everything below it, so the observer of the child is told
    // that its node no longer exists.
    db->reference().child("Shop").setValue(Value());
    settle();
    EXPECT_EQ(exists, (std::vector<bool>{true, false}));
    bool completed = false;
    // The node now holds nothing but an empty list, which counts as no node. For the observer that
    // is the state it already knows, so there is no third delivery, yet the write itself completes
    // without an error.
    db->reference().child("Shop").setValue(
        Value(Dictionary{{"Artworks", Value(Dictionary{{"items", Value(Array{})}})}}),
        [&](std::optional<ServiceError> e) { completed = !e; });
    settle();
    EXPECT_TRUE(completed);
    EXPECT_EQ(exists.size(), 2u) << "an empty node still does not exist";
}

TEST_F(DatabaseTest, TheOfflineCacheIsServedAfterARestartWithABrokenBackend) {
    auto backend = std::make_shared<ScriptedBackend>();
    backend->tree =
        Json::parse(R"({"Shop": {"Artworks": {"items": [{"category": "Party"}]}}, "Other": 1})").value();
    {
        // The scope lets go of the first database before the second one is made, in the way a
        // restart would. What the second one knows has to come from the cache file.
        auto db = Database::create(backend);
        db->setPersistenceEnabled(true);
        // The callback can be empty: what matters is that a delivered value also goes to the
        // cache.
        db->reference().child("Shop/Artworks").observe(DataEventType::Value, [](const DataSnapshot&) {});
        settle();
    }
    EXPECT_TRUE(std::filesystem::exists(root() / "Library" / "Caches" / "RealtimeDatabase" / "cache.json"));

    auto broken = std::make_shared<ScriptedBackend>();
    broken->available = false;
    auto db = Database::create(broken);
    db->setPersistenceEnabled(true);
    // Three situations with the backend down: the cached node itself, a path inside that node, and
    // a node that was not read in the first run.
    std::optional<DataSnapshot> artworks, pack, other;
    db->reference().child("Shop/Artworks").observe(DataEventType::Value, [&](const DataSnapshot& s) {
        artworks = s;
    });
    db->reference()
        .child("Shop/Artworks/items/0")
        .observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) { pack = s; });
    db->reference().child("Other").observeSingleEvent(DataEventType::Value,
                                                      [&](const DataSnapshot& s) { other = s; });
    settle();
    ASSERT_TRUE(artworks);
    EXPECT_EQ(artworks->childSnapshot("items/0/category").value(), Value("Party"));
    ASSERT_TRUE(pack) << "a path below a cached node is served from it";
    // "Other" was in the first backend's tree, but having been available is not enough; a node
    // enters the cache by being read.
    EXPECT_FALSE(other) << "a node never read is not known offline: the read waits";

    bool errored = false;
    // getData() differs from observeSingleEvent() in that it reports the failure, where the single
    // read goes on waiting without a word.
    db->reference().child("Other").getData(
        [&](std::optional<ServiceError> e, const DataSnapshot&) { errored = e.has_value(); });
    settle();
    EXPECT_TRUE(errored);

    broken->available = true;
    // The value is 2 here and was 1 in the first backend, so the answer below can be traced to
    // this one.
    broken->tree = Json::parse(R"({"Other": 2})").value();
    db->goOnline();
    settle();
    ASSERT_TRUE(other) << "the waiting read is answered once the backend is back";
    EXPECT_EQ(other->value(), Value(2));
}

// The snapshot shipped with the app answers offline itself: what it delivers is not copied
// into the offline cache (a large catalogue would be compared and written at each launch).
TEST_F(DatabaseTest, TheBundledSnapshotIsNotCopiedIntoTheOfflineCache) {
    auto db = bundled();
    // Persistence has to be on, or the missing cache file below would prove nothing.
    db->setPersistenceEnabled(true);
    std::optional<DataSnapshot> shop;
    db->reference().child("Shop").observeSingleEvent(DataEventType::Value,
                                                     [&](const DataSnapshot& s) { shop = s; });
    settle();
    ASSERT_TRUE(shop);
    EXPECT_TRUE(shop->exists());
    EXPECT_FALSE(std::filesystem::exists(Database::defaultCachePath()));

    // Offline, with nothing of it in the cache, the snapshot still answers.
    db->goOffline();
    // A new variable, so that the earlier answer cannot pass for this one.
    std::optional<DataSnapshot> offline;
    db->reference().child("Shop").observeSingleEvent(DataEventType::Value,
                                                     [&](const DataSnapshot& s) { offline = s; });
    settle();
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->exists());
}

TEST_F(DatabaseTest, WithoutPersistenceAnUnavailableBackendDeliversNothing) {
    auto broken = std::make_shared<ScriptedBackend>();
    broken->available = false;
    auto db = Database::create(broken);
    int calls = 0;
    db->reference().child("Shop").observeSingleEvent(DataEventType::Value,
                                                     [&](const DataSnapshot&) { ++calls; });
    settle();
    EXPECT_EQ(calls, 0);
    // Nothing may be written while persistence is off, not even an empty cache.
    EXPECT_FALSE(std::filesystem::exists(Database::defaultCachePath()));
}

TEST_F(DatabaseTest, ABrokenCacheFileIsSetAsideAndABrokenSnapshotGivesAnEmptyDatabase) {
    auto cacheFile = root() / "cache.json";
    { std::ofstream(cacheFile) << "{\"version\": 1, \"nodes\": [tr"; }
    // The text breaks off inside a list and cannot be parsed. The cache then behaves as empty, and
    // the unreadable file is kept under another name instead of being overwritten.
    DatabaseCache cache(cacheFile);
    EXPECT_FALSE(cache.lookup("Shop"));
    EXPECT_TRUE(std::filesystem::exists(root() / "cache.json.corrupt"));

    auto snapshotFile = root() / "RealtimeDatabase.json";
    { std::ofstream(snapshotFile) << "{\"Shop\": {"; }
    std::vector<std::string> errors;
    // Collects error lines alone, so messages of other levels cannot disturb the count.
    log::setSink([&](log::Level level, const std::string& line) {
        if (level == log::Level::Error) errors.push_back(line);
    });
    // The document is read on a worker; asking waits for it.
    auto backend = std::make_shared<BundledSnapshotBackend>(snapshotFile);
    EXPECT_FALSE(backend->loadedSuccessfully());
    // The sink refers to the local errors, so it must be taken out before the test returns. Doing
    // it after loadedSuccessfully() ensures that the worker has finished loading by then.
    log::setSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("RealtimeDatabase.json"), std::string::npos);

    auto db = Database::create(backend);
    std::optional<DataSnapshot> shop;
    db->reference().child("Shop").observeSingleEvent(DataEventType::Value,
                                                     [&](const DataSnapshot& s) { shop = s; });
    settle();
    ASSERT_TRUE(shop);
    // A delivery does come, and it says that the node does not exist. An unavailable backend would
    // have left the read waiting.
    EXPECT_FALSE(shop->exists());
}

TEST_F(DatabaseTest, CacheKeepsTheNewestValueAcrossAncestorsAndDescendants) {
    DatabaseCache cache(root() / "c.json");
    // The child is stored first and its parent afterwards. The parent's value covers the child, so
    // the older 1 must give way to 2 instead of remaining as an entry of its own.
    cache.store("Shop/Artworks", Value(1));
    cache.store("Shop", Json::parse(R"({"Artworks": 2, "Fonts": 3})").value());
    EXPECT_EQ(cache.lookup("Shop/Artworks"), Value(2));
    // The other direction: storing a child goes into the parent already held, so reading the
    // parent shows the new 4.
    cache.store("Shop/Fonts", Value(4));
    EXPECT_EQ(cache.lookup("Shop")->operator[]("Fonts"), Value(4));
    // A second instance on the same file sees what the first one stored, without any explicit step
    // to save it.
    DatabaseCache reloaded(root() / "c.json");
    EXPECT_EQ(reloaded.lookup("Shop/Fonts"), Value(4));
    EXPECT_FALSE(reloaded.lookup("MoreApps"));
}

// Every launch delivers the same catalogue: a value the cache already holds, at its own path
// or inside an ancestor, leaves the file alone; a changed one is written.
TEST_F(DatabaseTest, CacheWritesOnlyWhatChanged) {
    const auto file = root() / "c.json";
    DatabaseCache cache(file);
    const Value shop = Json::parse(R"({"Artworks": {"items": [1, 2]}, "Fonts": 3})").value();
    ASSERT_TRUE(cache.store("Shop", shop));
    const std::string marker = "left alone";
    // Puts a text in the file that the cache would not write. As long as that text is still there,
    // no store has touched the file. The cache does not notice, because it already holds the
    // values in memory.
    auto overwrite = [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << marker; };
    auto contents = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    overwrite();
    // The result is true here as well, so it says that the value is held and not that something
    // was written.
    EXPECT_TRUE(cache.store("Shop", shop));
    EXPECT_TRUE(cache.store("Shop/Artworks", shop["Artworks"]));
    EXPECT_EQ(contents(), marker);
    // One changed leaf causes a write, and the file is whole again afterwards: the marker is gone
    // and a new instance can parse it.
    EXPECT_TRUE(cache.store("Shop/Fonts", Value(4)));
    EXPECT_NE(contents(), marker);
    EXPECT_EQ(DatabaseCache(file).lookup("Shop/Fonts"), Value(4));
}

// A later launch that gets the same catalogue again answers from the index beside the file
// and does not parse the file; a lookup, a changed value, or a file the index was not
// written for (changed behind its back) reads the file as before.
TEST_F(DatabaseTest, ARelaunchDeliveringWhatTheCacheHoldsDoesNotReadItsFile) {
    const auto file = root() / "c.json";
    const Value shop = Json::parse(R"({"Artworks": {"items": [1, 2]}, "Fonts": 3})").value();
    // A temporary cache writes the file and its index and is then gone, so the instances below
    // start with nothing in memory.
    ASSERT_TRUE(DatabaseCache(file).store("Shop", shop));
    ASSERT_TRUE(std::filesystem::exists(DatabaseCache::indexFile(file)));
    std::vector<std::string> warnings;
    log::setSink([&](log::Level level, const std::string& line) {
        if (level == log::Level::Warning) warnings.push_back(line);
    });
    auto breakFile = [&] {
        // Both are noted before the file is overwritten, because writing changes the modification
        // time, which then has to be set back.
        const auto time = std::filesystem::last_write_time(file);
        const auto size = std::filesystem::file_size(file);
        // Same size and time: as the index knows it, but no longer readable.
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, '#'); }
        std::filesystem::last_write_time(file, time);
    };
    {
        SCOPED_TRACE("the same value again");
        breakFile();
        // A new instance has to consult either the index or the file. The file is filled with #
        // characters and would cause a warning if parsed, so the absence of warnings shows that
        // the index was enough.
        DatabaseCache cache(file);
        EXPECT_TRUE(cache.store("Shop", shop));
        EXPECT_TRUE(warnings.empty()) << "the file was read";
        // Looking up reads it: the broken file is set aside, as at any read.
        EXPECT_FALSE(cache.lookup("Shop"));
        EXPECT_EQ(warnings.size(), 1u);
    }
    // Removed while warnings still exists; the remaining cases do not look at the log.
    log::setSink({});
    std::filesystem::remove(root() / "c.json.corrupt");
    {
        SCOPED_TRACE("a changed value");
        // The broken file was set aside by the lookup above, so this store begins again with a
        // good file and index.
        ASSERT_TRUE(DatabaseCache(file).store("Shop", shop));
        // The index can tell that the value differs but does not replace the content. The rest of
        // the file has to be read and merged, or the artworks checked below would be lost.
        ASSERT_TRUE(DatabaseCache(file).store("Shop/Fonts", Value(4)));
        EXPECT_EQ(DatabaseCache(file).lookup("Shop")->operator[]("Fonts"), Value(4));
        // The last segment is a position in the list [1, 2], counted from 0, so 1 selects the
        // value 2.
        EXPECT_EQ(DatabaseCache(file).lookup("Shop/Artworks/items/1"), Value(2));
    }
    {
        SCOPED_TRACE("the file changed behind the index");
        {
            // Valid JSON this time, but not the file the index was written for. Trusting the index
            // would make the cache believe that it still holds the catalogue.
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << R"({"version": 1, "nodes": {"Shop": 7}})";
        }
        DatabaseCache cache(file);
        EXPECT_EQ(cache.lookup("Shop"), Value(7));
        // The index beside the file still describes this very value. The store must write it all
        // the same, because the file now says 7.
        ASSERT_TRUE(cache.store("Shop", shop));
        EXPECT_EQ(DatabaseCache(file).lookup("Shop"), shop);
    }
}

TEST_F(DatabaseTest, RestBackendReadsNodesFromALocalServer) {
    services_test::LocalHttpServer local;
    // Atomic because the handler counts on threads of the server while the test reads the total.
    std::atomic<int> hits{0};
    local.server().Get(R"(/(.*)\.json)", [&](const httplib::Request& req, httplib::Response& res) {
        ++hits;
        // The captured path lacks the leading slash and the .json ending. The branches below
        // accept the name with a space in either its encoded or its decoded form.
        auto path = req.matches[1].str();
        if (path == "Shop/Artworks")
            res.set_content(R"({"items": [{"category": "Party", "items": 12}]})", "application/json");
        else if (path == "Promotion/Promotions")
            res.set_content("null", "application/json");
        else if (path == "Spaced%20Name" || path == "Spaced Name")
            res.set_content("\"ok\"", "application/json");
        else
            res.status = 500;
    });
    local.start();

    // The base is given with a trailing slash here, and the URLs must still contain a single one.
    // The root has an empty name, so its address is just the ending after the slash.
    RestDatabaseBackend probe(local.base() + "/");
    EXPECT_EQ(probe.urlForPath("Spaced Name"), local.base() + "/Spaced%20Name.json");
    EXPECT_EQ(probe.urlForPath(""), local.base() + "/.json");

    auto db = Database::create(std::make_shared<RestDatabaseBackend>(local.base()));
    // Needed for the last step of this test, where the server is gone and the cache has to answer.
    db->setPersistenceEnabled(true);
    std::optional<DataSnapshot> artworks, promotions, spaced;
    std::optional<ServiceError> failure;
    db->reference()
        .child("Shop/Artworks")
        .observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) { artworks = s; });
    db->reference()
        .child("Promotion/Promotions")
        .observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) { promotions = s; });
    db->reference().child("Spaced Name").observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) {
        spaced = s;
    });
    // No branch of the handler knows this path, so the server answers with status 500, which has
    // to reach the caller as an error.
    db->reference().child("Fails").getData(
        [&](std::optional<ServiceError> e, const DataSnapshot&) { failure = e; });
    settle();
    ASSERT_TRUE(artworks);
    EXPECT_EQ(artworks->childSnapshot("items/0/items").value(), Value(12));
    ASSERT_TRUE(promotions);
    // A body of null is a successful answer about an absent node, unlike the failure checked
    // below.
    EXPECT_FALSE(promotions->exists());
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->value(), Value("ok"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, Database::kErrorDomain);
    // Four reads and four requests: the failed one was not repeated.
    EXPECT_EQ(hits.load(), 4);

    // The server goes away: the cached value answers.
    local.stop();
    // The same node as in the first read, now with nobody listening at the address.
    std::optional<DataSnapshot> offline;
    db->reference()
        .child("Shop/Artworks")
        .observeSingleEvent(DataEventType::Value, [&](const DataSnapshot& s) { offline = s; });
    settle();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->childSnapshot("items/0/category").value(), Value("Party"));
}

TEST_F(DatabaseTest, ServersAreHttpsOrThisMachinesAndTheirAnswersNeverQuoteASecret) {
    // Plain http passes for the loopback names alone; a private network address is refused like a
    // public one. An https address is refused too when it carries a query, which is where a
    // credential could sit.
    const std::pair<const char*, bool> addresses[] = {
        {"https://db.example.com/root", true}, {"http://127.0.0.1:8080/db", true},
        {"http://localhost:9/", true},         {"http://db.example.invalid/db", false},
        {"http://10.0.0.2/db", false},         {"https://db.example.com/db?auth=x", false},
        {"ftp://db.example.com/", false},      {"not a url", false},
    };
    for (const auto& [address, acceptable] : addresses) {
        std::string error;
        EXPECT_EQ(RestDatabaseBackend::isAcceptableServerURL(address, &error), acceptable) << address;
        // The message is filled exactly when the address is refused, so callers can show it
        // without a second check.
        EXPECT_EQ(error.empty(), acceptable) << address;
    }
    int asked = 0;
    // The second argument takes the place of the real HTTP request, so the test can count the
    // requests and needs no network.
    RestDatabaseBackend refused("http://db.example.invalid/db", [&](const std::string&, auto) { ++asked; });
    std::optional<DatabaseBackendResult> refusal;
    refused.read("AiArt", [&](DatabaseBackendResult r) { refusal = std::move(r); });
    // There is no settle() before this: the refusal arrives inside the call to read().
    ASSERT_TRUE(refusal);
    EXPECT_FALSE(refusal->ok);
    EXPECT_EQ(asked, 0) << "nothing is asked of a server in clear text";

    // A broken answer that stops inside a key: the error tells where, not what. An answer
    // with anything after its value (a NUL byte too) is as broken.
    for (const std::string& body :
         {std::string(R"({"AiArt": {"apiKey": "sk-live-0123456789SECRET)"),
          std::string(R"({"AiArt": {"apiKey": "SECRET"}})") + '\0' + " trailing garbage {"}) {
        // Answers at once with status 200, so it is the body alone that makes the read fail. The
        // body is copied into the function, which keeps it independent of the loop variable.
        RestDatabaseBackend local("http://127.0.0.1:9/db", [body](const std::string&, auto done) {
            platform::net::HttpResponse response;
            response.status = 200;
            response.body = body;
            done(response);
        });
        std::optional<DatabaseBackendResult> broken;
        local.read("AiArt", [&](DatabaseBackendResult r) { broken = std::move(r); });
        ASSERT_TRUE(broken);
        EXPECT_FALSE(broken->ok) << body;
        EXPECT_NE(broken->error.find("not JSON"), std::string::npos) << broken->error;
        // An excerpt of the document in the error text would carry the key's value into logs, so
        // the message has to do without one.
        EXPECT_EQ(broken->error.find("SECRET"), std::string::npos) << broken->error;
    }
}

// A plain-http database on this machine may send a read on to itself, never across the
// network: the hop to another address (0.0.0.0 names this machine too, so a hop that went
// would be seen here) is refused and nothing is asked there.
TEST_F(DatabaseTest, APlainLoopbackDatabaseCannotRedirectOffThisMachine) {
    services_test::LocalHttpServer local;
    std::vector<std::string> hosts;
    std::mutex mutex;
    local.server().Get(R"(/(.*)\.json)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            // The Host header tells under which name the client reached the server, which is what
            // separates the allowed hop from the forbidden one when both end at this machine.
            hosts.push_back(req.get_header_value("Host"));
        }
        const auto path = req.matches[1].str();
        const std::string port = req.get_header_value("Host").substr(req.get_header_value("Host").find(':'));
        if (path == "Away")
            res.set_redirect("http://0.0.0.0" + port + "/Here.json");
        else if (path == "Near")
            res.set_redirect("http://localhost" + port + "/Here.json");
        else
            res.set_content("\"here\"", "application/json");
    });
    local.start();
    RestDatabaseBackend backend(local.base());
    std::optional<DatabaseBackendResult> away, near;
    backend.read("Away", [&](DatabaseBackendResult r) { away = std::move(r); });
    backend.read("Near", [&](DatabaseBackendResult r) { near = std::move(r); });
    settle();
    ASSERT_TRUE(away && near);
    EXPECT_FALSE(away->ok);
    // The refusal names the host it would not follow, so the cause can be found from the error.
    EXPECT_NE(away->error.find("0.0.0.0"), std::string::npos) << away->error;
    EXPECT_TRUE(near->ok) << near->error;
    std::lock_guard lock(mutex);
    for (const auto& host : hosts)
        EXPECT_EQ(host.rfind("0.0.0.0", 0), std::string::npos) << "a request went to " << host;
    // The requests are Away, Near, and Here after the permitted hop. The refused redirect adds no
    // fourth.
    EXPECT_EQ(hosts.size(), 3u);
}

// A database server whose certificate comes from a private authority: read only when the
// host names that authority for it, refused against the system's roots, and the authority
// trusted for the database server only (it goes when the server setting does).
TEST_F(DatabaseTest, TheDefaultServerMayBeTrustedThroughAPrivateAuthority) {
    // The certificates are shared test material; without them the TLS server below could not
    // start, so the test stops here if they are not ok.
    const auto& certificates = test_support::TestCertificates::shared();
    ASSERT_TRUE(certificates.ok);
    test_support::LocalServer local(std::make_unique<httplib::SSLServer>(certificates.serverCert.c_str(),
                                                                         certificates.serverKey.c_str()));
    local.server().Get("/Inspiration.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"name": "first"}])", "application/json");
    });
    local.start();
    const std::string url = local.url("", "https");

    struct Case {
        const char* name;
        std::filesystem::path ca;
        bool read;
    };
    // The server and the address stay the same in all three cases, so the outcome depends on the
    // authority file alone. The last file is a certificate, but not one that vouches for this
    // server.
    const Case cases[] = {{"system roots", {}, false},
                          {"the private authority", certificates.caFile, true},
                          {"a file without that authority", certificates.otherNameCert, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes effect on the shared default database, so each case replaces the setting of the
        // one before it.
        Database::setDefaultURL(url, c.ca);
        std::optional<ServiceError> error;
        std::optional<DataSnapshot> answer;
        Database::database()
            ->reference()
            .child("Inspiration")
            .getData([&](std::optional<ServiceError> e, const DataSnapshot& s) {
                error = e;
                answer = s;
            });
        settle();
        // Checks first that the callback ran at all; otherwise the missing error in the next line
        // could be mistaken for a successful read.
        ASSERT_TRUE(answer || error);
        EXPECT_EQ(!error, c.read);
        if (c.read) {
            EXPECT_EQ(answer->childSnapshot("0/name").value(), Value("first"));
        }
    }
    // Back to the bundled snapshot and then the same server again: the authority went with
    // the first setting.
    Database::setDefaultURL(std::nullopt);
    // The same address without an authority file. If the earlier authority were still remembered,
    // this read would succeed.
    Database::setDefaultURL(url);
    std::optional<ServiceError> error;
    Database::database()
        ->reference()
        .child("Inspiration")
        .getData([&](std::optional<ServiceError> e, const DataSnapshot&) { error = e; });
    settle();
    EXPECT_TRUE(error);
    // The default database outlives this test, so it is returned to the bundled snapshot for the
    // tests that follow.
    Database::setDefaultURL(std::nullopt);
}

TEST_F(DatabaseTest, TheDefaultDatabaseUsesTheBundledSnapshotUnlessAServerIsSet) {
    auto db = Database::database();
    // Repeated calls give the same object, so code in different places shares its observers and
    // writes.
    EXPECT_EQ(db, Database::database());
    EXPECT_NE(db->backend()->description().find("RealtimeDatabase.json"), std::string::npos);
    // db was obtained before this call and is not fetched again. The setting exchanges the backend
    // inside the existing database, so pointers already held follow it. Nothing is read from the
    // address; the description is enough to tell the backends apart.
    Database::setDefaultURL("http://127.0.0.1:9");
    EXPECT_NE(db->backend()->description().find("127.0.0.1"), std::string::npos);
    Database::setDefaultURL(std::nullopt);
    EXPECT_NE(db->backend()->description().find("RealtimeDatabase.json"), std::string::npos);
}

} // namespace
