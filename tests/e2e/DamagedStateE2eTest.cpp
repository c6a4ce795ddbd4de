// The real app relaunched on a sandbox that something damaged: a crash, a full disk or
// another program. Each row damages one thing; the app must start, say what it could not
// read, keep the damaged file aside byte for byte and go on saving. Then the process is
// killed at random moments of save cycles, and every relaunch must find whole projects.

#include "tests/e2e/E2eSupport.h"

#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

using platform::store::SqliteDatabase;
using platform::store::SqliteStatement;

const char* const kStoreName = "CoreDataModels.sqlite";

class DamagedStateE2eTest : public E2eTest {
protected:
    fs::path storePath() const { return sandbox / "Library" / "Application Support" / kStoreName; }
    fs::path documents() const { return sandbox / "Documents"; }

    AppRun run(const std::string& scriptName, const std::vector<std::string>& extra = {},
               const std::string& from = {}, const std::string& to = {}) {
        std::vector<std::string> args{"--headless", "--sandbox", sandbox.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--script");
        args.push_back(script(scriptName, from, to).string());
        return runApp(args);
    }

    // guid of every saved project, from every table of the store that holds projects.
    std::vector<std::string> projectGuids() const {
        std::vector<std::string> guids;
        std::string error;
        auto db = SqliteDatabase::open(storePath().string(), &error);
        if (!db.isOpen()) {
            ADD_FAILURE() << "the store does not open: " << error;
            return guids;
        }
        std::vector<std::string> tables;
        auto list = db.prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
        while (list.isValid() && list.step() == SqliteStatement::Step::Row)
            tables.push_back(list.columnText(0));
        for (const auto& table : tables) {
            bool isProject = false;
            auto columns = db.prepare("SELECT name FROM pragma_table_info(?1)");
            columns.bindText(1, table);
            while (columns.step() == SqliteStatement::Step::Row)
                isProject |= columns.columnText(0) == "projectType";
            if (!isProject) continue;
            auto rows = db.prepare("SELECT guid FROM \"" + table + "\"");
            while (rows.isValid() && rows.step() == SqliteStatement::Step::Row)
                guids.push_back(rows.columnText(0));
        }
        return guids;
    }

    // Every project row has its original photo and its thumbnail as readable images. A file
    // already read whole is read again only once it has changed (another inode, size or
    // time), so checking after every one of many cycles does not decode every project again.
    void expectProjectsWhole(const std::string& when) {
        for (const auto& guid : projectGuids())
            for (const char* kind : {"_original.png", "_thumb.png"}) {
                auto file = documents() / (guid + kind);
                struct stat st {};
                const bool present = ::stat(file.c_str(), &st) == 0;
                const std::string seen =
                    present ? std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                                  std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
                            : std::string();
                if (present && m_readable[file.string()] == seen) continue;
                // Decoded reduced: every byte of the file is still read and checked (a
                // damaged file is an error, never a partial picture), at a fraction of the work.
                const bool readable =
                    present && platform::graphics::ImageThumbnailDecoder::decodeFile(file.string(), 1, 1);
                EXPECT_TRUE(readable) << when << ": project " << guid << " has no readable " << kind;
                m_readable[file.string()] = readable ? seen : std::string();
            }
    }
    std::map<std::string, std::string> m_readable;

    // The files next to `file` whose names start with "<name>.<label>-".
    static std::vector<fs::path> keptAside(const fs::path& file, const std::string& label) {
        std::vector<fs::path> out;
        const std::string prefix = file.filename().string() + "." + label + "-";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
            auto name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm"))
                out.push_back(e.path());
        }
        return out;
    }

    void killDuringSaves();

    // A sandbox with one saved selective-colour project, made once and copied per row.
    void prepareSandbox() {
        auto r = run("damaged_state_save.script");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(projectGuids().size(), 1u);
    }
};

std::string damagedStateGarbage(std::size_t n) {
    std::string s;
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < n; ++i)
        s += char(rng() & 0xff);
    return s;
}

