// The snapshot kept compact answers every read as the whole parsed tree would.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/Database.h"
#include "platform/services/DatabasePath.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace platform::foundation;
using namespace platform::services;

namespace {

// Lists in both shapes, a null entry, repeated records, a key given twice, unicode keys,
// numbers at their limits and empty containers.
constexpr const char* kFixture = R"({
  "Shop": {"Artworks": {"order": 4, "items": [
      {"category": "Party", "items": 12, "colorable": false, "detail": {"count": 2}},
      {"category": "Zoo", "items": 3, "colorable": false, "detail": {"count": 2}},
      null,
      {"category": "Été", "items": 1, "colorable": true, "detail": {"count": 2}}]},
    "Fonts": {"items": {"b": {"t": 1}, "a": {"t": 2}, "10": {"t": 3}, "9": {"t": 4}, "x": null}}},
  "Nums": {"big": 18446744073709551615, "min": -9223372036854775808, "real": 1.5, "exp": 1e3,
           "negZero": -0.0, "int": 42, "yes": true, "no": null},
  "Ünïcode": {"ключ": "значение", "日本": [1, 2, 3], "": "empty key"},
  "dup": {"k": 1, "a": 0, "k": 2},
  "same": [{"x": [1, 2]}, {"x": [1, 2]}, {"x": [1, 2, 3]}],
  "empty": {}, "emptyList": []
})";

// Loads one fixture text twice: through the backend under test, and as a plain Value parsed by
// Json. The tests ask both the same question and expect equal answers, so the parsed tree serves
// as the reference and few results are written out by hand.
class BundledSnapshotTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, which keeps the folder in place until the backend is
    // gone.
    platform_test::TempDir dir;
    std::shared_ptr<BundledSnapshotBackend> backend;
    Value tree;

    void SetUp() override {
        const auto file = dir.path() / "snapshot.json";
        // The temporary stream closes at the end of this statement, so the backend opens a
        // complete file.
        std::ofstream(file) << kFixture;
        backend = std::make_shared<BundledSnapshotBackend>(file);
        // A fatal failure here keeps the test body from running against a backend without a
        // document.
        ASSERT_TRUE(backend->loadedSuccessfully()) << backend->loadError();
        tree = *Json::parse(kFixture);
    }

    // Turns the callback into a return value. The wait is essential: the callback runs on a worker
    // and writes to the local answer, which has to be filled before it is returned.
    DatabaseBackendResult read(const std::string& path) {
        DatabaseBackendResult answer;
        backend->read(path, [&](DatabaseBackendResult r) { answer = std::move(r); });
        platform::foundation::dispatch::waitForBackgroundWork();
        return answer;
    }
    // Waits for the worker for the same reason as read().
    DatabaseBackendResult readRange(const std::string& path, const DatabaseKeyRange& range) {
        DatabaseBackendResult answer;
        backend->readKeyRange(path, range, [&](DatabaseBackendResult r) { answer = std::move(r); });
        platform::foundation::dispatch::waitForBackgroundWork();
        return answer;
    }
};

TEST_F(BundledSnapshotTest, ReadsAnswerAsTheParsedTree) {
    // Beside plain nodes the list holds a null entry (items/2), an index past the end (items/4),
    // index spellings that differ from the usual (01 and -1), a step below a number
    // (Nums/int/deeper) and paths that lead nowhere.
    for (const char* path : {"",
                             "Shop",
                             "Shop/Artworks/items",
                             "Shop/Artworks/items/0/category",
                             "Shop/Artworks/items/2",
                             "Shop/Artworks/items/3/category",
                             "Shop/Artworks/items/4",
                             "Shop/Artworks/items/01",
                             "Shop/Artworks/items/-1",
                             "Shop/Fonts/items",
                             "Shop/Fonts/items/10/t",
                             "Nums",
                             "Nums/big",
                             "Nums/min",
                             "Nums/negZero",
                             "Nums/no",
                             "Nums/int/deeper",
                             "Ünïcode",
                             "Ünïcode/ключ",
                             "Ünïcode/日本/2",
                             "dup",
                             "dup/k",
                             "same",
                             "same/1/x",
                             "empty",
                             "emptyList",
                             "missing",
                             "missing/deep/path"}) {
        SCOPED_TRACE(path);
        const auto answer = read(path);
        // A path that leads nowhere is still a successful read; its absence shows in the value.
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.value, DatabasePath::valueAt(tree, path));
    }
    // Spot checks that the parsed tree itself reads as meant.
    EXPECT_EQ(read("dup/k").value, Value(2));
    // 18446744073709551615 is beyond the largest signed 64-bit integer, so it is held as a real,
    // while the smallest one in the next check stays an exact integer.
    EXPECT_TRUE(read("Nums/big").value.isReal());
    EXPECT_EQ(read("Nums/min").value, Value(std::numeric_limits<std::int64_t>::min()));
    // The null entry takes up index 2, so the third record is found at 3.
    EXPECT_EQ(read("Shop/Artworks/items/3/category").value, Value("Été"));
}

