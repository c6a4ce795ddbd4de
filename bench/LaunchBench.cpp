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
//
// A photo from outside against the same photo picked, in a window on the private X server,
// timed from exec to the selective-colour editor showing the photo (its views made and the
// photo with its mask on the canvas),
// each the median of three launches after an untimed one:
//   photo_12mp/argument/window/ours         a 12 MP JPEG given on the command line;
//   photo_12mp/picked/window/ours           the same photo picked: the tool, the photo and
//                                           skip on the crop step tapped as soon as each shows.
//
// At a long-time user's amounts, headless, each the median of three launches in a sandbox
// prepared untimed, with the launch's peak resident memory as counter "peak_mb":
//   scale/gallery_{0,500,5000}/ours         saved projects (their thumbnails hard links to four
//                                           photo-sized thumbnails), launch to the home screen
//                                           taking touches;
//   scale/gallery_{500,5000}/peer-goal      the goal: 1.2 x gallery_0 + 0.1 s (counter
//                                           "peak_mb_goal": gallery_0's plus the visible
//                                           thumbnails' share, 16 MB);
//   scale/catalogue_{bundled,100k}/launch/ours
//                                           the packaged content database, or one with 100,000
//                                           sticker packs, entries in every shop section and
//                                           inspirations, launch to the home screen;
//   scale/catalogue_{bundled,100k}/chooser/ours
//                                           the same, then the photo editor on a photo and the
//                                           sticker chooser until its first page shows;
//   scale/catalogue_{bundled,100k}/shop/ours
//                                           the same, then the catalogue from the chooser until
//                                           its first filter pack shows;
//   scale/catalogue_{bundled,100k}/launch-window/ours
//                                           the launch in a window on the private X server, on
//                                           the real clock (skipped without Xvfb);
//   scale/catalogue_100k/{launch,launch-window,chooser,shop}/peer-goal
//                                           the goal: the bundled catalogue's time + 1 s
//                                           (counter "peak_mb_goal": 2 x the bundled's).

#include "PersonPhoto.h"
#include "SavedProjects.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SandboxLock.h"
#include "platform/media/Asset.h"
#include "tests/support/platform/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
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
#include <fstream>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kLiftedLine = "VideoLaunch: home takes touches";
constexpr double kLaunchTimeout = 30.0;
// A launch at a long-time user's amounts may take far longer before it is fixed.
constexpr double kScaleTimeout = 240.0;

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

// The app's own peak resident memory so far, in MB (0 once it has ended). Read from /proc
// while it runs, not from wait4's ru_maxrss: on Linux a forked child's ru_maxrss starts from
// the forking process's resident memory (exec keeps the old image's high-water mark), so it
// would count this bench's own memory, the 100,000-entry fixture it built included.
double appPeakMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

