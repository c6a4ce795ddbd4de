#pragma once
// The crash-reporting client. start() installs a handler for the fatal signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) that writes a small report (signal, time, process,
// backtrace) to <Library>/CrashReports/ and then lets the signal kill the process as it
// would have. The handler uses only async-signal-safe calls: the report's path is prepared
// at start, it runs on its own stack (so a stack overflow is reported too), and backtrace
// support is loaded before any crash. Reports stay on disk for the next launch to send.
// The DSN is a secret of the build: it is kept, never logged.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::services {

struct CrashReporterOptions {
    std::string dsn;
    bool debug = false;
    // Empty: <Library>/CrashReports of the current sandbox.
    std::filesystem::path reportsDirectory;
};

class CrashReporter {
public:
    static void start(const std::function<void(CrashReporterOptions&)>& configure);
    static void start(CrashReporterOptions options);
    static bool isStarted();

    static std::filesystem::path reportsDirectory();
    // Reports written by earlier crashes, oldest first.
    static std::vector<std::filesystem::path> pendingReports();
    static const std::vector<int>& handledSignals();
};

} // namespace platform::services