// Runs each range through the backend and through DatabaseKeyRange::select on the parsed node.
// select() is the one definition of order and bounds here, so a change to its rules has to reach
// the backend too.
TEST_F(BundledSnapshotTest, KeyRangesAnswerAsTheRangeOfTheParsedTree) {
    struct Case {
        const char* path;
        // A bound that is not set leaves that side of the range open.
        std::optional<std::string> start, end;
    };
    // The list has indexes 0 to 3, so 5 to 9 lies wholly past its end. The range from 9 to 10
    // tells number order from text order, since as text 10 sorts before 9. Ranges are also asked
    // of a plain number, an empty object and a missing path.
    for (const auto& c : std::vector<Case>{{"Shop/Artworks/items", {}, {}},
                                           {"Shop/Artworks/items", "1", {}},
                                           {"Shop/Artworks/items", "1", "3"},
                                           {"Shop/Artworks/items", {}, "1"},
                                           {"Shop/Artworks/items", "2", "2"},
                                           {"Shop/Artworks/items", "5", "9"},
                                           {"Shop/Fonts/items", {}, {}},
                                           {"Shop/Fonts/items", "9", "10"},
                                           {"Shop/Fonts/items", "a", {}},
                                           {"Nums", "n", {}},
                                           {"Ünïcode", "z", {}},
                                           {"Nums/int", {}, {}},
                                           {"empty", {}, {}},
                                           {"missing", {}, {}}}) {
        SCOPED_TRACE(std::string(c.path) + " [" + c.start.value_or("") + ", " + c.end.value_or("") + "]");
        const DatabaseKeyRange range{c.start, c.end};
        const auto answer = readRange(c.path, range);
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.value, range.select(DatabasePath::valueAt(tree, c.path)));
    }
}

// A read asked on the main thread once the document is in is still answered on a worker: the
// node's Value (a catalogue's whole list) is never built on the thread that shows the screens.
TEST_F(BundledSnapshotTest, ReadsAreAnsweredOnAWorkerNotOnTheAskingThread) {
    const auto asking = std::this_thread::get_id();
    for (bool range : {false, true}) {
        SCOPED_TRACE(range ? "key range" : "node");
        // Starts as the asking thread, so a callback that does not run fails the check just as one
        // that runs on the wrong thread does.
        std::thread::id answeredOn = asking;
        bool answered = false;
        auto done = [&](DatabaseBackendResult r) {
            answeredOn = std::this_thread::get_id();
            answered = r.ok;
        };
        if (range)
            backend->readKeyRange("Shop/Artworks/items", DatabaseKeyRange{"1", {}}, done);
        else
            backend->read("Shop", done);
        // Both variables are written on a worker, so they are read after this wait.
        platform::foundation::dispatch::waitForBackgroundWork();
        EXPECT_TRUE(answered);
        EXPECT_NE(answeredOn, asking);
    }
}

