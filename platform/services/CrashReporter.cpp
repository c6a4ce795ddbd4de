#include "platform/services/CrashReporter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform::services {

using namespace platform::foundation;

namespace {

// Everything the handler reads is prepared before a crash. The report is created by name in
// the reports folder held open since start: a link planted at the folder's path later does
// not lead the report elsewhere.
char g_reportPath[PATH_MAX];
char g_reportName[NAME_MAX + 1];
int g_reportsFolder = -1;
std::atomic<bool> g_started{false};
std::mutex g_mutex;
std::filesystem::path g_directory;
std::string g_dsn;
// The signal stack stays registered for the rest of the process, exit handlers included, so it
// is never freed: a crash after static destructors have run still needs it.
char* g_altStack = nullptr;

void writeText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void writeNumber(int fd, long long value) {
    char buf[24];
    int i = sizeof buf - 1;
    buf[i] = '\0';
    bool negative = value < 0;
    unsigned long long v =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative) buf[--i] = '-';
    writeText(fd, buf + i);
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

extern "C" void crashSignalHandler(int sig) {
    int fd = g_reportsFolder < 0 ? -1
                                 : ::openat(g_reportsFolder, g_reportName,
                                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "NewTintora crash report\nsignal: ");
        writeNumber(fd, sig);
        writeText(fd, " (");
        writeText(fd, signalName(sig));
        writeText(fd, ")\ntime: ");
        writeNumber(fd, static_cast<long long>(::time(nullptr)));
        writeText(fd, "\npid: ");
        writeNumber(fd, static_cast<long long>(::getpid()));
        writeText(fd, "\nbacktrace:\n");
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The handler was reset on entry (SA_RESETHAND): the signal now does what it would
    // have done without us.
    ::raise(sig);
}

} // namespace

const std::vector<int>& CrashReporter::handledSignals() {
    static const std::vector<int> signals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
    return signals;
}

void CrashReporter::start(const std::function<void(CrashReporterOptions&)>& configure) {
    CrashReporterOptions options;
    if (configure) configure(options);
    start(std::move(options));
}

void CrashReporter::start(CrashReporterOptions options) {
    std::lock_guard lock(g_mutex);
    auto directory =
        options.reportsDirectory.empty() ? Sandbox::library() / "CrashReports" : options.reportsDirectory;
    // The folder is made, and later written into by the signal handler, only where no link
    // leads elsewhere: one planted at it is set aside now.
    if (std::string why; !Sandbox::createFolder(directory, &why)) {
        log::error("CrashReporter: cannot create the reports folder: " + why);
        return;
    }
    auto path =
        directory / ("crash-" + std::to_string(::time(nullptr)) + "-" + std::to_string(::getpid()) + ".txt");
    if (path.native().size() >= sizeof g_reportPath) {
        log::error("CrashReporter: the reports folder path is too long");
        return;
    }
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        log::error(std::string("CrashReporter: cannot open the reports folder: ") + std::strerror(errno));
        return;
    }
    if (g_reportsFolder >= 0) ::close(g_reportsFolder);
    g_reportsFolder = folder;
    std::memcpy(g_reportPath, path.c_str(), path.native().size() + 1);
    const std::string name = path.filename().string();
    std::memcpy(g_reportName, name.c_str(), std::min(name.size() + 1, sizeof g_reportName));
    g_reportName[sizeof g_reportName - 1] = '\0';
    g_directory = directory;
    g_dsn = std::move(options.dsn);

    // Load the unwinder now: its first use may allocate, which a signal handler must not.
    void* warmup[2];
    ::backtrace(warmup, 2);

    if (!g_altStack) {
        const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
        g_altStack = new char[size];
        stack_t stack{};
        stack.ss_sp = g_altStack;
        stack.ss_size = size;
        ::sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = crashSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (int sig : handledSignals())
        ::sigaction(sig, &action, nullptr);
    g_started = true;
    if (options.debug) log::debug("CrashReporter: started; reports go to " + directory.string());
}

bool CrashReporter::isStarted() {
    return g_started;
}

std::filesystem::path CrashReporter::reportsDirectory() {
    std::lock_guard lock(g_mutex);
    return g_directory.empty() ? Sandbox::library() / "CrashReports" : g_directory;
}

std::vector<std::filesystem::path> CrashReporter::pendingReports() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(reportsDirectory(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace platform::services
