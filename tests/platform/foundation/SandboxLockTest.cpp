// One running app owns its folder: the lock is taken once per process, another process
// finds it taken (and who holds it) until the holder ends, however it ends.

#include "platform/foundation/SandboxLock.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::foundation::SandboxLock;

namespace {

// A second process that takes the lock on `folder`, tells the parent through `ready`, and
// holds it until the parent closes `release`; then ends without unlocking anything itself.
pid_t holdInAnotherProcess(const std::filesystem::path& folder, int ready[2], int release[2]) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(ready[0]);
    ::close(release[1]);
    const char outcome = static_cast<char>(SandboxLock::acquire(folder));
    (void)!::write(ready[1], &outcome, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1); // returns when the parent closes its end
    ::_exit(0);
}

} // namespace

TEST(SandboxLock, OneProcessHoldsTheFolderUntilItEnds) {
    platform_test::TempDir folder("sandbox-lock");
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = holdInAnotherProcess(folder.path(), ready, release);
    ASSERT_GT(other, 0);
    ::close(ready[1]);
    ::close(release[0]);
    char outcome = -1;
    ASSERT_EQ(::read(ready[0], &outcome, 1), 1);
    EXPECT_EQ(outcome, static_cast<char>(SandboxLock::Outcome::Held));

    std::string detail;
    EXPECT_EQ(SandboxLock::acquire(folder.path(), &detail), SandboxLock::Outcome::HeldElsewhere);
    EXPECT_NE(detail.find("process " + std::to_string(other)), std::string::npos) << detail;
    EXPECT_FALSE(SandboxLock::isHeld(folder.path()));

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ::close(ready[0]);
    // The holder is gone: the lock is free without anyone removing anything.
    EXPECT_EQ(SandboxLock::acquire(folder.path()), SandboxLock::Outcome::Held);
    EXPECT_TRUE(SandboxLock::isHeld(folder.path()));
    EXPECT_EQ(SandboxLock::acquire(folder.path() / "." / ""), SandboxLock::Outcome::Held) << "same folder";

    // Now this process holds it: a process opening the lock file anew finds it taken.
    const pid_t probe = ::fork();
    if (probe == 0) {
        const int fd = ::open((folder.path() / SandboxLock::kFileName).c_str(), O_RDONLY | O_CLOEXEC);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Something planted at the lock file's name (a link to a file to be made, a link to a folder, a
// folder) would make the lock fail and leave two apps on one folder, and a hard link to another
// file would have the app write its process id over that file: it is set aside, untouched, and
// the lock is taken on a plain file of its own.
TEST(SandboxLock, ALinkOrAFolderInPlaceOfTheLockFileIsSetAsideAndTheLockTaken) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*plant)(const fs::path& folder, const fs::path& lock);
    };
    const Case cases[] = {
        {"a link to a missing file",
         [](const fs::path& folder, const fs::path& lock) {
             fs::create_symlink(folder / "elsewhere", lock);
         }},
        {"a link to a folder",
         [](const fs::path& folder, const fs::path& lock) {
             fs::create_directory(folder / "target");
             fs::create_directory_symlink(folder / "target", lock);
         }},
        {"a folder",
         [](const fs::path&, const fs::path& lock) {
             fs::create_directory(lock);
             std::ofstream(lock / "inside") << "kept";
         }},
        {"a hard link to another file",
         [](const fs::path& folder, const fs::path& lock) {
             std::ofstream(folder / "other.txt") << "data\n";
             fs::create_hard_link(folder / "other.txt", lock);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_test::TempDir folder("sandbox-lock-planted");
        const fs::path lock = folder.path() / SandboxLock::kFileName;
        c.plant(folder.path(), lock);
        std::string detail;
        EXPECT_EQ(SandboxLock::acquire(folder.path(), &detail), SandboxLock::Outcome::Held) << detail;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_EQ(fs::hard_link_count(lock), 1u);
        if (fs::exists(folder.path() / "other.txt")) {
            std::ifstream other(folder.path() / "other.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "data\n") << "not written over";
        }
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(std::string(SandboxLock::kFileName) +
                                                             ".damaged-")) {
                ++aside;
                if (fs::is_directory(fs::symlink_status(entry.path()))) {
                    EXPECT_TRUE(fs::exists(entry.path() / "inside")) << "the folder is kept whole";
                }
            }
        EXPECT_EQ(aside, 1);
        EXPECT_FALSE(fs::exists(folder.path() / "elsewhere")) << "nothing was made through the link";
        if (fs::exists(folder.path() / "target")) {
            EXPECT_TRUE(fs::is_empty(folder.path() / "target"));
        }
    }
}

// The lock file may name a process that has ended while the lock is held by another (one that
// inherited the lock, or one that could not write its id): the message names no holder then.
TEST(SandboxLock, AnEndedProcessNamedInTheLockFileIsNotGivenAsTheHolder) {
    platform_test::TempDir folder("sandbox-lock-stale");
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const auto lock = folder.path() / SandboxLock::kFileName;
    std::ofstream(lock) << ended << "\n";

    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::string detail;
    EXPECT_EQ(SandboxLock::acquire(folder.path(), &detail), SandboxLock::Outcome::HeldElsewhere);
    EXPECT_EQ(detail.find(std::to_string(ended)), std::string::npos) << detail;
    EXPECT_NE(detail.find("another process"), std::string::npos) << detail;
    ::close(release[1]);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ::close(ready[0]);
}
