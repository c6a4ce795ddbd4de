// A symbolic link planted at a name the app writes is never written, read or re-moded
// through: every writer of a fixed-name file sets the link aside ("<name>.damaged-<time>")
// and writes its own file, and the link's target, setuid bit and all, stays as it was.

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipExtractor.h"
#include "platform/host/HostMain.h"
#include "platform/host/OutwardLog.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/CredentialStore.h"
#include "platform/store/SqliteDatabase.h"
#include "tests/support/ZipFixtures.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::foundation::Sandbox;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(PlantedLink, EveryFixedNameWriterSetsTheLinkAsideAndLeavesItsTargetAlone) {
    platform_test::TempDir root("planted-link");
    const fs::path sandbox = root.path() / "sandbox";
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside);
    Sandbox::setRoot(sandbox);
    platform::foundation::UserDefaults::resetStandard();
    const fs::path source = outside / "source.mov";
    std::ofstream(source) << "movie";

    struct Row {
        const char* file; // under the sandbox
        std::function<bool()> write;
    };
    const Row rows[] = {
        {"Library/Analytics/events.jsonl",
         [] {
             platform::services::AnalyticsSink::shared().logEvent("planted_link_probe");
             return true;
         }},
        {"Library/Logs/outward.jsonl",
         [] {
             platform::host::OutwardLog::recordURL("https://example.com/page");
             return true;
         }},
        {"Library/Credentials/credentials.json",
         [] { return platform::services::CredentialStore::shared().set("service", "account", "secret"); }},
        {"Library/Preferences/NewTintora.defaults.json",
         [] {
             auto& defaults = platform::foundation::UserDefaults::standard();
             defaults.setBool("PlantedLinkProbe", true);
             return defaults.synchronize();
         }},
        // The store and its write-ahead log.
        {"Library/Application Support/Model.sqlite",
         [&] {
             auto db = platform::store::SqliteDatabase::open(
                 (sandbox / "Library/Application Support/Model.sqlite").string());
             return db.exec("CREATE TABLE t(a); INSERT INTO t VALUES (1);");
         }},
        {"Library/Application Support/Other.sqlite-wal",
         [&] {
             auto db = platform::store::SqliteDatabase::open(
                 (sandbox / "Library/Application Support/Other.sqlite").string());
             return db.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES (1);");
         }},
        // The shared atomic writer every other fixed-name file goes through (caches, records,
        // settings), and the copy of a picked or saved video.
        {"Library/Caches/StoreLookup/answer.json",
         [&] {
             return Sandbox::writeFileAtomically(sandbox / "Library/Caches/StoreLookup/answer.json", "{}");
         }},
        {"Documents/picked.mov", [&] { return Sandbox::copyFile(source, sandbox / "Documents/picked.mov"); }},
    };
    // A folder on the way to a fixed name may be the planted link too.
    struct FolderRow {
        const char* folder;
        const char* file; // in it
        std::function<bool()> write;
    };
    const FolderRow folderRows[] = {
        {"Library/Analytics", "events.jsonl",
         [] {
             platform::services::AnalyticsSink::shared().logEvent("planted_folder_probe");
             return true;
         }},
        {"Library/Caches/WebImages", "cached.png",
         [&] {
             return Sandbox::writeFileAtomically(sandbox / "Library/Caches/WebImages/cached.png", "png");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const fs::path name = sandbox / row.file;
        const fs::path target = outside / name.filename();
        std::ofstream(target) << "outside\n";
        // The target is the user's and even carries a setuid bit: neither may change.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::set_uid);
        const mode_t before = modeOf(target);
        fs::create_directories(name.parent_path());
        fs::create_symlink(target, name);

        EXPECT_TRUE(row.write());

        EXPECT_EQ(readAll(target), "outside\n");
        EXPECT_EQ(modeOf(target), before);
        EXPECT_FALSE(fs::is_symlink(name)) << "the link was written through or left";
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(name.parent_path()))
            if (entry.path().filename().string().rfind(name.filename().string() + ".damaged-", 0) == 0 &&
                fs::is_symlink(entry.symlink_status()))
                ++aside;
        EXPECT_EQ(aside, 1) << "the link is kept aside, as a damaged store is";
        if (fs::exists(name)) {
            EXPECT_EQ(modeOf(name) & 07000, 0u) << "no special bits on our file";
        }
    }
    for (const auto& row : folderRows) {
        SCOPED_TRACE(row.folder);
        const fs::path folder = sandbox / row.folder;
        const fs::path target = outside / ("folder-" + folder.filename().string());
        fs::create_directories(target);
        fs::remove_all(folder);
        fs::create_directories(folder.parent_path());
        fs::create_directory_symlink(target, folder);

        EXPECT_TRUE(row.write());

        EXPECT_TRUE(fs::is_empty(target)) << "nothing was written through the folder link";
        EXPECT_FALSE(fs::is_symlink(folder));
        EXPECT_TRUE(fs::exists(folder / row.file));
    }
    platform::foundation::UserDefaults::resetStandard();
    Sandbox::setRoot({});
}

