/*
 * Follows a downloaded content pack from transfer to announcement, and checks what is left behind
 * when a step refuses it. Some tests hand an archive straight to ShopInfoCenter, while others
 * fetch it from a local server; either way the centre looks up the target folder recorded for the
 * URL, unpacks there and announces the pack. The folder therefore has to be recorded before the
 * archive arrives, and the URL's host must be on the allow list. The last test runs this same
 * binary as two child processes that share a sandbox, to show that a killed download is resumed.
 */
#include "content/ContentPackInstalled.h"
#include "content/SPShopItem.h"
#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/TransferQueue.h"
#include "projects/services/UserPreference.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/platform/LogLines.h"
#include "tests/support/platform/RealTimeBound.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// The process's own environment, which packTestSpawnChild passes on to its children.
extern char** environ;

namespace {

using namespace tintora;
using platform::foundation::Dictionary;
using platform::foundation::NotificationCenter;
namespace dispatch = platform::foundation::dispatch;
namespace fs = std::filesystem;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// "keep" fails for a missing file as well as for an altered one.
std::string packTestRead(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Provides a Filters folder with a file already in it, a second file outside the sandbox's folders
// for packs, and a running list of the packs announced. Tests compare these before and after a
// delivery.
class PackDownloadTest : public content_test::ContentFixture {
protected:
    // The two "keep" files are there to be found untouched: one beside the place where packs are
    // unpacked, the other further up, where an entry that climbs out of the folder might land.
    void SetUp() override {
        ContentFixture::SetUp();
        filters = platform::foundation::Sandbox::documents() / "Filters";
        fs::create_directories(filters);
        std::ofstream(filters / "sentinel.txt") << "keep";
        std::ofstream(root() / "outside.txt") << "keep";
        observer = ContentPackInstalled::observe(
            [this](const ContentPackInstalled& pack) { announced.push_back(pack); });
    }
    // The download of `url` as the queue hands it over: the centre records the item, then
    // receives the archive, then hears that the transfer is done.
    std::shared_ptr<SPShopProgress> deliver(const std::string& url, const fs::path& archive) {
        // The host has to be allowed even though nothing is fetched, since the URLs handed in here
        // point at 127.0.0.1.
        trustTestServerHostOnly();
        auto request = vrnkit::HttpWebRequest::initWithBaseUrl(url);
        request->setPayLoad(
            vrnkit::VRObject::initWithInfo(ContentPackInstalled::filterPack("Autumn").userInfo()));
        // What downloadContentFrom records, without a transfer.
        recordFolder(url);
        // The centre is used after recordFolder, which resets it; a listener obtained earlier
        // would belong to the state that the reset clears.
        auto& center = ShopInfoCenter::shared();
        auto pending = center.progressListener(request);
        center.downloadSucceed(request, archive);
        center.requestDidSucceed(request, "");
        // Unpacking and announcing are queued work, so the caller would otherwise look at the
        // folder too early.
        dispatch::settle();
        return std::static_pointer_cast<SPShopProgress>(pending);
    }
    // Sets the allow list and no certificate, which is enough for tests that make no connection.
    // The list is replaced, not added to.
    void trustTestServerHostOnly() {
        platform::services::BuildSettings::shared().setValue(
            platform::services::BuildSettings::kContentHostAllowList,
            platform::foundation::Array{platform::foundation::Value(std::string("127.0.0.1"))});
    }
    // Adds one URL to the stored map and keeps the entries already there, starting from an empty
    // map when none is stored. Writing the defaults has no effect on a centre that has already
    // read them, hence the reset at the end.
    void recordFolder(const std::string& url) {
        auto stored =
            platform::foundation::UserDefaults::standard().objectForKey(ShopInfoCenter::kSavePathMapKey);
        Dictionary map = stored.asDictionary() ? *stored.asDictionary() : Dictionary{};
        map[url] = filters.string();
        platform::foundation::UserDefaults::standard().setObject(ShopInfoCenter::kSavePathMapKey, map);
        ShopInfoCenter::shared().reset(); // the centre reads the map as a new launch would
    }

    fs::path filters;
    // Filled by the observer in the order of arrival. Tests that deliver more than once clear it
    // in between or rely on that order.
    std::vector<ContentPackInstalled> announced;
    // Declared after `announced`, so it is destroyed before the vector that its callback appends
    // to.
    platform::foundation::ObserverToken observer;
};

TEST_F(PackDownloadTest, HostileArchivesAreRefusedWithTheirReason) {
    using zip_fixture::Entry;
    const fs::path a = root() / "archives";
    fs::create_directories(a);
    auto entry = [](std::string name, std::string data = "x") {
        return zip_fixture::file(std::move(name), data);
    };
    // The mode holds the file type as well as the permissions. With S_IFLNK the entry is a
    // symbolic link, and its data is the path the link points to.
    auto withMode = [&](std::string name, unsigned mode, std::string data) {
        Entry e = entry(std::move(name), std::move(data));
        e.unixMode = mode;
        return e;
    };
    // The entry really holds 100,000 bytes, a hundred times what its header will claim.
    Entry lying = entry("Autumn/lut.png", std::string(100000, 'q'));
    lying.declaredSize = 1000; // the header says 1000 bytes
    // Here the size is right and the checksum alone is wrong, so the refusal cannot come from a
    // length check.
    Entry badCrc = entry("Autumn/lut.png", "some lookup bytes");
    badCrc.declaredCrc = 0x12345678;
    // A valid archive with two uses: cut in half it makes the truncated row, and whole it is
    // delivered after the loop.
    ASSERT_TRUE(zip_fixture::write(a / "good.zip", {entry("Autumn/a.png", std::string(50000, 'g'))}));

    // `make` writes the archive to the path it is given and says whether that worked, so a broken
    // fixture is not mistaken for a refusal. `reason` is a part of the message, looked for both in
    // the log and in the listener's failure.
    struct Row {
        const char* label;
        std::function<bool(const fs::path&)> make;
        const char* reason;
    };
    // One defect to a row, so the reason can be tied to it. "a/../../x" goes down one folder and
    // up two, ending one above the target though it does not begin with dots. The zero bomb
    // declares its gibibyte honestly and is stopped by the limit on unpacked size.
    const std::vector<Row> rows = {
        {"dotdot", [&](auto p) { return zip_fixture::write(p, {entry("../evil")}); }, "leaves the target"},
        {"absolute", [&](auto p) { return zip_fixture::write(p, {entry("/evil")}); }, "absolute"},
        {"nested dotdot", [&](auto p) { return zip_fixture::write(p, {entry("a/../../x")}); },
         "leaves the target"},
        {"backslash", [&](auto p) { return zip_fixture::write(p, {entry("Autumn\\..\\x")}); }, "backslash"},
        {"symlink",
         [&](auto p) { return zip_fixture::write(p, {withMode("Autumn/link", S_IFLNK | 0777, "/etc")}); },
         "symbolic link"},
        {"lying size", [&](auto p) { return zip_fixture::write(p, {lying}); }, "CRC"},
        {"zero bomb", [&](auto p) { return zip_fixture::writeZeroBomb(p, 1ull << 30, "Autumn/bomb.bin"); },
         "unpacks to more than"},
        {"bad crc", [&](auto p) { return zip_fixture::write(p, {badCrc}); }, "CRC"},
        {"truncated",
         [&](auto p) {
             // A zip keeps its directory at the end of the file, so half an archive has lost it
             // and is reported as no zip at all.
             return zip_fixture::truncateCopy(a / "good.zip", p, fs::file_size(a / "good.zip") / 2);
         },
         "not a zip"},
        {"not a zip", [&](auto p) { return (std::ofstream(p) << "<html>hello</html>").good(); }, "not a zip"},
        {"a newline in a name",
         [&](auto p) { return zip_fixture::write(p, {entry("Autumn/a\nerror forged")}); },
         "control character"},
        {"a NUL in a name",
         [&](auto p) {
             // The writer takes C strings: the NUL goes in afterwards, in both places the name is.
             if (!zip_fixture::write(p, {entry("Autumn/a@b.png")})) return false;
             std::string bytes = packTestRead(p);
             // The name stands in the entry's own header and again in the directory at the end.
             // Swapping one byte for another keeps the lengths and offsets valid, and the CRC
             // covers the data and not the name, so the NUL is the single defect. A changed copy
             // no longer matches, so searching again from the same place moves on to the next.
             for (auto at = bytes.find("a@b.png"); at != std::string::npos; at = bytes.find("a@b.png", at))
                 bytes[at + 1] = '\0';
             return static_cast<bool>(std::ofstream(p, std::ios::binary) << bytes);
         },
         "NUL character"},
        {"two folders",
         [&](auto p) {
             return zip_fixture::write(p, {entry("Autumn/a.png"), entry("Winter/b.png")});
         },
         "exactly one top-level folder"},
    };
    // All rows share this URL, so a refusal that left its item pending would disturb the row after
    // it. Nothing connects to the port: deliver supplies the archive itself.
    const std::string url = "https://127.0.0.1:9/contents/filters/Autumn.zip";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        const fs::path archive = a / ("case" + std::to_string(i) + ".zip");
        ASSERT_TRUE(rows[i].make(archive));
        // Cleared along with a new log for the row, so the checks below see what this archive
        // caused and nothing earlier.
        announced.clear();
        platform_test::LogLines log;
        auto listener = deliver(url, archive);
        // The log says the download failed, and why; never that it succeeded.
        EXPECT_EQ(log.matching("Content Download Failed For Path").size(), 1u);
        EXPECT_FALSE(log.matching(rows[i].reason).empty());
        EXPECT_TRUE(log.matching("Content Download Success").empty());
        // Names from the archive are quoted: no line is split or cut short by one.
        for (const auto& [level, line] : log.lines())
            EXPECT_EQ(line.find_first_of(std::string("\n\0", 2)), std::string::npos) << line;
        ASSERT_TRUE(listener);
        EXPECT_TRUE(listener->hasFailed());
        EXPECT_NE(listener->failureReason().find(rows[i].reason), std::string::npos)
            << listener->failureReason();
        EXPECT_TRUE(announced.empty());
        EXPECT_FALSE(fs::exists(archive));            // the archive is deleted
        EXPECT_FALSE(fs::exists(filters / "Autumn")); // nothing unpacked
        EXPECT_FALSE(fs::exists(root() / "sandbox" / "evil"));
        EXPECT_EQ(packTestRead(filters / "sentinel.txt"), "keep");
        EXPECT_EQ(packTestRead(root() / "outside.txt"), "keep");
        // Forgotten, so the item can be asked for again.
        EXPECT_EQ(ShopInfoCenter::shared().progressListenerFor(url), nullptr);
        EXPECT_TRUE(ShopInfoCenter::shared().savePathMap().empty());
    }
    // Counts whatever is in the folder instead of looking for a particular name, so a temporary
    // folder left by one of the refusals is noticed whatever it is called.
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(filters)) {
        (void)e;
        ++leftovers;
    }
    EXPECT_EQ(leftovers, 1); // the sentinel only: no temporary folder remains