// Snapshots that read the document in place (what the database hands observers of the bundled
// snapshot) answer every question as a snapshot of the built Value does; a local write on or
// under the path is merged in as before.
TEST_F(BundledSnapshotTest, SnapshotsReadInPlaceAnswerAsSnapshotsOfTheBuiltValue) {
    auto db = Database::create(backend);
    // Fetches a snapshot through the database and settles before returning, because the callback
    // fills a local variable.
    auto getData = [&](const std::string& path) {
        DataSnapshot got;
        db->referenceWithPath(path).getData([&](std::optional<ServiceError> error, const DataSnapshot& s) {
            EXPECT_FALSE(error);
            got = s;
        });
        platform::foundation::dispatch::settle();
        return got;
    };
    // Compares two snapshots and then their children. It is a std::function because a lambda has
    // no name by which to call itself.
    std::function<void(const DataSnapshot&, const DataSnapshot&, int)> same =
        [&](const DataSnapshot& got, const DataSnapshot& want, int depth) {
            SCOPED_TRACE(want.path());
            EXPECT_EQ(got.path(), want.path());
            EXPECT_EQ(got.exists(), want.exists());
            EXPECT_EQ(got.childrenCount(), want.childrenCount());
            const auto gotChildren = got.children(), wantChildren = want.children();
            // Children are compared by position, so their order counts as well as their number.
            // Stopping here on a mismatch keeps the loop below from indexing past the shorter
            // list.
            ASSERT_EQ(gotChildren.size(), wantChildren.size());
            // Goes three levels below the starting node: from the root it reaches Shop, then
            // Artworks, then items. Anything deeper is covered by comparing whole values at the
            // end.
            for (std::size_t i = 0; i < gotChildren.size() && depth < 3; ++i)
                same(gotChildren[i], wantChildren[i], depth + 1);
            // The same names are tried on every node visited, though many do not have them, so
            // lookups that miss are compared along with those that hit, including paths of several
            // steps.
            for (const char* child :
                 {"0", "2", "10", "items", "items/3/category", "k", "x", "missing/deeper", "01"})
                EXPECT_EQ(got.childSnapshot(child).value(), want.childSnapshot(child).value()) << child;
            EXPECT_EQ(got.value(), want.value());
        };
    for (const char* path :
         {"", "Shop", "Shop/Artworks", "Shop/Artworks/items", "Shop/Fonts/items", "Shop/Artworks/items/2",
          "Nums", "Nums/negZero", "Ünïcode", "dup", "same", "empty", "emptyList", "missing"})
        same(getData(path), DataSnapshot(path, DatabasePath::valueAt(tree, path)), 0);

    // Replaces the 4 from the fixture. The checks then read above the write, at it and beside it,
    // so a merge that loses the rest of the document shows as well as one that ignores the write.
    db->referenceWithPath("Shop/Artworks/order").setValue(Value(9));
    platform::foundation::dispatch::settle();
    EXPECT_EQ(getData("Shop").value()["Artworks"]["order"], Value(9));
    EXPECT_EQ(getData("Shop/Artworks/order").value(), Value(9));
    EXPECT_EQ(getData("Shop/Fonts/items/a/t").value(), Value(2));
}

TEST(JsonDocumentTest, SharesEqualRecordsAndRefusesWhatJsonRefuses) {
    // A record repeated many times with one field changed holds the rest once.
    std::string list = "[";
    // Only the number in the title changes from record to record, so the other fields are equal
    // 2000 times over. The comma goes before each record but the first.
    for (int i = 0; i < 2000; ++i)
        list += std::string(i ? "," : "") + R"({"title": "Pack )" + std::to_string(i) +
                R"(", "detail": {"count": 3, "directory": "hearts"}, "colorable": false, "thumb": "t.png"})";
    list += "]";
    auto document = JsonDocument::parse(list);
    ASSERT_TRUE(document);
    // Sharing must not show in what is read: the whole list still equals the ordinary parse.
    EXPECT_EQ(document->value(document->root()), *Json::parse(list));
    // Its title, its own record and links: a copy of the shared fields would cost several times this.
    EXPECT_LT(document->byteSize(), 2000u * 96);

    // Two levels beyond the permitted depth, with brackets that match, so the nesting alone is the
    // reason to refuse it.
    std::string deep(Json::kMaxDepth + 2, '[');
    deep += std::string(Json::kMaxDepth + 2, ']');
    for (const std::string& bad : {std::string(), std::string("{"), std::string("[1,]"),
                                   std::string(R"({"a": 1e309})"), std::string("nul"), deep}) {
        // Cut short because the nested text would flood the trace.
        SCOPED_TRACE(bad.substr(0, 20));
        std::string expected, got;
        EXPECT_FALSE(Json::parse(bad, &expected));
        EXPECT_FALSE(JsonDocument::parse(bad, &got));
        // The messages have to match word for word, so callers can swap one parser for the other
        // without seeing a different error.
        EXPECT_EQ(got, expected);
    }
}

