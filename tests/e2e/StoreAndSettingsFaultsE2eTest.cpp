// The real app on faults a phone meets: a store whose table another program dropped, an app
// folder that cannot be written to, settings of the wrong kind, and a home folder the GL
// driver must leave alone. The files of the saved project are compared by size and hash
// before and after, and what the user is told is read from the screen or the error stream.

#include "tests/e2e/E2eSupport.h"

#include "platform/store/SqliteDatabase.h"

#include <cstdlib>
#include <sys/wait.h>

namespace e2e {
namespace {

using tintora::testing::FileFingerprint;
using tintora::testing::snapshotFiles;

const char* const kSavingUnavailable = "Saving is not possible now.";
const char* const kUnreadableStore = "Your saved projects could not be read.";

class StoreAndSettingsFaultsE2eTest : public E2eTest {
protected:
    fs::path storePath() const {
        return sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite";
    }
    fs::path documents() const { return sandbox / "Documents"; }

    AppRun run(const std::string& scriptName, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"--headless", "--sandbox", sandbox.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--script");
        args.push_back(script(scriptName).string());
        return runApp(args);
    }
    // A sandbox with one saved selective-colour project.
    void prepareSandbox() {
        auto r = run("damaged_state_save.script");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Every file of `before` is still there with the same size and hash.
    static void expectKept(const std::map<std::string, FileFingerprint>& before, const fs::path& root,
                           const std::string& when) {
        const auto now = snapshotFiles(root);
        for (const auto& [name, print] : before) {
            auto it = now.find(name);
            EXPECT_TRUE(it != now.end() && it->second == print) << when << ": " << name;
        }
    }
};

// A table dropped by another program: the whole store is kept aside as it was found, the
// first screen says so, new work is kept in a fresh store, and no launch ever removes the
// files the kept store still names.
TEST_F(StoreAndSettingsFaultsE2eTest, ADroppedTableIsKeptAsideToldAndNoFileOfItsProjectsIsRemoved) {
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const auto images = snapshotFiles(documents());
    ASSERT_EQ(images.size(), 4u);
    {
        std::string error;
        auto db = platform::store::SqliteDatabase::open(storePath().string(), &error);
        ASSERT_TRUE(db.isOpen()) << error;
        ASSERT_TRUE(db.exec("DROP TABLE \"ProjectDTO\"", &error)) << error;
    }
    const std::string damaged = readAll(storePath());

    auto r = run("damaged_and_readonly.script");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "faults-launch-tree.json").count(kUnreadableStore));
    EXPECT_FALSE(labelsIn(dir / "faults-home-tree.json").count("projectCell0")) << "nothing could be read";
    EXPECT_TRUE(labelsIn(dir / "faults-new-project-tree.json").count("btnSavePressed")) << "new work opens";
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(storePath().parent_path()))
        if (e.path().filename().string().rfind("CoreDataModels.sqlite.damaged-", 0) == 0 &&
            !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
            kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), damaged);
    expectKept(images, documents(), "after the relaunch");

    r = run("damaged_state_save.script");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("launch_to_home.script");
    ASSERT_EQ(r.status, 0) << r.err;
    expectKept(images, documents(), "after a save and another launch");
}

// An app folder on a file system mounted read-only (a private mount namespace, so that not
// even root can write there): the projects are listed, the user is told once that saving is
// not possible, a new project is refused with the same words, and no byte changes.
TEST_F(StoreAndSettingsFaultsE2eTest, AReadOnlyFolderListsTheProjectsAndSaysSavingIsNotPossible) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespaces here";
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const auto before = snapshotFiles(sandbox);
    const fs::path mountPoint = dir / "read-only";
    const fs::path result = dir / "after-read-only";
    fs::create_directories(mountPoint);
    fs::create_directories(result);
    const std::string inner =
        "mount -t tmpfs tmpfs " + quote(mountPoint.string()) + " && cp -a " + quote(sandbox.string()) +
        "/. " + quote(mountPoint.string()) + "/ && mount -o remount,ro " + quote(mountPoint.string()) +
        " && cd " + quote(dir.string()) + " && " + quote(NEWTINTORA_EXECUTABLE) + " --headless --sandbox " +
        quote(mountPoint.string()) + " --script " + quote(script("damaged_and_readonly.script").string()) +
        " >/dev/null 2>" + quote((dir / "stderr.txt").string()) + "; rc=$?; cp -a " +
        quote(mountPoint.string()) + "/. " + quote(result.string()) + "/; exit $rc";
    int rc = std::system(("unshare -rm sh -c " + quote(inner)).c_str());
    const std::string err = readAll(dir / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err;

    EXPECT_TRUE(labelsIn(dir / "faults-launch-tree.json").count(kSavingUnavailable));
    EXPECT_FALSE(labelsIn(dir / "faults-home-tree.json").count(kSavingUnavailable)) << "told once";
    EXPECT_TRUE(labelsIn(dir / "faults-home-tree.json").count("projectCell0")) << "the project is listed";
    EXPECT_TRUE(labelsIn(dir / "faults-new-project-tree.json").count(kSavingUnavailable));
    EXPECT_NE(err.find("opened for reading only"), std::string::npos) << "the reason is in the log";
    EXPECT_EQ(snapshotFiles(result), before);
}

