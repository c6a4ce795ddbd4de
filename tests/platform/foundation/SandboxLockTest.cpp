// One running app owns its folder: the lock is taken once per process, another process
// finds it taken (and who holds it) until the holder ends, however it ends.

#include "platform/foundation/SandboxLock.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

TEST(SandboxLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    platform_test::TempDir folder("sandbox-lock-link");
    std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / SandboxLock::kFileName);
    std::string detail;
    EXPECT_EQ(SandboxLock::acquire(folder.path(), &detail), SandboxLock::Outcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
    EXPECT_FALSE(detail.empty());
}