// Whatever the text and however it is cut into pieces, the document reads what Json::parse
// reads, and refuses what it refuses.
TEST(JsonDocumentTest, ReadsExactlyWhatJsonReadsWhereverTheTextIsCut) {
    const std::string longText(70000, 'x'); // longer than one window of the source
    // Accepted texts come first and refused ones after, but the verdict and the value are taken
    // from Json::parse, not from the group a text stands in. The long strings force a single token
    // to cross from one window of the source into the next.
    const std::vector<std::string> texts = {
        kFixture, "\xEF\xBB\xBF {\"bom\": true}",
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u65e5\uD83D\uDE00", "\u0000", "Ω≈ç√ 😀 日本"])",
        "[\"" + longText + "\", \"" + longText + "\\n\"]",
        R"([0, -0, 1, -1, 9223372036854775807, -9223372036854775808, 9223372036854775808,
            18446744073709551616, -9223372036854775809, 123456789012345678901234567890,
            1.0, -0.0, 0.5e-3, 1E+2, 2.2250738585072014e-308, 4.9e-324, 1e-400, 1.7976931348623157e308])",
        "  [ ]  ", "{}", "\"just a string\"", "12", "true", "null",
        // Refused.
        "", "   ", "[", "]", "[1,]", "{\"a\":}", "{\"a\" 1}", "{1: 2}", "[1 2]", "{\"a\": 1,}", "01", "-",
        "1.", "1e", ".5", "+1", "1e309", "-1e309", "nul", "tru", "[True]", "\"open", "\"bad \\x escape\"",
        "\"tab\there\"", "\"\\uD800\"", "\"\\uDC00\"", "\"\\uD800\\u0041\"", "\"\\u12G4\"", "\"\xC3\"",
        "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xFF\"", "[1] x", "{} {}", "\xEF\xBB",
        "[\"" + longText + "\xE9\"]"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string jsonError;
        const auto expected = Json::parse(text, &jsonError);
        std::string error;
        const auto whole = JsonDocument::parse(text, &error);
        // Checked fatally because the next step dereferences both results.
        ASSERT_EQ(whole.has_value(), expected.has_value()) << error;
        if (expected)
            EXPECT_EQ(whole->value(whole->root()), *expected);
        else
            EXPECT_EQ(error, jsonError);
        // One byte at a time cuts inside every escape, number and multi-byte character. 3 and 17
        // put the cuts at shifting places, and 65536 lets the reader's own capacity or the end of
        // the text decide.
        for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(17), std::size_t(1) << 16}) {
            SCOPED_TRACE(piece);
            std::size_t at = 0;
            // A source copies at most capacity bytes into the buffer and returns how many; 0 means
            // the end and a negative number a failure.
            const JsonDocument::Source source = [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
                // The smallest of the three wins. For the text 12 and a piece of 3, the first call
                // gives 2 bytes and the next gives 0, which ends the text.
                const std::size_t n = std::min({piece, capacity, text.size() - at});
                std::copy_n(text.data() + at, n, buffer);
                at += n;
                return std::ptrdiff_t(n);
            };
            // For text read in pieces a message has to be present but need not equal the one from
            // Json::parse, unlike the whole-text case above.
            std::string pieceError;
            const auto read = JsonDocument::parse(source, &pieceError);
            ASSERT_EQ(read.has_value(), expected.has_value()) << pieceError;
            if (expected)
                EXPECT_EQ(read->value(read->root()), *expected);
            else
                EXPECT_FALSE(pieceError.empty());
        }
    }

    // A source that fails part-way says so, rather than calling the text malformed.
    int calls = 0;
    std::string error;
    EXPECT_FALSE(JsonDocument::parse(
        [&](char* buffer, std::size_t) -> std::ptrdiff_t {
            // The first call hands over an opening bracket and the second fails. Taken as an end,
            // that would be an unfinished list, so the message shows which of the two was
            // reported.
            if (calls++ > 0) return -1;
            buffer[0] = '[';
            return 1;
        },
        &error));
    EXPECT_EQ(error, "the document cannot be read");
}

// Saved and mapped back, the document reads as parsed; a copy saved for another stamp, cut
// short or damaged anywhere is refused or, where the damage still holds together, read
// without a read outside the file.
TEST(JsonDocumentTest, ASavedDocumentMapsBackAndADamagedOneCannotMisleadAReader) {
    platform_test::TempDir dir;
    const auto document = JsonDocument::parse(kFixture);
    ASSERT_TRUE(document);
    const auto file = dir / "saved.document";
    std::string error;
    // The stamp is saved with the document and has to be given again when mapping; it ties the
    // copy to what it was made from.
    ASSERT_TRUE(document->save(file, "stamp 1", &error)) << error;
    const auto mapped = JsonDocument::map(file, "stamp 1", &error);
    ASSERT_TRUE(mapped) << error;
    EXPECT_EQ(mapped->value(mapped->root()), *Json::parse(kFixture));
    // The mapped copy takes the same number of bytes as the parsed one, so the size reported does
    // not depend on where the document came from.
    EXPECT_EQ(mapped->byteSize(), document->byteSize());
    // The file itself is intact; the stamp alone is reason to refuse it, and the message has to
    // say so.
    EXPECT_FALSE(JsonDocument::map(file, "stamp 2", &error));
    EXPECT_NE(error.find("another version"), std::string::npos) << error;
    EXPECT_FALSE(JsonDocument::map(dir / "missing.document", "stamp 1"));

    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto damagedFile = dir / "damaged.document";
    // Overwrites the same file on each call, so a document mapped by an earlier call has to be
    // gone first: shortening a file under a live mapping makes reads from it fail. The callers
    // below drop each result before the next call.
    auto mapBytes = [&](const std::string& text) {
        std::ofstream(damagedFile, std::ios::binary | std::ios::trunc) << text;
        return JsonDocument::map(damagedFile, "stamp 1");
    };
    // Tries every fifth length from an empty file up to just short of the full one; none may be
    // accepted.
    for (std::size_t length = 0; length < bytes.size(); length += 5)
        EXPECT_FALSE(mapBytes(bytes.substr(0, length))) << length;
    // Extra bytes at the end are refused too, even zeros, so the length has to fit exactly and not
    // merely suffice.
    EXPECT_FALSE(mapBytes(bytes + std::string(8, '\0')));
    int refused = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Flips four bits of one byte, so the byte is sure to change. Every position gets its
        // turn, each time starting from an undamaged copy.
        damaged[at] = char(damaged[at] ^ 0x5A);
        // Damage may leave a file that still maps, for instance with a changed letter in a string.
        // Building the whole value then visits the document from its root, so a bad link would be
        // followed here.
        if (auto read = mapBytes(damaged))
            (void)read->value(read->root()); // reads only inside the file (the sanitizers' build checks)
        else
            ++refused;
    }
    // How many are refused depends on the layout, so the test asks only that some are.
    EXPECT_GT(refused, 0);
}

