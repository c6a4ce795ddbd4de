/*
 * Checks crash reporting from outside the crashing process. A forked child starts the reporter and
 * runs a crash function, while the parent waits for it, decodes its wait status and then reads the
 * files left in the report directory. The fork confines the deadly signal to the child, so the
 * parent lives on to make its assertions. Each run gets its own directory below the test root, so
 * one run's reports cannot be counted with another's.
 */
#include "platform/services/CrashReporter.h"
#include "ServicesTestSupport.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::services;

namespace {

using CrashReporterTest = services_test::ServicesTest;

// Runs `crash` in a child with the reporter started; returns the child's wait status.
int crashInChild(const std::filesystem::path& reports, void (*crash)()) {
    pid_t pid = ::fork();
    if (pid == 0) {
        CrashReporter::start([&](CrashReporterOptions& o) {
            o.dsn = "https://secret@crash.example/1";
            o.reportsDirectory = reports;
        });
        // A crash function that returns leads to _exit(0), which ends the child at once, without
        // the exit handlers inherited from the test process and without running the rest of the
        // test twice.
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The store through a null pointer is the point: the undefined-behaviour checker, when on,
// must let it reach the signal.
__attribute__((no_sanitize("undefined"))) void segfault() {
    // volatile keeps the compiler from dropping the store or reasoning it away.
    volatile int* p = nullptr;
    *p = 1;
}
void abortNow() {
    std::abort();
}

TEST_F(CrashReporterTest, ACrashingChildLeavesAReportAndStillDiesOfItsSignal) {
    struct Case {
        void (*crash)();
        int signal;
        const char* name;
    };
    for (const auto& c : {Case{segfault, SIGSEGV, "SIGSEGV"}, Case{abortNow, SIGABRT, "SIGABRT"}}) {
        // The case name doubles as the directory name and as the signal name expected in the
        // report text.
        auto reports = root() / c.name;
        int status = crashInChild(reports, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(reports))
            files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u) << c.name;
        std::ifstream in(files[0]);
        std::stringstream text;
        text << in.rdbuf();
        auto report = text.str();
        EXPECT_NE(report.find("signal: " + std::to_string(c.signal) + " (" + c.name + ")"), std::string::npos)
            << report;
        EXPECT_NE(report.find("time: "), std::string::npos);
        EXPECT_NE(report.find("backtrace:\n"), std::string::npos);
        // The header is 11 characters long, so a size above its position plus 12 means that at
        // least two characters follow it.
        EXPECT_GT(report.size(), report.find("backtrace:\n") + 12) << "frames follow";
        EXPECT_EQ(report.find("secret"), std::string::npos) << "the DSN stays out of reports";
        EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::others_read,
                  std::filesystem::perms::none);
    }
}

TEST_F(CrashReporterTest, WithoutACrashNoReportIsWritten) {
    int status = crashInChild(root() / "calm", [] {});
    EXPECT_TRUE(WIFEXITED(status));
    // is_empty throws for a missing path, so this also requires that starting the reporter created
    // the directory.
    EXPECT_TRUE(std::filesystem::is_empty(root() / "calm"));
}

} // namespace
