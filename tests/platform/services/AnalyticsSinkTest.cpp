/*
 * Checks the analytics log both as a file of JSON lines and as the list of events kept in memory.
 * Tests log through an AnalyticsSink, then read the file back with lines() or ask the sink for
 * recordedEvents(). The file's place follows the current sandbox root, so tests move the root to
 * get a fresh file or to see the sink follow it. Fixed dates make the written times predictable.
 */
#include "platform/services/AnalyticsSink.h"
#include "ServicesTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace platform::foundation;
using namespace platform::services;

namespace {

class AnalyticsSinkTest : public services_test::ServicesTest {
protected:
    // An empty function drops the date a test may have fixed, which would otherwise reach into
    // later tests.
    void TearDown() override {
        WallClock::setNowFunction({});
        services_test::ServicesTest::TearDown();
    }
    // Asks for the path on each call, so it reads the file under the root set at that moment. A
    // file that is not there gives an empty list.
    static std::vector<std::string> lines() {
        std::ifstream in(AnalyticsSink::eventsFilePath());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(AnalyticsSinkTest, AppendsOneJsonLinePerEventInTheSandboxLibrary) {
    AnalyticsSink sink;
    // The half second shows that fractions of a second reach the file.
    WallClock::setFixedDate(Date{1700000000.5});
    sink.logEvent("APP_LAUNCHED", {{"SOURCE", "DIRECT"}, {"LAUNCH_NUMBER", "1"}});
    WallClock::setFixedDate(Date{1700000001});
    sink.logEvent("FACEBOOK_INSTALLED");

    EXPECT_EQ(AnalyticsSink::eventsFilePath(), root() / "Library" / "Analytics" / "events.jsonl");
    auto text = lines();
    ASSERT_EQ(text.size(), 2u);
    // Compared as text to pin the layout: event, attributes, time, with the attributes sorted by
    // key although SOURCE was given first.
    EXPECT_EQ(
        text[0],
        R"({"event":"APP_LAUNCHED","attributes":{"LAUNCH_NUMBER":"1","SOURCE":"DIRECT"},"time":1700000000.5})");
    auto second = Json::parse(text[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["event"], Value("FACEBOOK_INSTALLED"));
    // An event logged without attributes still writes an empty dictionary, so readers find the key
    // on both lines.
    EXPECT_TRUE((*second)["attributes"].isDictionary());
    EXPECT_EQ((*second)["attributes"].size(), 0u);
    EXPECT_DOUBLE_EQ((*second)["time"].toDouble(), 1700000001.0);

    auto recorded = sink.recordedEvents();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].attributes.at("SOURCE"), Value("DIRECT"));
    sink.clear();
    EXPECT_TRUE(sink.recordedEvents().empty());
    EXPECT_EQ(lines().size(), 2u) << "clearing memory keeps the file";
}

TEST_F(AnalyticsSinkTest, FollowsTheSandboxRootAndKeepsAnEscapedLineWhole) {
    AnalyticsSink sink;
    // A raw line break here would split the event over two lines, and the count of one below would
    // fail.
    sink.logEvent("A", {{"Value", "line\nbreak \"quoted\""}});
    auto other = root() / "other";
    // The root changes under a living sink, so the path has to be worked out again for the next
    // event.
    Sandbox::setRoot(other);
    sink.logEvent("B");
    EXPECT_TRUE(std::filesystem::exists(other / "Library" / "Analytics" / "events.jsonl"));
    // lines() looks under the current root, so the first one is put back before reading. One line
    // there means that B went to the other file alone.
    Sandbox::setRoot(root());
    auto text = lines();
    ASSERT_EQ(text.size(), 1u);
    auto parsed = Json::parse(text[0]);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["attributes"]["Value"], Value("line\nbreak \"quoted\""));
}

TEST_F(AnalyticsSinkTest, ALineWritesItsTextsExactlyAsAJsonDocumentWould) {
    // Whatever the texts hold, the line reads back as the document of the same event.
    const std::vector<std::string> texts = {"SAVE_CLICKED",
                                            "",
                                            "quote \" and back\\slash",
                                            "tab\tline\nreturn\rbell\x07\x1f del\x7f",
                                            "\b\f",
                                            "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xa8",
                                            "broken \xc3 utf-8 \xff"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The same text serves as event name, attribute key and attribute value, so escaping is
        // tested in all three places, beside an integer, a real and a boolean.
        AnalyticsEvent event{
            text, {{text, Value(text)}, {"N", Value(3)}, {"F", Value(1.5)}, {"B", Value(true)}}, 1.8e9};
        // Joined from separately serialized parts to fix the order event, attributes, time,
        // whatever order a serialized dictionary would choose.
        const std::string expected = "{\"event\":" + Json::serialize(Value(event.name)) +
                                     ",\"attributes\":" + Json::serialize(Value(event.attributes)) +
                                     ",\"time\":" + Json::serialize(Value(event.time)) + "}";
        EXPECT_EQ(AnalyticsSink::jsonLine(event), expected);
    }
}

TEST_F(AnalyticsSinkTest, AnEventsFileRemovedMovedOrReplacedIsNoticedAndTheNextEventStartsANewOne) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> change;
        std::vector<std::string> atPath; // events in the file at the path afterwards
    };
    // Reduces the file to its event names. Lines that do not parse are left out, so a broken line
    // shows as a missing name.
    auto names = [] {
        std::vector<std::string> out;
        for (const auto& line : lines())
            if (auto v = Json::parse(line)) out.push_back((*v)["event"].toString());
        return out;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& f) { fs::remove(f); }, {"B"}},
        {"moved away", [](const fs::path& f) { fs::rename(f, f.string() + ".old"); }, {"B"}},
        {"replaced by a rename",
         [](const fs::path& f) {
             // The temporary stream closes at the end of this statement, so the text is complete
             // before the rename puts it in place of the file the sink was using.
             std::ofstream(f.string() + ".new") << "{\"event\":\"R\",\"attributes\":{},\"time\":1}\n";
             fs::rename(f.string() + ".new", f);
         },
         {"R", "B"}},
        {"its folder moved away",
         [](const fs::path& f) { fs::rename(f.parent_path(), f.parent_path().string() + ".old"); },
         {"B"}},
        {"its folder removed", [](const fs::path& f) { fs::remove_all(f.parent_path()); }, {"B"}},
        {"a folder above moved away",
         [](const fs::path& f) {
             // The file is Library/Analytics/events.jsonl, so two steps up is Library: the folder
             // that moves is not the file's own parent.
             const fs::path library = f.parent_path().parent_path();
             fs::rename(library, library.string() + ".old");
         },
         {"B"}},
        // A change that leaves the file in place keeps appending to it.
        {"its mode changed",
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write); },
         {"A", "B"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own root, such as case0, so files left behind by one change cannot be
        // counted in the next.
        Sandbox::setRoot(root() / ("case" + std::to_string(n++)));
        AnalyticsSink sink;
        // Logged before the change so that the sink already has a file in use, which is the
        // situation under test.
        sink.logEvent("A");
        ASSERT_EQ(names(), std::vector<std::string>{"A"});
        c.change(AnalyticsSink::eventsFilePath());
        sink.logEvent("B");
        EXPECT_EQ(names(), c.atPath);
        // B may be the event that makes the sink start a new file; C shows that it then goes on
        // with that file and does not replace it again.
        sink.logEvent("C");
        auto withC = c.atPath;
        withC.push_back("C");
        EXPECT_EQ(names(), withC) << "the new file stays in use";
    }
}