// Everything under the outside folder, with its contents: what a test compares before and after.
std::map<std::string, std::string> snapshotOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? readAll(e.path()) : "<folder>";
    return out;
}

// A link planted in place of a folder on the way to a fixed-name file is not read through
// either: every reader sets it aside and reads nothing, so a file outside that the app would
// take for its own (settings, credentials, a cached answer) is never seen, and stays as it was.
TEST(PlantedLink, EveryFixedNameReaderSetsAFolderLinkOnTheWayAsideAndReadsNothingOutside) {
    platform_test::TempDir root("planted-reader");
    const fs::path sandbox = root.path() / "sandbox";
    const fs::path outside = root.path() / "outside";
    Sandbox::setRoot(sandbox);
    struct Row {
        const char* folder;              // under the sandbox: a link to outside stands there
        const char* file;                // in it
        std::function<void()> write;     // makes the app's own file, copied outside
        std::function<bool()> readsSome; // whether the reader saw what the file holds
    };
    const Row rows[] = {
        {"Library/Preferences", "NewTintora.defaults.json",
         [] {
             auto& defaults = platform::foundation::UserDefaults::standard();
             defaults.setBool("PlantedReaderProbe", true);
             defaults.synchronize();
         },
         [] {
             platform::foundation::UserDefaults::resetStandard();
             return platform::foundation::UserDefaults::standard().boolForKey("PlantedReaderProbe");
         }},
        {"Library/Credentials", "credentials.json",
         [] { platform::services::CredentialStore::shared().set("service", "account", "secret"); },
         [] { return platform::services::CredentialStore::shared().get("service", "account").has_value(); }},
        {"Library/Caches/StoreLookup", "answer.json",
         [&] { Sandbox::writeFileAtomically(sandbox / "Library/Caches/StoreLookup/answer.json", "{}"); },
         [&] { return Sandbox::readFile(sandbox / "Library/Caches/StoreLookup/answer.json").has_value(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        platform::foundation::UserDefaults::resetStandard();
        fs::remove_all(sandbox);
        fs::remove_all(outside);
        row.write();
        ASSERT_TRUE(row.readsSome()) << "the reader reads the app's own file";
        const fs::path folder = sandbox / row.folder;
        fs::rename(folder, outside);
        fs::create_directory_symlink(outside, folder);
        const auto before = snapshotOf(outside);

        EXPECT_FALSE(row.readsSome()) << "read through the folder link";

        EXPECT_EQ(snapshotOf(outside), before);
        EXPECT_FALSE(fs::is_symlink(folder)) << "the link was left in place";
        int aside = 0;
        for (const auto& e : fs::directory_iterator(folder.parent_path()))
            aside += e.path().filename().string().rfind(folder.filename().string() + ".damaged-", 0) == 0;
        EXPECT_EQ(aside, 1) << "the link is kept aside";
    }
    platform::foundation::UserDefaults::resetStandard();
    Sandbox::setRoot({});
}

// The folders the app makes and writes into (not only fixed names in them): a link planted at
// one is set aside before anything is created, unpacked, renamed or handed to a library, and
// the folder the link pointed at stays exactly as it was.
TEST(PlantedLink, EveryFolderWriterSetsTheLinkAsideAndWritesNothingOutside) {
    platform_test::TempDir root("planted-folder");
    const fs::path sandbox = root.path() / "sandbox";
    const fs::path outside = root.path() / "outside";
    Sandbox::setRoot(sandbox);
    const fs::path archive = root.path() / "Autumn.zip";
    ASSERT_TRUE(zip_fixture::write(
        archive, {zip_fixture::folder("Autumn/"), zip_fixture::file("Autumn/look.png", "pixels")}));

    auto crashWithReports = [](bool plantAfterStart, const fs::path& folder, const fs::path& target) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::services::CrashReporter::start(platform::services::CrashReporterOptions{});
            if (plantAfterStart) {
                // The folder is swapped for a link once the reporter holds it.
                fs::rename(folder, folder.string() + ".moved");
                fs::create_directory_symlink(target, folder);
            }
            std::raise(SIGABRT);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status);
    };

    struct Row {
        const char* folder; // under the sandbox; a link to outside is planted there
        const char* link;   // where the link stands: the folder itself or a file in it
        std::function<bool()> write;
        const char* made; // what must exist under the sandbox afterwards
    };
    auto unpackInto = [&](const char* folder) {
        return [&, folder] {
            platform::foundation::ZipExtractor::Options options;
            options.requireSingleTopLevelFolder = true;
            options.expectedTopLevelFolder = "Autumn";
            options.freeBytes = 1ull << 40;
            auto result =
                platform::foundation::ZipExtractor::unzipFileAtPath(archive, sandbox / folder, options);
            if (!result.ok) ADD_FAILURE() << result.message();
            return result.ok;
        };
    };
    // The sandbox's own cache is the one under test, not a folder the test run shares.
    auto shaderCache = [] {
        ::unsetenv("TINTORA_SHADER_CACHE_DIR");
        return platform::host::HostMain::prepareShaderCache() == Sandbox::caches();
    };
    const Row rows[] = {
        {"Documents/Filters", "Documents/Filters", unpackInto("Documents/Filters"),
         "Documents/Filters/Autumn/look.png"},
        {"Documents/Fonts", "Documents/Fonts", unpackInto("Documents/Fonts"),
         "Documents/Fonts/Autumn/look.png"},
        {"Documents/Creativelayout", "Documents/Creativelayout", unpackInto("Documents/Creativelayout"),
         "Documents/Creativelayout/Autumn/look.png"},
        {"Library/Caches/mesa_shader_cache", "Library/Caches/mesa_shader_cache", shaderCache,
         "Library/Caches"},
        {"Library/Caches/mesa_shader_cache", "Library/Caches/mesa_shader_cache/4f/index", shaderCache,
         "Library/Caches/mesa_shader_cache/4f"},
        {"Library/Caches/mesa_shader_cache_db", "Library/Caches/mesa_shader_cache_db", shaderCache,
         "Library/Caches"},
        {"Library/CrashReports", "Library/CrashReports",
         [&] { return crashWithReports(false, sandbox / "Library/CrashReports", outside); },
         "Library/CrashReports"},
        {"Library/CrashReports", "Library/CrashReports",
         [&] { return crashWithReports(true, sandbox / "Library/CrashReports", outside); },
         "Library/CrashReports.moved"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        fs::remove_all(sandbox);
        fs::remove_all(outside);
        fs::create_directories(outside / "4f");
        std::ofstream(outside / "index") << "the user's file\n";
        std::ofstream(outside / "4f" / "index") << "the user's other file\n";
        const auto before = snapshotOf(outside);
        const fs::path link = sandbox / row.link;
        fs::create_directories(link.parent_path());
        const bool atFolder = std::string(row.link) == row.folder;
        if (atFolder)
            fs::create_directory_symlink(outside, link);
        else
            fs::create_symlink(outside / link.filename(), link);

        EXPECT_TRUE(row.write());

        EXPECT_EQ(snapshotOf(outside), before) << "something was created or changed through the link";
        EXPECT_TRUE(fs::exists(sandbox / row.made));
        if (std::string(row.folder) == "Library/CrashReports") {
            int reports = 0;
            for (const auto& e : fs::directory_iterator(sandbox / row.made))
                reports += e.path().extension() == ".txt";
            EXPECT_EQ(reports, 1) << "the report is written inside";
        } else {
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link))) << "the link was left in place";
        }
        int aside = 0;
        for (const auto& e : fs::directory_iterator(link.parent_path()))
            aside += e.path().filename().string().rfind(link.filename().string() + ".damaged-", 0) == 0;
        EXPECT_EQ(aside, 1) << "the link is kept aside";
    }
    ::unsetenv("MESA_SHADER_CACHE_DIR");
    Sandbox::setRoot({});
}

} // namespace
