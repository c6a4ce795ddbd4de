// Long use: the real app, headless and in this process, runs 100 cycles of "open the
// selective-colour editor on a 2048-px photo, paint 20 strokes, undo and redo, save, go
// home". Prints the resident memory (peak, after cycle 10, after cycle 100), the time of the
// 1st, 10th and 100th cycle, and what was left behind: GL objects (the platform's count of
// live GL names, for both the GL and the GPU modules) and open file descriptors.

#include "app/AppDelegateFactory.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GlName.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostSettings.h"
#include "platform/host/UiDriver.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/DeviceProfile.h"
#include "projects/services/ProjectManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

long soakStatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

int soakOpenDescriptors() {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// TINTORA_SOAK_TRACE=1 prints one line per cycle, to tell a leak (the allocator's bytes in
// use keep growing) from memory the allocator keeps for reuse (resident grows, in use does
// not).
void soakTraceCycle(int cycle, double seconds) {
    const struct mallinfo2 heap = ::mallinfo2();
    std::printf("soak-trace: cycle %d %.2f s rss %.1f MiB heap-in-use %.1f MiB heap-arena %.1f MiB "
                "mmapped %.1f MiB gl %zu fds %d\n",
                cycle, seconds, soakStatusKiB("VmRSS") / 1024.0, heap.uordblks / 1048576.0,
                heap.arena / 1048576.0, heap.hblkhd / 1048576.0, platform::gpu::GlName::liveCount(),
                soakOpenDescriptors());
    std::fflush(stdout);
}

// One cycle of the soak, as a driver script.
std::string soakCycleScript() {
    std::ostringstream s;
    s << "tap-label tintoraGrid\ntap-label soak-2048.png\ntap-label skipAction\nwait 5\n";
    s << "tap-label grayButton\n";
    for (int i = 0; i < 20; ++i) {
        const int y = 200 + (i % 10) * 25;
        s << "drag " << 60 + (i % 3) * 20 << " " << y << " " << 260 - (i % 4) * 15 << " " << y + 10
          << " 0.3\n";
    }
    s << "tap-label undoButton\ntap-label undoButton\ntap-label redoButton\ntap-label redoButton\nwait 1\n";
    s << "tap-label btnSavePressed\nwait 5\ntap-label btnHome\nwait 3\n";
    return s.str();
}

void soakMakeLibrary(const fs::path& library) {
    fs::create_directories(library);
    auto source = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png").string());
    if (!source) return;
    auto ctx = platform::graphics::DrawingContext::createImageContext(platform::graphics::Size{2048, 2048},
                                                                      true, 1.0);
    ctx->drawImage(source.image, platform::graphics::Rect(0, 0, 2048, 2048));
    auto png = platform::graphics::ImageCodec::encodePNG(ctx->makeImage());
    std::ofstream(library / "soak-2048.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.bytes.data()),
               static_cast<std::streamsize>(png.bytes.size()));
}

void BM_SoakSelectiveColourCycles(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // TINTORA_SOAK_CYCLES shortens a trial run; the figures are taken at 100.
    const char* env = std::getenv("TINTORA_SOAK_CYCLES");
    const int cycles = env ? std::max(10, std::atoi(env)) : 100;
    const bool trace = std::getenv("TINTORA_SOAK_TRACE") != nullptr;
    const bool keepProjects = std::getenv("TINTORA_SOAK_KEEP_PROJECTS") != nullptr;
    for (auto _ : state) {
        const fs::path root = fs::temp_directory_path() / ("tintora-soak-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path library = root / "library";
        soakMakeLibrary(library);
        platform::foundation::Sandbox::setRoot(root / "sandbox");
        auto& settings = platform::host::HostSettings::shared();
        settings.setHeadless(true);
        settings.setPhotoLibraryPath(library);
        platform::photos::PhotoLibrary::shared().setRootPath(library);

        platform::host::HeadlessHost host(*platform::ui::DeviceProfile::named("phone"));
        host.launch(tintora::makeAppDelegate());
        host.settle();
        platform::host::UiDriver driver(host);
        if (!driver.runScript("wait 15\n").ok()) {
            state.SkipWithError("the app did not start");
            return;
        }
        const std::string cycle = soakCycleScript();
        double first = 0, tenth = 0, last = 0;
        std::vector<double> times;
        long rssTenth = 0;
        std::size_t glAtTenth = 0;
        int fdsAtTenth = 0;
        for (int i = 1; i <= cycles; ++i) {
            auto t0 = Clock::now();
            auto result = driver.runScript(cycle);
            double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            if (!result.ok()) {
                state.SkipWithError(("cycle " + std::to_string(i) + ": " + result.message).c_str());
                return;
            }
            times.push_back(seconds);
            if (i == 1) first = seconds;
            if (i == 10) {
                tenth = seconds;
                rssTenth = soakStatusKiB("VmRSS");
                glAtTenth = platform::gpu::GlName::liveCount();
                fdsAtTenth = soakOpenDescriptors();
            }
            last = seconds;
            // Each cycle saves its picture to the library, and the picker lists the newest
            // first: left there, 24 saves push the soak's photo out of the picker's first
            // screen. Removing them keeps every cycle's library the same.
            auto& photoLibrary = platform::photos::PhotoLibrary::shared();
            std::vector<platform::photos::AssetPtr> saved;
            const auto inLibrary = photoLibrary.fetchAssetsUnrestricted({});
            for (const auto& asset : inLibrary.objects())
                if (asset->originalFilename() != "soak-2048.png") saved.push_back(asset);
            if (!saved.empty())
                photoLibrary.performChangesAndWait(
                    [&saved] { platform::photos::AssetChangeRequest::deleteAssets(saved); });
            // Each save adds a project, and the home gallery keeps a cell for every project by
            // design: removed here, as the user would delete it, so that what stays alive from
            // one cycle to the next is what the cycle itself leaves behind.
            // TINTORA_SOAK_KEEP_PROJECTS=1 keeps them, to measure what a growing gallery costs.
            if (!keepProjects) {
                auto& projects = tintora::ProjectManager::shared();
                while (!projects.allProjets().empty())
                    if (!projects.removeProjectAtIndex(0)) break;
                if (auto listener = projects.projectStateChangeListener()) listener->projectDeleted();
                host.settle();
            }
            if (trace) soakTraceCycle(i, seconds);
        }
        const long rssFinal = soakStatusKiB("VmRSS"), rssPeak = soakStatusKiB("VmHWM");
        const std::size_t glFinal = platform::gpu::GlName::liveCount();
        const int fdsFinal = soakOpenDescriptors();
        // One cycle's time swings with whatever else the machine does; the medians of ten
        // cycles early on (after the first, which warms caches up) and of the last ten say
        // whether cycles get slower.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
        };
        const double early =
            median({times.begin() + 1, times.begin() + std::min<std::size_t>(11, times.size())});
        const double late = median({times.end() - std::min<std::size_t>(10, times.size()), times.end()});
        state.counters["cycles2to11_median_s"] = early;
        state.counters["last10_median_s"] = late;
        state.counters["cycle1_s"] = first;
        state.counters["cycle10_s"] = tenth;
        state.counters["cycleN_s"] = last;
        state.counters["rss10_MiB"] = rssTenth / 1024.0;
        state.counters["rssN_MiB"] = rssFinal / 1024.0;
        state.counters["peak_MiB"] = rssPeak / 1024.0;
        state.counters["gl_names_10"] = static_cast<double>(glAtTenth);
        state.counters["gl_names_N"] = static_cast<double>(glFinal);
        state.counters["fds_10"] = fdsAtTenth;
        state.counters["fds_N"] = fdsFinal;
        std::printf(
            "soak: %d cycles; cycle 1 %.2f s, cycle 10 %.2f s, cycle %d %.2f s; resident after cycle 10 "
            "%.1f MiB, after cycle %d %.1f MiB (%+.1f %%), peak %.1f MiB; live GL names %zu -> %zu; "
            "open descriptors %d -> %d; median cycle 2-11 %.3f s, last 10 %.3f s (%+.1f %%)\n",
            cycles, first, tenth, cycles, last, rssTenth / 1024.0, cycles, rssFinal / 1024.0,
            rssTenth > 0 ? 100.0 * (rssFinal - rssTenth) / rssTenth : 0.0, rssPeak / 1024.0, glAtTenth,
            glFinal, fdsAtTenth, fdsFinal, early, late, early > 0 ? 100.0 * (late - early) / early : 0.0);
        host.shutdown();
        fs::remove_all(root);
    }
}

} // namespace

BENCHMARK(BM_SoakSelectiveColourCycles)
    ->Name("soak-selective-colour-cycles/ours")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_MAIN();