    // The same URL now succeeds with a sound archive, which shows that the refusals came from the
    // archives and left nothing that blocks a later attempt. It comes after the loop because the
    // truncated row still needs good.zip.
    platform_test::LogLines log;
    deliver(url, a / "good.zip");
    EXPECT_EQ(log.matching("Content Download Success For Path").size(), 1u);
    EXPECT_TRUE(log.matching("Content Download Failed").empty());
    EXPECT_TRUE(fs::exists(filters / "Autumn" / "a.png"));
}

TEST_F(PackDownloadTest, AFinishedPackWithoutARecordedFolderIsNotAnnounced) {
    const fs::path archive = root() / "Autumn.zip";
    content_test::writePacks(root() / "packs");
    // The centre deletes the archive it is handed, so it gets a copy of the pack.
    fs::copy_file(root() / "packs" / "Autumn.zip", archive);
    trustTestServerHostOnly();
    auto request = vrnkit::HttpWebRequest::initWithBaseUrl("https://127.0.0.1:9/Autumn.zip");
    // Neither recordFolder nor a listener comes before this call. The archive is valid and its
    // host allowed, so the missing folder is what stops the pack from being unpacked.
    ShopInfoCenter::shared().downloadSucceed(request, archive);
    dispatch::settle();
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(filters / "Autumn"));
}

