// Launching the app as a user does: the real executable started as a child process, timed
// from just before exec to the log line the launch overlay writes when it lifts ("home takes
// touches": the first video has ended and the home screen is ready). Each launch reuses one
// sandbox made by an untimed first launch, so caches (the GL driver's shader cache, the
// database cache, the decoded sample library) are warm, as on a phone that has run the app.
//
//   launch/window/ours                      in a window on a private X server (Xvfb): the
//                                           median of five launches;
//   launch/window/peer-video+0.3s           the goal: the splash video's length + 0.3 s;
//   launch/headless/ours                    headless (virtual clock: the video's time costs
//                                           only its frames' work);
//   launch/headless/peer-goal-0.4s          the goal: 0.4 s;
//   launch/splash_video                     the first splash video's length.
// Without Xvfb the window cases are skipped with a message.

#include "platform/foundation/Bundle.h"
#include "platform/media/Asset.h"
#include "tests/support/platform/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kLiftedLine = "VideoLaunch: home takes touches";
constexpr double kLaunchTimeout = 30.0;

double g_videoSeconds = 0;

fs::path benchRoot() {
    static const fs::path root = [] {
        auto r = fs::temp_directory_path() / ("tintora-launch-" + std::to_string(::getpid()));
        fs::remove_all(r);
        fs::create_directories(r);
        return r;
    }();
    return root;
}

platform_test::XvfbServer* xServer() {
    static std::unique_ptr<platform_test::XvfbServer> server = [] {
        std::unique_ptr<platform_test::XvfbServer> s;
        if (!platform_test::XvfbServer::available()) return s;
        s = std::make_unique<platform_test::XvfbServer>(190, 40);
        if (!s->start()) s.reset();
        return s;
    }();
    return server.get();
}

// Starts the app with `args` (and DISPLAY set to `display`, or none), waits for the lift line
// on its standard error and kills it. Seconds from before the fork to the line, or nullopt
// with `error` set.
std::optional<double> timeLaunch(const std::vector<std::string>& args, const std::string& display,
                                 std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return std::nullopt;
    }
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
        ::unsetenv("WAYLAND_DISPLAY");
        if (display.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", display.c_str(), 1);
        // The sample library, never the machine's Pictures folder, so every launch reads the same.
        ::setenv("XDG_PICTURES_DIR", "/nonexistent/Pictures", 1);
        std::vector<char*> argv;
        std::string exe = NEWTINTORA_EXECUTABLE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::optional<double> seconds;
    std::string pending;
    char buffer[4096];
    while (!seconds) {
        const double waited = std::chrono::duration<double>(Clock::now() - t0).count();
        if (waited > kLaunchTimeout) {
            error = "no \"" + std::string(kLiftedLine) + "\" within " + std::to_string(int(kLaunchTimeout)) +
                    " s";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            error = "the app ended before its home screen took a touch";
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        if (pending.find(kLiftedLine) != std::string::npos)
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (pending.size() > (1 << 20)) pending.erase(0, pending.size() - 4096);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    return seconds;
}

std::vector<std::string> launchArgs(const std::string& sandbox, bool headless) {
    std::vector<std::string> args{"--sandbox", (benchRoot() / sandbox).string()};
    if (headless) args.insert(args.begin(), "--headless");
    return args;
}

void BM_Launch(benchmark::State& state, bool headless) {
    std::string display;
    if (!headless) {
        auto* server = xServer();
        if (!server) {
            state.SkipWithError("Xvfb is not available: no window launch");
            return;
        }
        display = server->display();
    }
    const auto args = launchArgs(headless ? "headless" : "window", headless);
    std::string error;
    // The first launch fills the sandbox and the caches; it is not timed.
    if (!timeLaunch(args, display, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto seconds = timeLaunch(args, display, error);
        if (!seconds) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["video_s"] = g_videoSeconds;
}

void BM_Fixed(benchmark::State& state, double seconds) {
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.counters["video_s"] = g_videoSeconds;
}

double videoLength() {
    const std::string path = platform::foundation::Bundle::main().pathForResource("splash_video_main", "mp4");
    if (path.empty()) return 0;
    auto asset = platform::media::Asset::create(path);
    return asset ? asset->duration() : 0;
}

} // namespace

int main(int argc, char** argv) {
    g_videoSeconds = videoLength();
    auto fixed = [](const std::string& name, double seconds) {
        benchmark::RegisterBenchmark(name.c_str(), BM_Fixed, seconds)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    for (bool headless : {false, true}) {
        const std::string base = headless ? "launch/headless" : "launch/window";
        benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_Launch, headless)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    fixed("launch/window/peer-video+0.3s", g_videoSeconds + 0.3);
    fixed("launch/headless/peer-goal-0.4s", 0.4);
    fixed("launch/splash_video", g_videoSeconds);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchRoot(), ec);
    return 0;
}