// Starts the app with `args` (and DISPLAY set to `display`, or none), waits for the lift line
// (or `marker`) on its standard error and kills it. `seen`: lines to look for on the way, each
// given the seconds at which it first showed (left negative when it did not), for `linger`
// seconds more after the marker. Seconds from before the fork to the line, or nullopt
// with `error` set. `peakMb`: the app's peak resident memory, read every few milliseconds
// while it runs and just before it is killed (or, with `untilExit`, last read before it ended).
std::optional<double> timeLaunch(const std::vector<std::string>& args, const std::string& display,
                                 std::string& error, double* peakMb = nullptr, bool untilExit = false,
                                 double timeout = kLaunchTimeout, const std::string& marker = kLiftedLine,
                                 std::map<std::string, double>* seen = nullptr, double linger = 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return std::nullopt;
    }
    // Closed by the exec: the app's memory is read only once the child is the app, not the
    // copy of this process that fork makes.
    int execFds[2];
    if (::pipe2(execFds, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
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
    ::close(execFds[1]);
    {
        char ignored;
        while (::read(execFds[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::close(execFds[0]);
    }
    std::optional<double> seconds;
    std::string pending;
    char buffer[4096];
    double peak = 0;
    auto notePeak = [&] { peak = std::max(peak, appPeakMb(pid)); };
    while (!seconds) {
        notePeak();
        const double waited = std::chrono::duration<double>(Clock::now() - t0).count();
        if (waited > timeout) {
            error = "no \"" + marker + "\" within " + std::to_string(int(timeout)) + " s";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            if (untilExit) {
                // The script ran to its end: the process is ending.
                notePeak();
                int status = 0;
                ::waitpid(pid, &status, 0);
                ::close(fds[0]);
                if (peakMb) *peakMb = peak;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    const auto tail = pending.size() > 600 ? pending.substr(pending.size() - 600) : pending;
                    error = "the app's script failed: " + tail;
                    return std::nullopt;
                }
                return std::chrono::duration<double>(Clock::now() - t0).count();
            }
            error = "the app ended before its home screen took a touch: " +
                    (pending.size() > 400 ? pending.substr(pending.size() - 400) : pending);
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        if (seen)
            for (auto& [line, at] : *seen)
                if (at < 0 && pending.find(line) != std::string::npos)
                    at = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!untilExit && pending.find(marker) != std::string::npos)
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // Lines that may follow the marker soon after are looked for a little longer.
        if (seconds && linger > 0 && seen) {
            const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(linger));
            while (Clock::now() < until) {
                pollfd more{fds[0], POLLIN, 0};
                if (::poll(&more, 1, 10) <= 0) continue;
                const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
                if (got <= 0) break;
                pending.append(buffer, static_cast<std::size_t>(got));
                for (auto& [line, at] : *seen)
                    if (at < 0 && pending.find(line) != std::string::npos)
                        at = std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        if (pending.size() > (1 << 20)) pending.erase(0, pending.size() - 4096);
    }
    notePeak();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (peakMb) *peakMb = peak;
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

// ---- at scale

namespace fnd = platform::foundation;

// A sandbox holding `count` saved projects, made once per run (untimed).
fs::path gallerySandbox(int count) {
    const fs::path dir = benchRoot() / ("gallery-" + std::to_string(count));
    if (fs::exists(dir / ".ready")) return dir;
    bench_fixture::makeSavedProjects(dir, benchRoot() / "thumbnails", count);
    // This process keeps the folder's lock until it ends: the app launched on the folder
    // makes a lock file of its own.
    std::error_code ec;
    fs::remove(dir / platform::foundation::SandboxLock::kFileName, ec);
    std::ofstream(dir / ".ready") << "ready\n";
    return dir;
}

// The packaged content database with every list grown to `count` entries by repeating its
// own entries under new names.
fs::path catalogueDatabase(int count) {
    const fs::path file = benchRoot() / ("catalogue-" + std::to_string(count) + ".json");
    if (fs::exists(file)) return file;
    const std::string bundled = fnd::Bundle::main().pathForResource("RealtimeDatabase", "json");
    std::ifstream in(bundled, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto db = fnd::Json::parse(text);
    if (!db) return {};
    auto grow = [count](fnd::Value* list) {
        auto* items = list ? list->asArray() : nullptr;
        if (!items || items->empty()) return;
        const fnd::Array originals = *items;
        for (int i = int(originals.size()); i < count; ++i) {
            fnd::Value item = originals[std::size_t(i) % originals.size()];
            if (auto* d = item.asDictionary())
                for (const char* key : {"category", "title"})
                    if (auto it = d->find(key); it != d->end() && it->second.isString())
                        it->second = fnd::Value(*it->second.asString() + " " + std::to_string(i));
            items->push_back(std::move(item));
        }
    };
    if (auto* root = db->asDictionary()) {
        if (auto shop = root->find("Shop"); shop != root->end())
            if (auto* sections = shop->second.asDictionary())
                for (auto& [name, section] : *sections)
                    if (auto* d = section.asDictionary())
                        if (auto items = d->find("items"); items != d->end()) grow(&items->second);
        if (auto insp = root->find("Inspiration"); insp != root->end()) grow(&insp->second);
    }
    std::ofstream(file, std::ios::binary) << fnd::Json::serialize(*db);
    return file;
}

// A photo library of the sample photos, for the chooser's walk.
fs::path sampleLibrary() {
    const fs::path dir = benchRoot() / "library";
    if (fs::exists(dir)) return dir;
    fs::create_directories(dir);
    std::error_code ec;
    fs::copy_file(fnd::Bundle::main().resourcePath() / "SamplePhotos" / "coffee.png", dir / "coffee.png", ec);
    return dir;
}

// The photo editor on the coffee, the sticker tool, and the chooser's first page shown; with
// `shop`, then the catalogue from the chooser until its first filter pack shows.
fs::path chooserScript(bool shop = false) {
    const fs::path file = benchRoot() / (shop ? "shop.script" : "chooser.script");
    std::ofstream(file)
        << "wait 15\ntap-label photoEditGrid\ntap-label coffee.png\ntap-label skipAction\nwait 8\n"
           "drag 300 647 80 647 0.5\nwait 1\ntap-label Sticker\nwait 3\n"
           "expect-label artwork0\n"
        << (shop ? "tap-label btnShop\nwait 4\nexpect-label Autumn\n" : "");
    return file;
}

struct ScaleRun {
    std::vector<std::string> args;
    bool untilExit = false;
    // A window on the private X server, on the real clock (empty: headless).
    std::string display;
    std::string error;
};

// Medians of the three timed launches (the first, untimed, fills the caches).
std::map<std::string, std::pair<double, double>> g_scaleMedians; // case -> seconds, peak MB

void BM_Scale(benchmark::State& state, std::string name, std::function<ScaleRun()> prepare) {
    const ScaleRun run = prepare();
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    std::string error;
    if (!timeLaunch(run.args, run.display, error, nullptr, run.untilExit, kScaleTimeout)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> seconds, peaks;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            double peak = 0;
            auto s = timeLaunch(run.args, run.display, error, &peak, run.untilExit, kScaleTimeout);
            if (!s) {
                state.SkipWithError(error.c_str());
                return;
            }
            seconds.push_back(*s);
            peaks.push_back(peak);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(peaks.begin(), peaks.end());
        state.SetIterationTime(seconds[1]);
    }
    g_scaleMedians[name] = {seconds[1], peaks[1]};
    state.counters["peak_mb"] = peaks[1];
}

// The goal beside a case, from the reference case measured in this run (measured here when
// the filter left it out).
void BM_ScaleGoal(benchmark::State& state, std::string reference, std::function<void()> measureReference,
                  double factor, double plusSeconds, double mbFactor, double mbPlus) {
    if (!g_scaleMedians.count(reference)) measureReference();
    auto it = g_scaleMedians.find(reference);
    if (it == g_scaleMedians.end()) {
        state.SkipWithError(("no measurement of " + reference).c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(it->second.first * factor + plusSeconds);
    state.counters["peak_mb_goal"] = it->second.second * mbFactor + mbPlus;
}

void registerScaleCases() {
    auto add = [](const std::string& name, std::function<ScaleRun()> prepare) {
        benchmark::RegisterBenchmark(name.c_str(), BM_Scale, name, prepare)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    auto gallery = [](int count) {
        return [count] {
            return ScaleRun{{"--headless", "--sandbox", gallerySandbox(count).string()}, false, {}, {}};
        };
    };
    // step: 0 launch, 1 the chooser, 2 the catalogue from the chooser.
    auto catalogue = [](int count, int step) {
        return [count, step] {
            const bool chooser = step > 0;
            const std::string tag = (count ? std::to_string(count) : "bundled") + (step == 1   ? "-chooser"
                                                                                   : step == 2 ? "-shop"
                                                                                               : "");
            std::vector<std::string> args{"--headless", "--sandbox",
                                          (benchRoot() / ("catalogue-" + tag)).string()};
            if (count) {
                args.push_back("--database");
                args.push_back(catalogueDatabase(count).string());
            }
            if (chooser) {
                args.push_back("--photo-library");
                args.push_back(sampleLibrary().string());
                args.push_back("--script");
                args.push_back(chooserScript(step == 2).string());
            }
            return ScaleRun{args, chooser, {}, {}};
        };
    };
    auto measureOnce = [](const std::string& name, std::function<ScaleRun()> prepare) {
        return [name, prepare] {
            const ScaleRun run = prepare();
            std::string error;
            if (!run.error.empty() ||
                !timeLaunch(run.args, run.display, error, nullptr, run.untilExit, kScaleTimeout))
                return;
            std::vector<double> seconds, peaks;
            for (int i = 0; i < 3; ++i) {
                double peak = 0;
                auto s = timeLaunch(run.args, run.display, error, &peak, run.untilExit, kScaleTimeout);
                if (!s) return;
                seconds.push_back(*s);
                peaks.push_back(peak);
            }
            std::sort(seconds.begin(), seconds.end());
            std::sort(peaks.begin(), peaks.end());
            g_scaleMedians[name] = {seconds[1], peaks[1]};
        };
    };
    auto goal = [](const std::string& name, const std::string& reference, std::function<void()> measure,
                   double factor, double plus, double mbFactor, double mbPlus) {
        benchmark::RegisterBenchmark(name.c_str(), BM_ScaleGoal, reference, measure, factor, plus, mbFactor,
                                     mbPlus)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    const std::string g0 = "scale/gallery_0/ours";
    add(g0, gallery(0));
    for (int count : {500, 5000}) {
        const std::string base = "scale/gallery_" + std::to_string(count);
        add(base + "/ours", gallery(count));
        goal(base + "/peer-goal", g0, measureOnce(g0, gallery(0)), 1.2, 0.1, 1.0, 16);
    }
    // The launch in a window on the real clock: the headless host settles every worker's work
    // before each frame, so there the catalogue's loading counts wherever it runs; in a window
    // only what holds up the main thread delays the home screen.
    auto windowed = [](int count) {
        return [count] {
            ScaleRun run;
            auto* server = xServer();
            if (!server) {
                run.error = "Xvfb is not available: no window launch";
                return run;
            }
            run.display = server->display();
            run.args = {
                "--sandbox",
                (benchRoot() / ("catalogue-window-" + (count ? std::to_string(count) : "bundled"))).string()};
            if (count) {
                run.args.push_back("--database");
                run.args.push_back(catalogueDatabase(count).string());
            }
            return run;
        };
    };
    const std::string bundledWindow = "scale/catalogue_bundled/launch-window/ours";
    add(bundledWindow, windowed(0));
    add("scale/catalogue_100k/launch-window/ours", windowed(100000));
    goal("scale/catalogue_100k/launch-window/peer-goal", bundledWindow,
         measureOnce(bundledWindow, windowed(0)), 1.0, 1.0, 2.0, 0);
    const char* steps[] = {"launch", "chooser", "shop"};
    for (int i = 0; i < 3; ++i) {
        const std::string step = steps[i];
        const std::string bundled = "scale/catalogue_bundled/" + step + "/ours";
        add(bundled, catalogue(0, i));
        add("scale/catalogue_100k/" + step + "/ours", catalogue(100000, i));
        goal("scale/catalogue_100k/" + step + "/peer-goal", bundled, measureOnce(bundled, catalogue(0, i)),
             1.0, 1.0, 2.0, 0);
    }
}

// ---- a photo from outside vs the same photo picked

// The selective-colour editor showing its photo (trace spans' lines, so the runs pass --trace):
// its views are made, on a canvas made ahead with the photo and its mask already on it, or
// then the photo's textures and its mask are put on the canvas.
constexpr const char* kEditorViews = "info trace editor.views ";
constexpr const char* kEditorMask = "info trace editor.mask ";
// How long after the views the mask's line may come.
constexpr double kMaskLinger = 5.0;

// A library holding the 12 MP photo, made once per run.
fs::path largePhotoLibrary() {
    const fs::path dir = benchRoot() / "large-photo";
    if (fs::exists(dir / "person-12mp.jpg")) return dir;
    fs::create_directories(dir);
    bench_fixture::writePersonPhoto(dir / "person-12mp.jpg", 4000, 3000);
    return dir;
}

// The tool tapped: the picker's walk has begun.
constexpr const char* kToolTapped = "Event : NEW_PROJECT_CLICKED";

// The photo picked as a user picks it: the tool, the photo, skip on the crop step, each
// tapped as soon as it shows, once the home screen surely takes touches (the walk cannot see
// the launch overlay lift: the time waited beyond it is taken out, see BM_PhotoOpen).
fs::path pickScript() {
    const fs::path file = benchRoot() / "pick-large.script";
    std::ofstream(file)
        << "wait 15\ntap-label tintoraGrid\ntap-label person-12mp.jpg\ntap-label skipAction\nwait 60\n";
    return file;
}

// Launch to the editor showing a 12 MP photo, in a window: given as the argument, or picked
// from the library (the walk above: timed as the overlay's lift plus the walk from the tool's
// tap, as a user tapping the tool at the lift). Each the median of three launches after an
// untimed one; counter "lift_s": the launch to the lift in the median launch.
void BM_PhotoOpen(benchmark::State& state, bool argument) {
    auto* server = xServer();
    if (!server) {
        state.SkipWithError("Xvfb is not available: no window launch");
        return;
    }
    const fs::path library = largePhotoLibrary();
    if (!fs::exists(library / "person-12mp.jpg")) {
        state.SkipWithError("the 12 MP photo could not be made");
        return;
    }
    std::vector<std::string> args{"--trace", "--sandbox",
                                  (benchRoot() / (argument ? "photo-argument" : "photo-picked")).string(),
                                  "--photo-library", library.string()};
    if (argument)
        args.push_back((library / "person-12mp.jpg").string());
    else
        args.insert(args.end(), {"--script", pickScript().string()});
    std::string error;
    if (!timeLaunch(args, server->display(), error, nullptr, false, kScaleTimeout, kEditorViews)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<std::pair<double, double>> runs; // seconds, lift
        for (int i = 0; i < 3; ++i) {
            std::map<std::string, double> seen{{kLiftedLine, -1}, {kToolTapped, -1}, {kEditorMask, -1}};
            auto views = timeLaunch(args, server->display(), error, nullptr, false, kScaleTimeout,
                                    kEditorViews, &seen, kMaskLinger);
            if (!views || seen[kLiftedLine] < 0 || (!argument && seen[kToolTapped] < 0)) {
                state.SkipWithError(views ? "the lift or the tool's tap was not seen" : error.c_str());
                return;
            }
            const double shown = std::max(*views, seen[kEditorMask]);
            const double lift = seen[kLiftedLine];
            runs.emplace_back(argument ? shown : lift + (shown - seen[kToolTapped]), lift);
        }
        std::sort(runs.begin(), runs.end());
        state.SetIterationTime(runs[1].first);
        state.counters["lift_s"] = runs[1].second;
    }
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
    registerScaleCases();
    for (bool argument : {true, false})
        benchmark::RegisterBenchmark(argument ? "photo_12mp/argument/window/ours"
                                              : "photo_12mp/picked/window/ours",
                                     BM_PhotoOpen, argument)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchRoot(), ec);
    return 0;
}
