// Opening each editor as a user does: the real app, headless and in this process, home
// screen up; the editor's tool is tapped, then the photo in the picker (and "skip" on the
// crop step where the editor has one). Timed from the tap on the photo to the first frame
// in which the editor is on top, has appeared, and takes a touch (nothing ignores touches,
// no overlay or presented screen above it); the crop step's own "ready" to the tap on skip
// (the user's reaction) is not counted.
//
// Each open is made twice:
//  - paced: from the tap on, the run loop follows the real clock and background work runs
//    beside the frames, as on a device (the mask is computed while the screen pushes);
//  - serial: on the virtual clock, all background work awaited before every frame. Its
//    run-loop time is then only the animations and transitions the open goes through
//    (pushes, fades, the picker's dismissal, the split-colour opening), since no clock
//    time passes while work runs; its wall time is all the open's work, one piece after
//    the other.
//
//   editor_open/<editor>/<photo>/ours        median of five opens: the paced open's wall
//                                            time less the animations' time of the serial
//                                            open ("parts_ms"), i.e. what the user waits
//                                            beyond the animations; the editor's first open
//                                            in the run (paced, less the same animations)
//                                            is left out and shown as "first_open_ms";
//                                            "paced_ms"      the paced open's wall time;
//                                            "serial_ms"     the serial open's wall time;
//                                            "animating_ms"  the part of "parts_ms" in
//                                                            which a view's block or layer
//                                                            animation ran;
//                                            "waiting_ms"    the rest of it: transitions and
//                                                            animations stepped by their own
//                                                            timers (the picker's dismissal,
//                                                            the progress overlay's fades,
//                                                            the split-colour opening);
//                                            "frames"        frames of the serial open.
//   editor_open/<editor>/<photo>/peer-floor  what the open cannot avoid: the photo decoded
//                                            with the platform codec at the editor's working
//                                            size (2048 px), the person network's forward
//                                            pass on it where the editor starts from a mask,
//                                            and one frame of the open editor ("frame_ms"),
//                                            the open's leftover background work settled
//                                            first.
// Photos: "12mp" (4000 x 3000 JPEG) and "2048px" (2048 x 1536 JPEG) of the packaged
// astronaut, so the masks find a person.
//
// --serial: "ours" (and the first open) are the serial opens' wall times instead, as a
// machine that could not overlap anything would give them.
//
// --hz=N: the paced opens' frames at N a second instead of 60, so what an open loses to
// the display's frames (each animated step of the way ends on the first frame after its
// duration) shows apart from its work.
//
// With --trace, the app's timing spans of each editor's first open, the serial open after
// it and the next repeated open, from the tap on the photo, are summed by name and printed to stderr, main
// thread and other threads apart, beside the open's wall time and its animation and waiting time.

#include "PersonPhoto.h"
#include "SpanSums.h"
#include "app/AppDelegateFactory.h"
#include "app/LaunchEnvironment.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Trace.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostSettings.h"
#include "platform/host/UiDriver.h"
#include "platform/host/ViewInspector.h"
#include "platform/ml/PersonSegmentationNetwork.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "routing/AppStoryboard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace gfx = platform::graphics;
namespace ui = platform::ui;
using platform::host::UiDriver;
using platform::host::ViewInspector;
using Clock = std::chrono::steady_clock;

constexpr int kWorkingSide = 2048;
// An open that takes longer than this (run-loop time) counts as failed.
constexpr double kOpenTimeout = 30.0;
// The paced opens' display rate (--hz).
double g_frameRate = 60;

struct Editor {
    const char* name;
    const char* tool;    // the home screen's label for the tool
    bool cropStep;       // "skip" on the crop step opens the editor
    const char* screen;  // the editor screen's class name
    bool mask;           // the open computes a subject mask
    int toolStripSwipes; // at most this many swipes of the home screen's tool strip bring the tool in view
};

const Editor kEditors[] = {
    {"selective-colour", "tintoraGrid", true, "TNEditingViewController", true, 0},
    {"photo-editor", "photoEditGrid", true, "PhotoEditViewController", false, 0},
    {"double-exposure", "Double Exposure", true, "DoubleExpoVC", true, 0},
    {"split-colour", "Split Colors", false, "SplitColorVC", true, 0},
    {"pop", "Photo Pop", false, "PhotoPopViewController", false, 0},
    {"background-blur", "Background Blur", true, "BackgroundBlurEditingVC", true, 4},
};