// Store damage: truncated, overwritten, written by a newer version. The app starts and says
// so, the file is kept aside unchanged, and the next save makes a working store.
TEST_F(DamagedStateE2eTest, DamagedStoreIsKeptAsideReportedAndNewSavesWork) {
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const fs::path pristine = dir / "pristine";
    fs::copy(sandbox, pristine, fs::copy_options::recursive);

    struct Row {
        const char* name;
        std::function<void(const fs::path& store)> damage;
        const char* label; // how the file is named when kept aside
    };
    const std::vector<Row> rows = {
        {"truncated",
         [](const fs::path& store) {
             // Drop the log too, so the damage is not repaired from it.
             fs::remove(fs::path(store.string() + "-wal"));
             fs::remove(fs::path(store.string() + "-shm"));
             fs::resize_file(store, 1500);
         },
         "damaged"},
        {"garbage",
         [](const fs::path& store) {
             fs::remove(fs::path(store.string() + "-wal"));
             fs::remove(fs::path(store.string() + "-shm"));
             std::ofstream(store, std::ios::binary | std::ios::trunc) << damagedStateGarbage(20000);
         },
         "damaged"},
        {"newer schema",
         [](const fs::path& store) {
             auto db = SqliteDatabase::open(store.string());
             ASSERT_TRUE(db.isOpen());
             ASSERT_TRUE(db.exec("PRAGMA user_version = 999"));
         },
         "newer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(sandbox);
        fs::copy(pristine, sandbox, fs::copy_options::recursive);
        const auto images = tintora::testing::snapshotFiles(documents());
        ASSERT_NO_FATAL_FAILURE(row.damage(storePath()));
        const std::string damagedBytes = readAll(storePath());

        auto r = run("damaged_store_relaunch.script");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(
            labelsIn(dir / "damaged-store-tree.json").count("Your saved projects could not be read."));
        auto kept = keptAside(storePath(), row.label);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readAll(kept[0]), damagedBytes);
        EXPECT_EQ(tintora::testing::snapshotFiles(documents()), images)
            << "no photo of a project was touched";

        r = run("damaged_state_save.script");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(projectGuids().size(), 1u) << "the new save is in the new store";
        expectProjectsWhole(row.name);
    }
}

// User defaults that are not a readable archive: the app starts with defaults and the bad
// file is kept aside unchanged.
TEST_F(DamagedStateE2eTest, UnreadableUserDefaultsAreKeptAsideAndTheAppStarts) {
    const fs::path preferences = sandbox / "Library" / "Preferences";
    const fs::path file = preferences / "NewTintora.defaults.json";
    for (const std::string& bad : {std::string("{\"$archive\": \"NewTintora.keyed\", \"$ver"),
                                   std::string("not json"), damagedStateGarbage(300)}) {
        fs::remove_all(sandbox);
        fs::create_directories(preferences);
        std::ofstream(file, std::ios::binary) << bad;
        auto r = run("launch_to_home.script");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(labelsIn(dir / "home-tree.json").count("tintoraGrid"));
        auto kept = keptAside(file, "corrupt");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readAll(kept[0]), bad);
    }
}

// The app run on its own, to read its peak resident memory (KiB) from wait4.
struct MeasuredRun {
    int status = -1;
    long peakKiB = 0;
};