TEST_F(AnalyticsSinkTest, ConcurrentWritersNeverInterleaveLines) {
    AnalyticsSink sink;
    std::vector<std::thread> threads;
    // The number t is copied because the loop changes it while threads run; the sink is shared by
    // reference and outlives them through the joins below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&sink, t] {
            for (int i = 0; i < 50; ++i)
                sink.logEvent("E" + std::to_string(t), {{"i", std::to_string(i)}});
        });
    for (auto& th : threads)
        th.join();
    auto text = lines();
    // Four threads with 50 events each give 200 lines. Mixed writes would change this count or
    // leave a line that does not parse.
    ASSERT_EQ(text.size(), 200u);
    for (const auto& line : text)
        EXPECT_TRUE(Json::parse(line)) << line;
    EXPECT_EQ(sink.recordedEvents().size(), 200u);
}

TEST_F(AnalyticsSinkTest, MemoryKeepsOnlyTheLastEventsAndConfigureRecordsTheOptionsFile) {
    AnalyticsSink sink;
    // With room for two, the third event pushes out the oldest, so A is gone from memory.
    sink.setMemoryLimit(2);
    for (const char* name : {"A", "B", "C"})
        sink.logEvent(name);
    auto recorded = sink.recordedEvents();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].name, "B");
    EXPECT_EQ(recorded[1].name, "C");

    EXPECT_FALSE(sink.isConfigured());
    // The test creates no file at this path: configuring records the path and marks the sink
    // configured.
    sink.configure("/bundle/Options-Dev.plist");
    EXPECT_TRUE(sink.isConfigured());
    EXPECT_EQ(sink.optionsPath(), "/bundle/Options-Dev.plist");
}

} // namespace
