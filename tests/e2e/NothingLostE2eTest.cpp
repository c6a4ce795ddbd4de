// What a real machine does to the app's files: a second app started on the folder of a
// running one, a photo library holding the formats a phone's does, and a hang-up.

#include "E2eSupport.h"

#include "platform/foundation/SandboxLock.h"

#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

class NothingLostE2eTest : public E2eTest {};

// Another app holding the folder, in a process of its own, until release() (or the end of
// the test).
class OtherApp {
public:
    explicit OtherApp(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_release[1]);
            const bool held = platform::foundation::SandboxLock::acquire(folder) ==
                              platform::foundation::SandboxLock::Outcome::Held;
            (void)!::write(ready[1], held ? "y" : "n", 1);
            char ignored;
            (void)!::read(m_release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char answer = 0;
        m_held = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherApp() { release(); }
    bool held() const { return m_held; }
    pid_t pid() const { return m_pid; }
    void release() {
        if (m_pid <= 0) return;
        ::close(m_release[1]);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_held = false;
};

} // namespace

// The first app's work in progress (a photo written for a project whose row is not stored
// yet) is what a second app's launch clean-up would take for a leftover: the second app stops
// before it, touching nothing; once the first has ended, the next launch cleans up as usual.
TEST_F(NothingLostE2eTest, ASecondLaunchOnTheSameFolderStopsAndTouchesNothing) {
    auto first = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path inProgress = sandbox / "Documents" / "0F8C2A8E-5B7D-4E1A-9C3B-2D6F7A1E4B59_original.png";
    fs::create_directories(inProgress.parent_path());
    fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "astronaut.png", inProgress);
    // The lock file holds the holder's process id, which the other app writes.
    auto files = [&] {
        return tintora::testing::snapshotFiles(sandbox, platform::foundation::SandboxLock::kFileName);
    };
    const auto before = files();

    OtherApp other(sandbox);
    ASSERT_TRUE(other.held());
    auto second = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("second_launch.script").string()});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another NewTintora is already running"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("process " + std::to_string(other.pid())), std::string::npos) << second.err;
    EXPECT_FALSE(fs::exists(dir / "second-launch-tree.json")) << "the walk never ran";
    EXPECT_EQ(files(), before);

    other.release();
    auto third = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("second_launch.script").string()});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(fs::exists(dir / "second-launch-tree.json"));
    EXPECT_FALSE(fs::exists(inProgress)) << "with the folder its own, the launch clean-up ran";
}

// A hang-up (a closed terminal, a logout) ends the app as closing its window does: the editor's
// unsaved stroke is stored on the way out, the script is cut short and says why. The same
// for the app without a window and for the app in its window (on a private X server).
TEST_F(NothingLostE2eTest, AHangUpStoresTheOpenEditorsWorkAsClosingTheWindowDoes) {
    struct Mode {
        const char* name;
        bool windowed;
    };
    for (const Mode& mode : {Mode{"headless", false}, Mode{"windowed", true}}) {
        SCOPED_TRACE(mode.name);
        std::unique_ptr<platform_test::XvfbServer> x;
        if (mode.windowed) {
            if (!platform_test::XvfbServer::available()) {
                std::cerr << "no Xvfb on this machine: the windowed run is left out\n";
                continue;
            }
            x = std::make_unique<platform_test::XvfbServer>(200);
            ASSERT_TRUE(x->start()) << "no private X server could start";
        }
        const fs::path box = dir / (std::string("sandbox-") + mode.name);
        std::vector<std::string> args{NEWTINTORA_EXECUTABLE};
        if (!mode.windowed) args.push_back("--headless");
        for (const char* a : {"--sandbox", box.c_str(), "--script"})
            args.push_back(a);
        args.push_back(script("hang_up_in_editor.script").string());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The child's environment as runApp gives it: no desktop Pictures folder, and DISPLAY set
        // to the private server or unset.
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string var(*e);
            if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                var.rfind("XDG_PICTURES_DIR=", 0) != 0)
                envStrings.push_back(var);
        }
        envStrings.push_back("XDG_PICTURES_DIR=" + (dir / "no-Pictures").string());
        if (x) envStrings.push_back("DISPLAY=" + x->display());
        std::vector<char*> envp;
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const fs::path tree = dir / "stroked-tree.json", errFile = dir / "stderr.txt";
        fs::remove(tree);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The stroke is on the canvas once the tree is dumped; the app is then hung up on.
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!fs::exists(tree) && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(ended) << "the app ended before the stroke: " << readAll(errFile);
        ASSERT_TRUE(fs::exists(tree));
        ::kill(pid, SIGHUP);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string err = readAll(errFile);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the hang-up: " << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the script was cut short";
        EXPECT_NE(err.find("SIGHUP"), std::string::npos) << err;

        // The project is stored with its edited picture.
        std::string error;
        auto db = platform::store::SqliteDatabase::open(
            (box / "Library" / "Application Support" / "CoreDataModels.sqlite").string(), &error);
        ASSERT_TRUE(db.isOpen()) << error;
        auto rows = db.prepare("SELECT guid FROM ProjectDTO");
        ASSERT_TRUE(rows.isValid());
        std::vector<std::string> guids;
        while (rows.step() == platform::store::SqliteStatement::Step::Row)
            guids.push_back(rows.columnText(0));
        ASSERT_EQ(guids.size(), 1u) << err;
        EXPECT_TRUE(fs::exists(box / "Documents" / (guids[0] + "_edited.png")));
        EXPECT_TRUE(fs::exists(box / "Documents" / (guids[0] + "_thumb.png")));
    }
}

// A phone's library: HEIC (the camera's own), WebP and GIF open like PNG and JPEG, in their
// EXIF orientation; files named as photos that are none the app reads are listed, and picking
// one says it cannot be opened; a note beside them is no photo and is not listed.
TEST_F(NothingLostE2eTest, HeicWebpAndGifPhotosOpenAndUnreadableOnesSaySo) {
    const fs::path library = dir / "library";
    fs::create_directories(library);
    const fs::path formats = fs::path(TINTORA_FIXTURES_DIR) / "photo-formats";
    for (const char* name : {"quads-exif6.heic", "quads-exif6.webp", "quads-animated.gif"})
        fs::copy_file(formats / name, library / name);
    std::ofstream(library / "text.jpg") << "a note saved under a photo's name\n";
    std::ofstream(library / "zero.jpg", std::ios::binary);
    std::ofstream(library / "notes.txt") << "not a photo\n";

    struct Row {
        const char* pick;
        const char* expect; // a label of the screen after the pick
    };
    for (const Row& row :
         {Row{"quads-exif6.heic", "skipAction"}, Row{"quads-exif6.webp", "skipAction"},
          Row{"quads-animated.gif", "skipAction"}, Row{"text.jpg", "The selected image could not be opened."},
          Row{"zero.jpg", "The selected image could not be opened."}}) {
        SCOPED_TRACE(row.pick);
        fs::remove_all(sandbox);
        auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--photo-library", library.string(),
                         "--script", script("photo_library_broken.script", "PICKNAME", row.pick).string()});
        ASSERT_EQ(r.status, 0) << r.err;
        auto listed = labelsIn(dir / "picker-tree.json");
        for (const char* name :
             {"quads-exif6.heic", "quads-exif6.webp", "quads-animated.gif", "text.jpg", "zero.jpg"})
            EXPECT_TRUE(listed.count(name)) << name << " is listed";
        EXPECT_FALSE(listed.count("notes.txt"));
        EXPECT_TRUE(labelsIn(dir / "picked-tree.json").count(row.expect));
    }
}

} // namespace e2e