MeasuredRun damagedStateRunMeasured(const std::vector<std::string>& appArgs, const fs::path& dir) {
    std::vector<std::string> args{NEWTINTORA_EXECUTABLE};
    args.insert(args.end(), appArgs.begin(), appArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // No display: the app draws off screen, as in every other walk.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    MeasuredRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// A photo library with broken and odd files: the picker lists what it can, picking a broken
// photo shows the app's error alert, and odd but readable ones open. A 12000 x 9000 photo
// opens too, decoded reduced: the app's peak memory stays far below what its full picture
// alone would take. It is held against a small photo whose mask takes the same road (no person
// in either: the salient-object network, whose own memory a portrait never needs).
TEST_F(DamagedStateE2eTest, BrokenPhotosInTheLibraryGiveTheErrorAlertAndHugeOnesOpen) {
    const fs::path library = dir / "library";
    fs::create_directories(library);
    const fs::path samples = fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos";
    fs::copy_file(samples / "astronaut.png", library / "good.png");
    fs::copy_file(samples / "astronaut.png", library / "png-named.jpg");
    fs::copy_file(samples / "coffee.png", library / "cup.png");
    std::ofstream(library / "zero.jpg", std::ios::binary);
    const std::string jpeg = readAll(samples / "rocket.jpg");
    std::ofstream(library / "truncated.jpg", std::ios::binary) << jpeg.substr(0, jpeg.size() / 3);
    auto one = platform::graphics::ImageCodec::encodePNG(platform::graphics::Image::blank(1, 1));
    std::ofstream(library / "tiny.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(one.bytes.data()), std::streamsize(one.bytes.size()));
    fs::copy_file(fs::path(TINTORA_FIXTURES_DIR) / "huge-12000x9000.png", library / "huge.png");
    fs::create_symlink(library / "gone.png", library / "dangling.png");

    struct Row {
        const char* pick;
        const char* expect; // a label of the screen after the pick
    };
    long smallPeakKiB = 0, hugePeakKiB = 0;
    for (const Row& row :
         {Row{"truncated.jpg", "The selected image could not be opened."}, Row{"good.png", "skipAction"},
          Row{"cup.png", "skipAction"}, Row{"huge.png", "skipAction"}, Row{"png-named.jpg", "skipAction"},
          Row{"tiny.png", "skipAction"}}) {
        SCOPED_TRACE(row.pick);
        fs::remove_all(sandbox);
        auto r = damagedStateRunMeasured(
            {"--headless", "--sandbox", sandbox.string(), "--photo-library", library.string(), "--script",
             script("photo_library_broken.script", "PICKNAME", row.pick).string()},
            dir);
        ASSERT_EQ(r.status, 0) << readAll(dir / "stderr.txt");
        auto listed = labelsIn(dir / "picker-tree.json");
        for (const char* name : {"good.png", "cup.png", "png-named.jpg", "tiny.png", "huge.png"})
            EXPECT_TRUE(listed.count(name)) << name << " is listed";
        EXPECT_TRUE(labelsIn(dir / "picked-tree.json").count(row.expect));
        if (std::string(row.pick) == "cup.png") smallPeakKiB = r.peakKiB;
        if (std::string(row.pick) == "huge.png") hugePeakKiB = r.peakKiB;
    }
    // The full picture is 12000 x 9000 x 4 bytes; the reduced decode adds a few tens of MB.
    const long fullPictureKiB = 12000L * 9000 * 4 / 1024;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's shadow memory grows with the memory the app touches: a peak measured
    // under it says nothing about the app's own.
    GTEST_SKIP() << "peak memory is not the app's own under ThreadSanitizer";
#endif
    EXPECT_LT(hugePeakKiB - smallPeakKiB, fullPictureKiB / 4)
        << "peak " << hugePeakKiB << " KiB for the huge photo, " << smallPeakKiB << " KiB for a small one";
}

// A disk that is full: the sandbox is copied onto a small private tmpfs (a mount namespace
// of its own, so no privilege is needed where user namespaces are allowed) with little room
// left. Starting new work there is refused with the storage alert (the app keeps a reserve,
// so it stops before a write can fail half-way), and the project saved before stays whole.
TEST_F(DamagedStateE2eTest, AFullDiskFailsTheSaveAndKeepsTheSavedProject) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespaces here";
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const auto before = projectGuids();
    std::uintmax_t used = 0;
    for (const auto& e : fs::recursive_directory_iterator(sandbox))
        if (e.is_regular_file()) used += e.file_size();
    const fs::path result = dir / "after-full-disk";
    const fs::path mountPoint = dir / "small-disk";
    fs::create_directories(mountPoint);
    // Room for the copy and a little more: far below the app's reserve.
    const std::uintmax_t size = used + 256 * 1024;
    const std::string inner =
        "mount -t tmpfs -o size=" + std::to_string(size) + " tmpfs " + quote(mountPoint.string()) +
        " && cp -a " + quote(sandbox.string()) + "/. " + quote(mountPoint.string()) + "/ && " + "cd " +
        quote(dir.string()) + " && " + quote(NEWTINTORA_EXECUTABLE) + " --headless --sandbox " +
        quote(mountPoint.string()) + " --script " + quote(script("full_disk_attempt.script").string()) +
        " >/dev/null 2>" + quote((dir / "stderr.txt").string()) + "; rc=$?; cp -a " +
        quote(mountPoint.string()) + "/. " + quote(result.string()) + "/; exit $rc";
    fs::create_directories(result);
    int rc = std::system(("unshare -rm sh -c " + quote(inner)).c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readAll(dir / "stderr.txt");
    auto labels = labelsIn(dir / "full-disk-tree.json");
    EXPECT_TRUE(labels.count("You do not have enough storage to create a new project."));
    // What the full disk left is a sandbox the app still opens with the earlier project whole.
    fs::remove_all(sandbox);
    fs::copy(result, sandbox, fs::copy_options::recursive);
    const auto after = projectGuids();
    for (const auto& guid : before)
        EXPECT_TRUE(std::count(after.begin(), after.end(), guid)) << "project " << guid << " kept";
    expectProjectsWhole("after the full disk");
    auto r = run("launch_to_home.script");
    ASSERT_EQ(r.status, 0) << r.err;
    expectProjectsWhole("after a relaunch");
}

// A saved project re-saved when its pictures' folder has filled (a private file system mounted
// on the sandbox's Documents whose room for new files has run out: it holds the files there
// and no more, while its free bytes are plenty, so the free-space check at the reopen, which
// asks that file system, sees room), with the editor still open as the app closes. The Save says it failed,
// and what the close leaves is the project as last saved: its row's edited value and every
// picture, never the new value with the old pictures. One row per editor.
TEST_F(DamagedStateE2eTest, AResaveThatFailsOnAFullDiskThenClosingKeepsTheProjectAsLastSaved) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespaces here";
    struct Row {
        const char* name;
        const char* save;   // makes the project
        const char* resave; // reopens it, changes `column`, saves, and ends in the editor
        const char* table;
        const char* column;
    };
    for (const Row& row : {Row{"photo editor", "photo_edit_new_save.script", "photo_edit_resave_fails.script",
                               "ProjectDTO", "filterIndex"},
                           Row{"collage", "collage_new_save.script", "collage_resave_fails.script",
                               "CollageDTO", "backgroundColorIndex"}}) {
        SCOPED_TRACE(row.name);
        fs::remove_all(sandbox);
        auto r = run(row.save);
        ASSERT_EQ(r.status, 0) << r.err;
        auto stored = [&] {
            std::string error;
            auto db = SqliteDatabase::open(storePath().string(), &error);
            auto query = db.prepare(std::string("SELECT ") + row.column + " FROM " + row.table);
            std::vector<std::string> values;
            while (query.isValid() && query.step() == SqliteStatement::Step::Row)
                values.push_back(query.columnText(0));
            return values;
        };
        const auto storedBefore = stored();
        ASSERT_EQ(storedBefore.size(), 1u);
        const auto pictures = tintora::testing::snapshotFiles(documents());
        // The folder itself and every entry in it each take one of the file system's files.
        std::uintmax_t files = 1;
        for (auto it = fs::recursive_directory_iterator(documents());
             it != fs::recursive_directory_iterator(); ++it)
            ++files;

        const fs::path full = sandbox.string() + ".full";
        fs::remove_all(full);
        fs::rename(documents(), full);
        fs::create_directories(documents());
        const fs::path result = dir / "after-full-disk";
        fs::remove_all(result);
        fs::create_directories(result);
        const std::string inner =
            "mount -t tmpfs -o size=1g,nr_inodes=" + std::to_string(files) + " tmpfs " +
            quote(documents().string()) + " && cp -a " + quote(full.string()) + "/. " +
            quote(documents().string()) + "/ && cd " + quote(dir.string()) + " && " +
            quote(NEWTINTORA_EXECUTABLE) + " --headless --sandbox " + quote(sandbox.string()) + " --script " +
            quote(script(row.resave).string()) + " >/dev/null 2>" + quote((dir / "stderr.txt").string()) +
            "; rc=$?; cp -a " + quote(documents().string()) + "/. " + quote(result.string()) + "/; exit $rc";
        const int rc = std::system(("unshare -rm sh -c " + quote(inner)).c_str());
        const std::string err = readAll(dir / "stderr.txt");
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << "the disk was full";
        EXPECT_TRUE(labelsIn(dir / "resave-failed-tree.json").count("The project could not be saved."));

        fs::remove_all(documents());
        fs::rename(result, documents());
        fs::remove_all(full);
        EXPECT_EQ(stored(), storedBefore) << row.column << " was stored with the old pictures";
        EXPECT_EQ(tintora::testing::snapshotFiles(documents()), pictures);
    }
}

// Links the app does not know, broken ones and other schemes change nothing on screen.
TEST_F(DamagedStateE2eTest, UnknownAndBrokenDeepLinksDoNothingVisible) {
    auto r = run("deep_links.script", {}, "HUGEQUERY", std::string(64 * 1024, 'q'));
    ASSERT_EQ(r.status, 0) << r.err;
    auto before = labelsIn(dir / "links-before-tree.json");
    EXPECT_TRUE(before.count("tintoraGrid"));
    EXPECT_EQ(labelsIn(dir / "links-after-tree.json"), before);
}

// Save cycles killed at random moments (at a random file-system event in the sandbox, so
// kills land in the middle of writes): every relaunch starts, the store is never damaged
// and every project the store lists has its images (files are written before the row).
// TINTORA_KILL_CYCLES shortens the loop on a loaded machine (50 otherwise).
void DamagedStateE2eTest::killDuringSaves() {
    ASSERT_NO_FATAL_FAILURE(prepareSandbox());
    const auto scriptPath = script("damaged_state_save.script");
    std::mt19937 rng(2026);
    const char* cyclesSetting = std::getenv("TINTORA_KILL_CYCLES");
    const int cycles = cyclesSetting ? std::max(2, std::atoi(cyclesSetting)) : 50;
    // The first cycle runs whole and counts the events of a save cycle; the others are
    // killed at a random one of them.
    int eventsPerCycle = 0;
    int killed = 0;
    for (int cycle = 0; cycle <= cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        for (const auto& folder : {documents(), storePath().parent_path()})
            inotify_add_watch(watch, folder.c_str(),
                              IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE);

        std::vector<std::string> args{NEWTINTORA_EXECUTABLE, "--headless", "--sandbox",
                                      sandbox.string(),      "--script",   scriptPath.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Kill at the k-th event; a run that ends first completed its cycle.
        const int killAt = cycle == 0
                               ? std::numeric_limits<int>::max()
                               : std::uniform_int_distribution<int>(1, std::max(1, eventsPerCycle))(rng);
        // The app's exit wakes the wait as a file-system event does (a pidfd becomes readable
        // when its process ends), so a finished cycle is seen at once rather than at a timeout.
        const int exitWatch = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        int seen = 0, status = 0;
        bool exited = false;
        while (!exited) {
            pollfd p[2] = {{watch, POLLIN, 0}, {exitWatch, POLLIN, 0}};
            if (poll(p, exitWatch >= 0 ? 2 : 1, 200) > 0 && (p[0].revents & POLLIN)) {
                alignas(inotify_event) char buffer[16 * 1024];
                for (ssize_t n = read(watch, buffer, sizeof buffer); n > 0;
                     n = read(watch, buffer, sizeof buffer))
                    for (char* at = buffer; at < buffer + n;) {
                        auto* event = reinterpret_cast<inotify_event*>(at);
                        ++seen;
                        at += sizeof(inotify_event) + event->len;
                    }
            }
            if (seen >= killAt) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                exited = true;
                ++killed;
            } else {
                exited = waitpid(pid, &status, WNOHANG) == pid;
            }
        }
        close(watch);
        if (exitWatch >= 0) close(exitWatch);
        if (cycle == 0) eventsPerCycle = seen;
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a relaunch after a kill failed: " << readAll(dir / "stderr.txt");
        }
        EXPECT_TRUE(keptAside(storePath(), "damaged").empty()) << "a kill damaged the store";
        expectProjectsWhole("after cycle " + std::to_string(cycle));
        if (HasFailure()) return;
    }
    EXPECT_GT(killed, cycles / 2) << "most cycles are cut short";
    auto r = run("launch_to_home.script");
    ASSERT_EQ(r.status, 0) << r.err;
    expectProjectsWhole("at the end");
    // The launch cleared what cut-short saves left: every file is a listed project's.
    const auto guids = projectGuids();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents(), ec)) {
        const std::string name = entry.path().filename().string();
        const bool listed = std::any_of(guids.begin(), guids.end(),
                                        [&](const std::string& g) { return name.rfind(g + "_", 0) == 0; });
        EXPECT_TRUE(listed && name.ends_with(".png")) << name << " belongs to no listed project";
    }
}

TEST_F(DamagedStateE2eTest, KilledDuringSavesEveryRelaunchStartsAndEveryListedProjectIsWhole) {
    killDuringSaves();
}

} // namespace
} // namespace e2e