// Settings of the wrong kind or value: the app stops before it starts, naming the key and
// what it needs, as for a file that cannot be read, and touches nothing.
TEST_F(StoreAndSettingsFaultsE2eTest, SettingsOfTheWrongKindStopTheAppNamingTheKeyAndTheKind) {
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const auto before = snapshotFiles(sandbox);
    struct Row {
        const char* key;
        const char* value; // property-list XML
        const char* kind;  // what the error says the key must be
    };
    const Row rows[] = {
        {"InterstitialAdUnitIDs", "<string>tintora-ads/one</string>", "must be a dictionary of strings"},
        {"ObjectStorageBaseURL", "<true/>", "must be a string"},
        {"ContentHostAllowList", "<integer>1</integer>", "must be a list of strings"},
        {"PreferredContentSizeCategory", "<string>huge</string>", "must be one of extraSmall"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const fs::path settings = dir / "settings.plist";
        std::ofstream(settings, std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" << row.key
            << "</key>" << row.value << "</dict></plist>\n";
        auto r = run("launch_to_home.script", {"--settings", settings.string()});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(row.key), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(row.kind), std::string::npos) << r.err;
        EXPECT_EQ(snapshotFiles(sandbox), before);
    }
}

// Under a fresh home and cache folder, a walk through the GL photo editor writes nothing
// outside its sandbox: the driver's shader cache lands in the sandbox's Library/Caches.
TEST_F(StoreAndSettingsFaultsE2eTest, AWalkWritesNothingOutsideItsSandbox) {
    const fs::path home = dir / "home";
    fs::create_directories(home / ".cache");
    const std::string cmd =
        "cd " + quote(dir.string()) +
        " && env -u WAYLAND_DISPLAY -u DISPLAY -u TINTORA_SHADER_CACHE_DIR -u MESA_SHADER_CACHE_DIR " +
        "-u MESA_GLSL_CACHE_DIR HOME=" + quote(home.string()) +
        " XDG_CACHE_HOME=" + quote((home / ".cache").string()) + " " + quote(NEWTINTORA_EXECUTABLE) +
        " --headless --sandbox " + quote(sandbox.string()) + " --script " +
        quote(script("photo_editor_open.script").string()) + " >/dev/null 2>" +
        quote((dir / "stderr.txt").string());
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readAll(dir / "stderr.txt");
    std::vector<std::string> outside;
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (!e.is_directory()) outside.push_back(e.path().string());
    EXPECT_TRUE(outside.empty()) << outside.size() << " files, first " << outside.front();
    EXPECT_TRUE(fs::is_directory(sandbox / "Library" / "Caches"));
}

// A walk through the GL photo editor with the sandbox as it is; false with the error output
// when the app did not end well.
::testing::AssertionResult walkThePhotoEditor(const fs::path& dir, const fs::path& sandbox,
                                              const fs::path& walk) {
    const std::string cmd =
        "cd " + quote(dir.string()) + " && env -u WAYLAND_DISPLAY -u DISPLAY -u TINTORA_SHADER_CACHE_DIR " +
        quote(NEWTINTORA_EXECUTABLE) + " --headless --sandbox " + quote(sandbox.string()) + " --script " +
        quote(walk.string()) + " >/dev/null 2>" + quote((dir / "stderr.txt").string());
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << readAll(dir / "stderr.txt");
}

// The driver keeps its shaders in Library/Caches/mesa_shader_cache and rewrites the index
// there: a link planted at the folder, or at the index, is set aside before the driver is given
// the folder, and what the link pointed at stays as it was.
TEST_F(StoreAndSettingsFaultsE2eTest, AFolderLinkAtTheShaderCacheLeadsTheDriverNowhere) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    const fs::path cache = sandbox / "Library" / "Caches" / "mesa_shader_cache";
    fs::create_directories(cache.parent_path());
    fs::create_directory_symlink(outside, cache);
    ASSERT_TRUE(walkThePhotoEditor(dir, sandbox, script("photo_editor_open.script")));
    EXPECT_TRUE(fs::is_empty(outside)) << "the driver wrote through the folder link";
    EXPECT_FALSE(fs::is_symlink(cache));
    EXPECT_TRUE(fs::exists(cache / "index")) << "the shaders are kept inside";
}

TEST_F(StoreAndSettingsFaultsE2eTest, AFileLinkInTheShaderCacheLeadsTheDriverNowhere) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "file") << "the user's file\n";
    const fs::path cache = sandbox / "Library" / "Caches" / "mesa_shader_cache";
    fs::create_directories(cache);
    fs::create_symlink(outside / "file", cache / "index");
    ASSERT_TRUE(walkThePhotoEditor(dir, sandbox, script("photo_editor_open.script")));
    EXPECT_EQ(readAll(outside / "file"), "the user's file\n");
    EXPECT_FALSE(fs::is_symlink(cache / "index"));
}

} // namespace
} // namespace e2e