TEST_F(PackDownloadTest, PacksDownloadFromTheServerUnpackAndAreAnnounced) {
    content_test::writePacks(root() / "served" / "contents");
    test_support::PackServer server(root() / "served");
    trustTestServer();
    auto& center = ShopInfoCenter::shared();
    // `kind` is the folder under Documents that the pack goes to, and `sample` is a file that must
    // be there after unpacking.
    struct Pack {
        const char* file;
        const char* kind;
        ContentPackInstalled item;
        const char* sample;
    };
    const Pack packs[] = {
        {"Autumn.zip", "Filters", ContentPackInstalled::filterPack("Autumn"), "Autumn/Autumn.plist"},
        {"Grid.zip", "Creativelayout", ContentPackInstalled::layoutPack("Grid"), "Grid/layouts.json"},
        {"Sans.zip", "Fonts", ContentPackInstalled::fontPack("Sans"), "Sans/DejaVuSans.ttf"}};
    // The packs are fetched one after the other, which makes the order of `announced` predictable
    // for the checks after the loop.
    for (const auto& p : packs) {
        const std::string url = server.url(std::string("/contents/") + p.file);
        const auto target = platform::foundation::Sandbox::documents() / p.kind;
        auto listener = center.downloadContentFrom(url, target.string(),
                                                   vrnkit::VRObject::initWithInfo(p.item.userInfo()));
        ASSERT_TRUE(listener) << p.file;
        // The centre drops its listener for the URL when the item is finished, whether it
        // succeeded or not. The test keeps its own pointer, so the outcome can still be read from
        // it.
        ASSERT_TRUE(runMainUntil([&] { return center.progressListenerFor(url) == nullptr; })) << p.file;
        dispatch::settle();
        EXPECT_FALSE(listener->hasFailed()) << listener->failureReason();
        EXPECT_DOUBLE_EQ(listener->lastFraction(), 1.0);
        EXPECT_TRUE(fs::is_regular_file(target / p.sample)) << p.file;
    }
    ASSERT_EQ(announced.size(), 3u);
    // The three kinds of pack carry their name in different fields: a filter group, a layout
    // folder and a font's pack name.
    EXPECT_EQ(announced[0].filterGroupName, "Autumn");
    EXPECT_EQ(announced[1].layoutFolder, "Grid");
    EXPECT_EQ(announced[2].packName, "Sans");
    EXPECT_TRUE(center.savePathMap().empty());
}