// A large snapshot is saved compact in the sandbox's caches once read; later backends map that
// copy while the file stays the same, and read the file again once it changes or the copy is
// damaged.
TEST(BundledSnapshotCacheTest, ALargeSnapshotIsReadOnceAndMappedUntilItChanges) {
    // No fixture is used, so the test sets the sandbox itself and has to undo that at the end.
    platform_test::TempDir dir;
    Sandbox::setRoot(dir / "sandbox");
    const auto file = dir / "snapshot.json";
    std::ofstream(file) << kFixture;
    // Builds a new backend on each call, so nothing kept in memory by the last one can answer. The
    // value tells where the answer came from: 4 from the first text, 5 from the rewritten one.
    auto orderSeen = [&] {
        // Documents of any size are saved here.
        BundledSnapshotBackend backend(file, 0);
        DatabaseBackendResult answer;
        backend.read("Shop/Artworks/order", [&](DatabaseBackendResult r) { answer = std::move(r); });
        platform::foundation::dispatch::waitForBackgroundWork();
        EXPECT_TRUE(answer.ok);
        return answer.value;
    };
    // The error code makes a folder that does not exist count as empty instead of throwing.
    auto savedCopies = [&] {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(Sandbox::caches() / "DatabaseSnapshots", ec))
            found.push_back(entry.path());
        return found;
    };
    EXPECT_EQ(orderSeen(), Value(4));
    ASSERT_EQ(savedCopies().size(), 1u);

    // The same size and time: the saved copy answers (it still says 4).
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string text = kFixture;
    // Replaces ten characters with ten, so the file keeps its size and only its content differs.
    text.replace(text.find("\"order\": 4"), 10, "\"order\": 5");
    {
        // Opened for reading and writing, the file is overwritten in place and not truncated. The
        // block closes it before its times are set, as a later write would move them again.
        std::fstream rewrite(file, std::ios::in | std::ios::out | std::ios::binary);
        rewrite << text;
    }
    // Both times go back to the nanosecond, which makes the changed file look untouched.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The file already says 5, so a 4 can come from nowhere but the saved copy.
    EXPECT_EQ(orderSeen(), Value(4));

    // Changed: read again, and saved anew.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, 0}};
    // One second later is the only difference now, so the time by itself is enough to make the
    // copy stale.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(orderSeen(), Value(5));

    // A damaged copy is passed over for the file, and replaced.
    const auto copies = savedCopies();
    // Still one file after saving anew: the stale copy was replaced and did not pile up beside the
    // new one.
    ASSERT_EQ(copies.size(), 1u);
    const auto whole = std::filesystem::file_size(copies[0]);
    // Half a file cannot be mapped. The backend that last used it is already gone, so no mapping
    // loses its bytes.
    std::filesystem::resize_file(copies[0], whole / 2);
    EXPECT_EQ(orderSeen(), Value(5));
    // The full size is back, which shows that the read before this saved a new copy as well as
    // answering from the file.
    EXPECT_EQ(std::filesystem::file_size(copies[0]), whole);
    EXPECT_EQ(orderSeen(), Value(5));
    // Clears the root, which points into a folder that goes away with this test.
    Sandbox::setRoot({});
}

} // namespace
