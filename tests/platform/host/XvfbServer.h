#pragma once
// A private X server for window tests: Xvfb on the first free display number, ready once
// its socket exists, killed when the object goes.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hosttest {

class XvfbServer {
public:
    static bool available() { return std::filesystem::exists(path()); }

    // Tries display numbers until a server comes up; false when none did.
    bool start() {
        for (int n = 90; n < 140 && m_pid <= 0; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (std::filesystem::exists(socket(n)) || std::filesystem::exists(lock)) continue;
            if (launch(n)) m_display = n;
        }
        return m_pid > 0;
    }

    std::string display() const { return ":" + std::to_string(m_display); }

    ~XvfbServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

private:
    static std::string path() { return "/usr/bin/Xvfb"; }
    static std::string socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

    bool launch(int n) {
        std::string disp = ":" + std::to_string(n);
        const char* argv[] = {"Xvfb",         disp.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, path().c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        // Waiting on another process: poll for its socket, bounded.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false; // it gave up (display taken)
            if (std::filesystem::exists(socket(n))) {
                m_pid = pid;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }

    pid_t m_pid = -1;
    int m_display = -1;
};

} // namespace hosttest
