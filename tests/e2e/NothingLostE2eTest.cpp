// What a real machine does to the app's files: a second app started on the folder of a
// running one, and a photo library holding the formats a phone's does.

#include "E2eSupport.h"

#include "platform/foundation/SandboxLock.h"

#include <fcntl.h>
#include <unistd.h>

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
