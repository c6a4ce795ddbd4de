#pragma once
// Runs a piece of code under a hard memory cap, to show that a reader given a hostile number
// refuses it instead of allocating for it. The code runs in a forked child whose address
// space may grow by no more than the cap (RLIMIT_AS): an allocation past it fails there
// (std::bad_alloc ends the child, a C allocator answers NULL), never on the machine. The
// child's own verdict (the body's result) and how it ended come back as the assertion.
// Under a sanitizer, which reserves terabytes of address space, the cap cannot be an
// address-space limit: the child's peak resident memory is measured against it instead.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace platform_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINTORA_MEMORY_CAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TINTORA_MEMORY_CAP_SANITIZED 1
#endif
#endif

// A line of /proc/self/status ("VmSize:", "VmHWM:") in bytes, or 0.
inline std::size_t procStatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::strlen(key))) * 1024;
    return 0;
}

// Success when `body` returned true in a child whose memory stayed within `capBytes` more
// than it started with.
inline ::testing::AssertionResult runsWithinMemory(std::size_t capBytes, const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return ::testing::AssertionFailure() << "cannot fork";
    if (pid == 0) {
#ifdef TINTORA_MEMORY_CAP_SANITIZED
        // Resets the peak to what is resident now; where the kernel does not allow it, only
        // the body's own verdict counts.
        std::ofstream reset("/proc/self/clear_refs");
        const bool measured = static_cast<bool>(reset << "5" << std::flush);
        const std::size_t start = procStatusBytes("VmRSS:");
        const bool ok = body();
        const bool within = !measured || procStatusBytes("VmHWM:") <= start + capBytes;
        ::_exit(!ok ? 1 : within ? 0 : 3);
#else
        const rlim_t limit = procStatusBytes("VmSize:") + capBytes;
        const struct rlimit cap { limit, limit };
        ::setrlimit(RLIMIT_AS, &cap);
        bool ok = false;
        try {
            ok = body();
        } catch (const std::bad_alloc&) {
            ::_exit(2);
        }
        ::_exit(ok ? 0 : 1);
#endif
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return ::testing::AssertionFailure() << "the child could not be waited for";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return ::testing::AssertionFailure() << "the body's own check failed";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return ::testing::AssertionFailure() << "an allocation went past the cap of " << capBytes << " bytes";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return ::testing::AssertionFailure() << "peak memory grew by more than " << capBytes << " bytes";
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(status)
                                             << " (an allocation past the cap, or a crash)";
    return ::testing::AssertionFailure() << "the child ended with status " << status;
}

} // namespace platform_test