struct Photo {
    const char* name;
    const char* file;
    int width, height;
};
const Photo kPhotos[] = {{"12mp", "open-12mp.jpg", 4000, 3000}, {"2048px", "open-2048.jpg", 2048, 1536}};

bool anyAnimating(const ui::ViewPtr& view) {
    if (!view) return false;
    if (view->hasRunningAnimations()) return true;
    for (const auto& child : view->subviews())
        if (anyAnimating(child)) return true;
    return false;
}

bool anyHud(const ui::ViewPtr& view) {
    if (!view) return false;
    if (view->className() == "ProgressHUD" && ViewInspector::isVisible(*view)) return true;
    for (const auto& child : view->subviews())
        if (anyHud(child)) return true;
    return false;
}

// The app, launched once for the whole run.
struct App {
    fs::path root;
    std::unique_ptr<platform::host::HeadlessHost> host;
    std::unique_ptr<UiDriver> driver;
    std::string error;

    static App& shared() {
        static App app;
        return app;
    }
    App() {
        root = fs::temp_directory_path() / ("tintora-editor-open-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path library = root / "library";
        fs::create_directories(library);
        for (const auto& p : kPhotos)
            bench_fixture::writePersonPhoto(library / p.file, p.width, p.height);
        fs::create_directories(root / "sandbox");
        platform::foundation::Sandbox::setRoot(root / "sandbox");
        auto& settings = platform::host::HostSettings::shared();
        settings.setDeviceName("phone");
        settings.setHeadless(true);
        settings.setPhotoLibraryPath(library);
        platform::photos::PhotoLibrary::shared().setRootPath(library);
        host = std::make_unique<platform::host::HeadlessHost>(*ui::DeviceProfile::named("phone"));
        host->launch(tintora::makeAppDelegate());
        host->settle();
        driver = std::make_unique<UiDriver>(*host);
        if (auto r = driver->runScript("wait 15\n"); !r.ok()) error = "the app did not start: " + r.message;
    }
    ~App() {
        if (host) host->shutdown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Called just before the tap on the photo (the --trace tally starts there).
    std::function<void()> atPhotoTap;

    ui::Window& window() { return *host->window(); }
    double now() const { return platform::foundation::RunLoop::main().now(); }

    // The screen on top, when it has appeared and takes a touch.
    ui::ViewControllerPtr readyScreen() {
        auto& app = ui::Application::shared();
        if (app.isIgnoringInteractionEvents()) return nullptr;
        auto top = tintora::AppStoryboard::visibleViewController();
        if (!top || !top->isVisible() || top->presentedViewController()) return nullptr;
        auto view = top->view();
        if (!view || !view->userInteractionEnabled) return nullptr;
        if (anyHud(window().rootViewController() ? window().rootViewController()->view() : nullptr))
            return nullptr;
        return top;
    }

    struct Open {
        double wall = 0, virt = 0, animating = 0;
        int frames = 0; // frames stepped (each one laid out and its GL views drawn)
        bool ok = false;
        bool paced = false;
        std::string error;
    };

    // Steps frames until `screen` is on top and takes a touch.
    bool stepUntil(const std::string& screen, Open& o) {
        const double start = now();
        const auto t0 = Clock::now();
        while (now() - start < kOpenTimeout) {
            auto top = readyScreen();
            if (top && top->className() == screen) {
                o.wall += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                o.virt += (now() - start) * 1000;
                return true;
            }
            const bool animating =
                window().rootViewController() && anyAnimating(window().rootViewController()->view());
            const double before = now();
            host->advance(host->framePeriod());
            ++o.frames;
            if (animating) o.animating += (now() - before) * 1000;
        }
        o.error = "no " + screen + " taking touches after " + std::to_string(int(kOpenTimeout)) + " s";
        return false;
    }

    // A user taps a photo in a picker that has come in and shows its thumbnails: the picker's
    // entrance and its grid's decodes, and what the tool's tap started meanwhile, are not the
    // editor's open.
    void settlePicker() {
        const double start = now();
        while (now() - start < kOpenTimeout) {
            const bool animating =
                window().rootViewController() && anyAnimating(window().rootViewController()->view());
            if (readyScreen() && !animating) break;
            host->advance(UiDriver::kFrame);
        }
        host->settle();
        host->advance(UiDriver::kFrame); // shows what the settled work delivered
    }

    bool tapLabel(const std::string& label, std::string& err) {
        auto at = driver->waitForLabel(label);
        if (!at) {
            err = "no \"" + label + "\" on screen (shown:";
            for (const auto& t : ViewInspector::visibleTexts(window())) {
                if (err.size() > 300) break;
                err += " \"" + t + "\"";
            }
            err += ")";
            return false;
        }
        driver->tap(*at);
        return true;
    }

    Open open(const Editor& e, const Photo& p, bool paced = false) {
        Open o;
        o.paced = paced;
        // The home screen's tool strip is swiped along until the tool shows.
        for (int i = 0; i < e.toolStripSwipes && !ViewInspector::findVisible(window(), e.tool); ++i) {
            driver->drag({330, 490}, {30, 490}, 0.5);
            host->advance(2);
        }
        if (!tapLabel(e.tool, o.error)) return o;
        if (!driver->waitForLabel(p.file)) {
            o.error = std::string("no \"") + p.file + "\" in the picker";
            return o;
        }
        settlePicker();
        auto at = driver->waitForLabel(p.file);
        if (!at) {
            o.error = std::string("no \"") + p.file + "\" in the picker";
            return o;
        }
        // The tap itself is the first thing timed: its touch goes down and up on the clock.
        if (atPhotoTap) atPhotoTap();
        // Back on the virtual clock however the open ends; what it left running is then
        // awaited by the next step.
        struct Unpace {
            platform::host::HeadlessHost& host;
            ~Unpace() { host.setPaced(false); }
        } unpace{*host};
        if (paced) host->setPaced(true, g_frameRate);
        driver->tap(*at);
        if (e.cropStep) {
            if (!stepUntil("CropViewController", o)) return o;
            auto skip = driver->waitForLabel("skipAction");
            if (!skip) {
                o.error = "no skip on the crop step";
                return o;
            }
            driver->tap(*skip);
        }
        o.ok = stepUntil(e.screen, o);
        return o;
    }

    // Back to the home screen, without anything the editor would ask on leaving.
    void home() {
        if (auto top = tintora::AppStoryboard::visibleViewController())
            if (top->presentedViewController()) top->dismissViewController(false);
        if (auto top = tintora::AppStoryboard::visibleViewController())
            if (auto* nav = top->navigationController()) {
                // The stack's root is the launch scene; the home screen is the one above it.
                const auto stack = nav->viewControllers();
                if (stack.size() > 2) nav->popToViewController(stack[1], false);
            }
        host->advance(2);
    }
};

bool g_trace = false;
bool g_serial = false;

// The spans logged while an open runs, summed by name and thread ("main" or "other").
class SpanTally {
public:
    // The open's other log lines are dropped while it runs.
    SpanTally() : m_spans(std::nullopt) {}
    void print(const std::string& title) {
        std::fprintf(stderr, "%s\n", title.c_str());
        for (const auto& [name, sum] : m_spans.byThread())
            std::fprintf(stderr, "  %-34s %9.1f ms  x%d\n", name.c_str(), sum.ms, sum.count);
    }

private:
    SpanSums m_spans;
};

// The first open of each editor in the run (its programs, storyboards and network loaded),
// shown beside the repeated opens.
std::map<std::string, double>& firstOpens() {
    static std::map<std::string, double> m;
    return m;
}

void BM_EditorOpenOurs(benchmark::State& state, const Editor& e, const Photo& p) {
    auto& app = App::shared();
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    // With --trace: the editor's first open, a serial one and a repeated one.
    static std::map<std::string, int> traced;
    auto tracedOpen = [&](const char* which, bool paced) {
        const bool trace = g_trace && traced[e.name] < 3;
        std::unique_ptr<SpanTally> tally;
        // Spans are counted from the tap on the photo, as the open is timed.
        if (trace)
            app.atPhotoTap = [&tally] {
                tally = std::make_unique<SpanTally>();
                platform::foundation::trace::setEnabled(true);
            };
        auto o = app.open(e, p, paced);
        app.atPhotoTap = nullptr;
        if (tally) {
            platform::foundation::trace::setEnabled(false);
            char title[240];
            std::snprintf(title, sizeof title, "%s open of %s (%s), %s: %.1f ms wall; run loop %.1f ms%s",
                          which, e.name, p.name, paced ? "paced" : "serial", o.wall, o.virt,
                          o.ok ? "" : " (failed)");
            tally->print(title);
            ++traced[e.name];
        }
        app.home();
        return o;
    };
    // The animations' time of a serial open: the clock moves only between pieces of work.
    auto serialOpen = [&](const char* which) {
        auto o = tracedOpen(which, false);
        if (!o.ok) state.SkipWithError(o.error.c_str());
        return o;
    };
    if (!firstOpens().count(e.name)) {
        auto first = tracedOpen("first", !g_serial);
        if (!first.ok) {
            state.SkipWithError(first.error.c_str());
            return;
        }
        double ms = first.wall;
        if (!g_serial) {
            auto serial = serialOpen("serial");
            if (!serial.ok) return;
            ms = std::max(0.0, first.wall - serial.virt);
        }
        firstOpens()[e.name] = ms;
    }
    for (auto _ : state) {
        App::Open paced;
        if (!g_serial) {
            paced = tracedOpen("repeated", true);
            if (!paced.ok) {
                state.SkipWithError(paced.error.c_str());
                return;
            }
        }
        auto serial = serialOpen("repeated");
        if (!serial.ok) return;
        double ms = serial.wall;
        if (!g_serial) {
            ms = std::max(0.0, paced.wall - serial.virt);
            state.counters["paced_ms"] = paced.wall;
        }
        state.SetIterationTime(ms / 1000);
        state.counters["serial_ms"] = serial.wall;
        state.counters["parts_ms"] = serial.virt;
        state.counters["animating_ms"] = serial.animating;
        state.counters["waiting_ms"] = std::max(0.0, serial.virt - serial.animating);
        state.counters["frames"] = serial.frames;
    }
    state.counters["first_open_ms"] = firstOpens()[e.name];
}

void BM_EditorOpenFloor(benchmark::State& state, const Editor& e, const Photo& p) {
    auto& app = App::shared();
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    const std::string path = (app.root / "library" / p.file).string();
    auto network = e.mask ? platform::ml::PersonSegmenter::sharedNetwork() : nullptr;
    // One frame of the editor as it stands open.
    auto opened = app.open(e, p);
    if (!opened.ok) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    double frameMs = 0;
    for (auto _ : state) {
        // Work the open left running (the picker's thumbnails, say) is not the floor's.
        platform::foundation::dispatch::settle();
        const auto t0 = Clock::now();
        const double side = std::max(p.width, p.height);
        const int minW = int(std::floor(p.width * std::min(1.0, kWorkingSide / side)));
        const int minH = int(std::floor(p.height * std::min(1.0, kWorkingSide / side)));
        auto decoded = gfx::ImageThumbnailDecoder::decodeFile(path, minW, minH);
        if (!decoded) {
            state.SkipWithError("the photo did not decode");
            break;
        }
        auto image = decoded.image;
        if (image->pixelWidth() != minW || image->pixelHeight() != minH)
            image = gfx::ImageUtils::resize(image, minW, minH);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (network) {
            platform::ml::PersonStageTimes times;
            benchmark::DoNotOptimize(network->locate(*image, &times));
            ms += times.scale + times.forward;
        }
        const auto f0 = Clock::now();
        if (auto top = tintora::AppStoryboard::visibleViewController())
            if (auto view = top->view()) view->setNeedsDisplay();
        app.host->advance(UiDriver::kFrame);
        const double frame = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
        frameMs += frame;
        ms += frame;
        state.SetIterationTime(ms / 1000);
    }
    // One frame of the open editor: what each frame stepped through an open costs at least.
    state.counters["frame_ms"] = frameMs / std::max<double>(1, double(state.iterations()));
    app.home();
}

int registerCases() {
    for (const auto& e : kEditors)
        for (const auto& p : kPhotos) {
            const std::string base = std::string("editor_open/") + e.name + "/" + p.name;
            benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_EditorOpenOurs, e, p)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((base + "/peer-floor").c_str(), BM_EditorOpenFloor, e, p)
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
    return 0;
}
const int kRegistered = registerCases();

} // namespace

int main(int argc, char** argv) {
    // The app runs in the environment its launcher sets, read by the C library only as a
    // process starts: without it, this program starts itself again in it.
    const char* tunables = std::getenv(tintora::launch::kTunablesVariable);
    const std::string wanted = tintora::launch::tunablesWith(tunables);
    if (!tunables || wanted != tunables) {
        ::setenv(tintora::launch::kTunablesVariable, wanted.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        std::fprintf(stderr, "EditorOpenBench: cannot start itself again: %s\n", std::strerror(errno));
        return 1;
    }
    // Our own flag, taken out before Google Benchmark reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--trace")
            g_trace = true;
        else if (std::string(argv[i]) == "--serial")
            g_serial = true;
        else if (std::string(argv[i]).rfind("--hz=", 0) == 0 && std::atof(argv[i] + 5) > 0)
            g_frameRate = std::atof(argv[i] + 5);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