// A link planted at the pack folder leads nowhere: it is set aside before the archive the
// centre received is unpacked, the pack lands in a real folder of the app's, and the folder
// the link pointed at is left exactly as it was. (Each kind's folder is checked on its own in
// the host's planted-link test.)
TEST_F(PackDownloadTest, APackFolderThatAPlantedLinkLeadsOutsideIsSetAside) {
    const fs::path outside = root() / "outside-filters";
    fs::create_directories(outside);
    std::ofstream(outside / "mine.txt") << "the user's";
    // SetUp made a real folder here, and a link cannot be created over an existing one, so the
    // folder goes first, sentinel included.
    fs::remove_all(filters);
    fs::create_directory_symlink(outside, filters);
    const fs::path archive = root() / "Autumn.zip";
    ASSERT_TRUE(zip_fixture::write(archive, {zip_fixture::file("Autumn/lut.png", "lookup")}));

    auto listener = deliver("https://127.0.0.1:9/contents/filters/Autumn.zip", archive);
    ASSERT_TRUE(listener);
    EXPECT_FALSE(listener->hasFailed()) << listener->failureReason();
    // The outside folder's whole listing is compared, so an unpacked file, a temporary folder or a
    // renamed original would each show up.
    std::vector<std::string> there;
    for (const auto& e : fs::directory_iterator(outside))
        there.push_back(e.path().filename().string());
    EXPECT_EQ(there, std::vector<std::string>{"mine.txt"}) << "nothing was unpacked or renamed outside";
    EXPECT_EQ(packTestRead(outside / "mine.txt"), "the user's");
    EXPECT_FALSE(fs::is_symlink(filters));
    EXPECT_EQ(packTestRead(filters / "Autumn" / "lut.png"), "lookup");
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(PackDownloadTest, APackOverTheCapFailsToItsListenerAndLeavesNothing) {
    content_test::writePacks(root() / "served" / "contents");
    test_support::PackServer server(root() / "served");
    trustTestServer();
    // 64 << 10 is 65,536 bytes, which the font pack exceeds. The reset after it makes the centre
    // start again under this cap instead of the one it had before.
    platform::services::BuildSettings::shared().setValue(
        platform::services::BuildSettings::kContentPackMaxBytes, static_cast<long long>(64 << 10));
    ShopInfoCenter::shared().reset();
    auto& center = ShopInfoCenter::shared();
    const std::string url = server.url("/contents/Sans.zip");
    const auto target = platform::foundation::Sandbox::documents() / "Fonts";
    auto listener = center.downloadContentFrom(
        url, target.string(), vrnkit::VRObject::initWithInfo(Dictionary{{"packName", "Sans"}}));
    ASSERT_TRUE(listener);
    ASSERT_TRUE(runMainUntil([&] { return center.progressListenerFor(url) == nullptr; }));
    dispatch::settle();
    EXPECT_TRUE(listener->hasFailed());
    EXPECT_NE(listener->failureReason().find("larger"), std::string::npos) << listener->failureReason();
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(fs::exists(target / "Sans"));
    EXPECT_TRUE(center.savePathMap().empty());
    // Neither the partial archive nor its record stays behind.
    const fs::path transfers = platform::foundation::Sandbox::applicationSupport() / "Transfers";
    // With an error code, opening a folder that does not exist gives the end iterator, so the
    // distance is 0 whether the folder is empty or was not created.
    std::error_code ec;
    EXPECT_EQ(std::distance(fs::directory_iterator(transfers, ec), fs::directory_iterator()), 0);
}

// ---- across processes: one child is killed mid-download, the next resumes it.

const char* const kResumeChildEnv = "TINTORA_CONTENT_RESUME_CHILD";

// The body of both child processes, chosen by the phase in the environment. "queue" starts the
// download and waits to be killed; any other phase re-attaches to the transfer recorded in the
// sandbox and writes what it saw to result.txt for the parent. An ordinary run of the test binary
// has no phase and skips it.
TEST(ContentResumeChild, Run) {
    const char* phase = std::getenv(kResumeChildEnv);
    if (!phase) GTEST_SKIP() << "runs only as the child of the resume test";
    // Read after the phase is known to be set, because packTestSpawnChild sets the four variables
    // together and a null pointer may not be turned into a string.
    const fs::path sandbox = std::getenv("TINTORA_CONTENT_SANDBOX");
    const std::string url = std::getenv("TINTORA_CONTENT_URL");
    // Both children get the same root, and that is how the second finds the transfer record and
    // the partial archive of the first. It is set before the centre is first used.
    platform::foundation::Sandbox::setRoot(sandbox);
    // Reports 4 GiB free whatever the machine has, so the outcome does not hang on the disk.
    platform::foundation::Sandbox::setFreeSpaceOverride(4ull << 30);
    auto& settings = platform::services::BuildSettings::shared();
    settings.setValue(platform::services::BuildSettings::kContentHostAllowList,
                      platform::foundation::Array{platform::foundation::Value(std::string("127.0.0.1"))});
    settings.setValue(platform::services::BuildSettings::kContentServerCAFile,
                      std::getenv("TINTORA_CONTENT_CA"));
    ShopInfoCenter::shared().reset();
    VRNFilterManager::sharedInstance(); // listens for finished packs from now on
    std::vector<ContentPackInstalled> announced;
    auto token =
        ContentPackInstalled::observe([&](const ContentPackInstalled& pack) { announced.push_back(pack); });
    const auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(20);
    // Runs what is due on the main loop until `done` holds or the deadline passes, sleeping 2 ms
    // when there was nothing to run. The condition is evaluated again at the end, so a timeout
    // returns false.
    auto runUntil = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline)
            if (platform::foundation::RunLoop::main().runDue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    if (std::string(phase) == "queue") {
        auto listener = ShopInfoCenter::shared().downloadContentFrom(
            url, (platform::foundation::Sandbox::documents() / "Filters").string(),
            vrnkit::VRObject::initWithInfo(ContentPackInstalled::filterPack("Autumn").userInfo()));
        ASSERT_TRUE(listener);
        // The condition cannot come true, so the loop keeps the transfer going until the parent's
        // signal arrives, or until the deadline if it does not.
        runUntil([] { return false; }); // killed by the parent long before this ends
        return;
    }
    ShopInfoCenter::shared().queue(); // re-attaching resumes the transfer
    // The filter catalogue records the finished pack in the user's preference record.
    auto recorded = [] {
        // Counts 0 while there is no preference record yet, so it can be polled from the start.
        auto preference = UserPreference::defaultPreference();
        return preference ? preference->downloadedFilterGroups().size() : size_t(0);
    };
    // Waits for both because the announcement and the catalogue's record are separate effects, and
    // one can be there before the other. If this fails, result.txt is not written and the child
    // exits with an error.
    ASSERT_TRUE(runUntil([&] { return !announced.empty() && recorded() > 0; }));
    std::ofstream(sandbox / "result.txt") << announced[0].filterGroupName.value_or("") << "\n"
                                          << recorded() << "\n";
}

// Starts this same binary with a filter that selects the child test and returns its process id, or
// -1 if it could not be started. The caller has to wait for the child.
pid_t packTestSpawnChild(const std::string& phase, const fs::path& sandbox, const std::string& url) {
    std::vector<std::string> env = {
        std::string(kResumeChildEnv) + "=" + phase, "TINTORA_CONTENT_SANDBOX=" + sandbox.string(),
        "TINTORA_CONTENT_URL=" + url, "TINTORA_CONTENT_CA=" + test_support::PackServer::caFile().string()};
    // Inherited variables with the same prefix are left out, so a name cannot appear twice with
    // the parent's value competing with the new one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TINTORA_CONTENT", 0) != 0) env.emplace_back(*e);
    // Collected once `env` is complete: the pointers lead into its strings, and a vector that grew
    // afterwards could move them.
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    // posix_spawn takes no count; a null pointer marks the end of the list, as it does in argv.
    envp.push_back(nullptr);
    // The link leads to the running executable, so the child is the same build wherever it was
    // started from.
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ContentResumeChild.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = -1;
    // The result is an error number and not -1, so success is exactly 0.
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

TEST_F(PackDownloadTest, AKilledDownloadResumesInTheNextProcessAndIsAnnounced) {
    content_test::writePacks(root() / "served");
    const auto size = static_cast<std::int64_t>(fs::file_size(root() / "served" / "Autumn.zip"));
    test_support::PackServer server(root() / "served");
    // The server stops after 40 % of the file, which leaves the child with an unfinished transfer
    // for as long as the test needs.
    server.holdAfter(size * 4 / 10);
    const fs::path sandbox = root() / "child-sandbox";
    const std::string url = server.url("/Autumn.zip");

    pid_t first = packTestSpawnChild("queue", sandbox, url);
    ASSERT_GT(first, 0);
    // Killed once the server has sent 40 % and the child has recorded bytes of it.
    const fs::path transfers = sandbox / "Library" / "Application Support" / "Transfers";
    // Looks into the child's sandbox from outside until a transfer record can be resumed from: it
    // must count some bytes and hold a validator, by which the rest can be matched to the same
    // file. A folder not there yet, or a record that cannot be read or parsed, means another round
    // and not a failure.
    bool ready = runMainUntil([&] {
        if (!server.isHolding()) return false;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(transfers, ec)) {
            if (e.path().extension() != ".json") continue;
            auto bytes = platform::foundation::Sandbox::readFile(e.path());
            auto value = bytes ? platform::foundation::Json::parse(*bytes) : std::nullopt;
            auto record = value ? platform::net::TransferRecord::fromValue(*value) : std::nullopt;
            if (record && record->bytes > 0 && !record->validator.empty()) return true;
        }
        return false;
    });
    // Sent before `ready` is asserted, so a failed wait does not leave the child running. SIGKILL
    // cannot be handled, so the child gets no chance to tidy up or save anything more.
    kill(first, SIGKILL);
    int status = 0;
    // Waiting makes sure the first process is gone before the second opens the same sandbox.
    waitpid(first, &status, 0);
    ASSERT_TRUE(ready);
    // The hold is lifted before the second child starts, since its request has to run to the end.
    server.release();

    pid_t second = packTestSpawnChild("resume", sandbox, url);
    ASSERT_GT(second, 0);
    waitpid(second, &status, 0);
    // Exit code 0 is also what a skipped test gives, so the checks on the server's log and on
    // result.txt are needed too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto log = server.log();
    // One request for each process. The first asks for the whole file, the second for a range
    // starting past 0, and status 206 shows that the server sent that part and not the file over
    // again.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].range.empty());
    EXPECT_EQ(log[1].range.rfind("bytes=", 0), 0u);
    // Skips the six characters of "bytes="; stoll then reads the starting offset and stops at the
    // dash.
    EXPECT_GT(std::stoll(log[1].range.substr(6)), 0);
    EXPECT_EQ(log[1].status, 206);
    EXPECT_TRUE(fs::is_regular_file(sandbox / "Documents" / "Filters" / "Autumn" / "lut1.png"));
    // Two lines from the second child: the group it heard announced and the number of groups
    // recorded, which is 1 because the pack was finished once.
    EXPECT_EQ(packTestRead(sandbox / "result.txt"), "Autumn\n1\n");
}

} // namespace
