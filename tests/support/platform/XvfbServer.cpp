#include "tests/support/platform/XvfbServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform_test {

namespace {

const char* const kXvfbProgram = "/usr/bin/Xvfb";

std::string xvfbSocketPath(int n) {
    return "/tmp/.X11-unix/X" + std::to_string(n);
}

} // namespace

XvfbServer::~XvfbServer() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool XvfbServer::available() {
    return std::filesystem::exists(kXvfbProgram);
}

bool XvfbServer::start() {
    if (!available()) return false;
    for (int n = m_firstDisplay; n < m_firstDisplay + m_displays && m_pid <= 0; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (std::filesystem::exists(xvfbSocketPath(n)) || std::filesystem::exists(lock)) continue;
        if (launch(n)) m_display = n;
    }
    return m_pid > 0;
}

bool XvfbServer::launch(int n) {
    std::string disp = ":" + std::to_string(n);
    // -noreset: by default the server starts over when its last client leaves, and refuses
    // connections while it does, so a test that closes one window and opens the next could
    // find no display (it did, on a loaded machine).
    const char* argv[] = {"Xvfb",     disp.c_str(), "-screen", "0",    "1280x1024x24",
                          "-noreset", "-nolisten",  "tcp",     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, kXvfbProgram, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Waiting on another process, not on the code under test: poll for its socket on the
    // real clock, bounded.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false; // it gave up (display taken)
        // The socket alone may be another test process's server that won the same display
        // number: ours owns the display only when the lock file names our child.
        if (std::filesystem::exists(xvfbSocketPath(n))) {
            std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
            long owner = 0;
            if (lock >> owner && owner == long(pid)) {
                m_pid = pid;
                return true;
            }
            if (owner > 0) break; // another server holds it; ours is giving up
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return false;
}

} // namespace platform_test
