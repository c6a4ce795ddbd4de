// Memory of the effect editors' screens above a home screen, as a user opens them from home:
// a navigation stack in a phone window under the virtual clock, the editor pushed with a
// 2048 x 1536 photo and its mask (as the routers hand them over; the pop editor limits the
// photo itself), a few seconds of frames and a drag's worth of changes, then popped again.
//   memory/<editor>/ours   "open_MB"            resident memory above home while the screen is
//                                               open (the most seen);
//                          "mask_editor_MB"     the shared mask editor over it, above the
//                                               editor (mask-based editors only);
//                          "after_5_MB"         resident memory above home after five
//                                               open/close cycles (queues settled, the
//                                               allocator trimmed, at home as at the end);
//                          "after_5_untrimmed_MB"  the same before the trim;
//                          "after_5_code_MB"    the part of it that is file-backed pages: the
//                                               code of libraries first used by the editor
//                                               (the shader compiler, the SVG renderer);
//                          "heap_after_5_MB"    bytes still allocated (malloc) above home after
//                                               the cycles: what a leak would show, apart from
//                                               pages the allocator keeps for reuse;
//                          "textures_after_5"   live GPU textures above home after the cycles;
//                          "screens_alive"      editor screens still alive after the cycles.
// The first cycle builds the process's pipelines and packaged icons: they are counted.
// No timing goal: the time column is the five cycles' wall time.

#include "effects/core/BackgroundBlurProjectModel.h"
#include "effects/core/DoubleExpoModel.h"
#include "effects/core/SplitColorProjectModel.h"
#include "effects/editors/BackgroundBlurEditingVC.h"
#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/EffectsScenes.h"
#include "effects/editors/MaskEditingVC.h"
#include "effects/editors/PhotoPopViewController.h"
#include "effects/editors/SplitColorVC.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

using namespace tintora;
namespace gfx = platform::graphics;
namespace ui = platform::ui;

namespace {

constexpr int kMemW = 2048, kMemH = 1536;

gfx::ImagePtr memoryBenchPhoto() {
    std::vector<std::uint8_t> b(std::size_t(kMemW) * kMemH * 4);
    std::mt19937 rng(11);
    for (int y = 0; y < kMemH; ++y)
        for (int x = 0; x < kMemW; ++x) {
            auto* p = b.data() + (std::size_t(y) * kMemW + x) * 4;
            const int n = int(rng() % 31) - 15;
            p[0] = std::uint8_t(std::clamp(255 * x / kMemW + n, 0, 255));
            p[1] = std::uint8_t(std::clamp(((x / 64 + y / 48) % 2 ? 190 : 60) + n, 0, 255));
            p[2] = std::uint8_t(std::clamp(255 * y / kMemH + n, 0, 255));
            p[3] = 255;
        }
    return gfx::Image::create(kMemW, kMemH, std::move(b));
}

// Subject dark: an ellipse in the middle.
gfx::ImagePtr memoryBenchMask() {
    std::vector<std::uint8_t> b(std::size_t(kMemW) * kMemH * 4);
    for (int y = 0; y < kMemH; ++y)
        for (int x = 0; x < kMemW; ++x) {
            const double dx = (x - kMemW / 2.0) / (kMemW * 0.3), dy = (y - kMemH / 2.0) / (kMemH * 0.4);
            const std::uint8_t m = dx * dx + dy * dy < 1 ? 0 : 255;
            auto* p = b.data() + (std::size_t(y) * kMemW + x) * 4;
            p[0] = p[1] = p[2] = m;
            p[3] = 255;
        }
    return gfx::Image::create(kMemW, kMemH, std::move(b));
}

double memoryResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double memoryHeapMB() {
    const auto m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Resident pages by kind (/proc/self/smaps_rollup): anonymous (the heaps, the driver's and our
// pictures) and file-backed (the code of the libraries in use, shared with other processes).
struct MemoryKinds {
    double anonymous = 0, fileBacked = 0;
    static MemoryKinds now() {
        MemoryKinds k;
        double rss = 0;
        if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                long kb = 0;
                if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) rss = double(kb) / 1024.0;
                if (std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) k.anonymous = double(kb) / 1024.0;
            }
            std::fclose(f);
        }
        k.fileBacked = rss - k.anonymous;
        return k;
    }
};

// A reading taken as PhotoEditorBench's is: background work finished and its main-queue
// replies run, then the allocator's free pages handed back (malloc_trim), so the figure is
// what is held, not what the allocator kept for reuse or what a queue had not yet freed.
// `untrimmedResident` is the same moment before the trim.
struct MemoryReading {
    double resident = 0, untrimmedResident = 0, heap = 0;
    MemoryKinds kinds;
    static MemoryReading now() {
        platform::foundation::dispatch::settle();
        MemoryReading r;
        r.untrimmedResident = memoryResidentMB();
        malloc_trim(0);
        r.resident = memoryResidentMB();
        r.heap = memoryHeapMB();
        r.kinds = MemoryKinds::now();
        return r;
    }
};

void memoryGpuFinish() {
    auto& res = RenderingResources::shared();
    if (!res.commandQueue) return;
    auto cb = res.commandQueue->commandBuffer();
    cb->commit();
    cb->waitUntilCompleted();
}

// The phone window with a navigation stack whose root stands for home.
struct MemoryHome {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    ui::ViewControllerPtr home;

    MemoryHome() {
        platform::foundation::RunLoop::main().useVirtualClock(0);
        EffectsScenes::registerAll();
        window = ui::Window::create(gfx::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        home = ui::ViewController::create();
        nav = ui::make<ui::NavigationController>(home);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        advance(0.5);
    }
    ~MemoryHome() {
        window->setRootViewController(nullptr);
        advance(1);
    }
    void advance(double s) {
        // Frames of 1/60 s, so display links and animations run as on screen.
        for (double t = 0; t < s; t += 1.0 / 60) {
            platform::foundation::RunLoop::main().advance(1.0 / 60);
            window->layoutIfNeededRecursive();
        }
        memoryGpuFinish();
    }
};

struct MemoryFigures {
    double open = 0, maskEditor = 0;
};

// One editor: `make` builds the screen, `work` drives it while open (changes, frames), and
// `maskEditor` (when given) opens the mask editor over it.
void memoryCycles(benchmark::State& state, const std::function<ui::ViewControllerPtr()>& make,
                  const std::function<void(const ui::ViewControllerPtr&, MemoryHome&)>& work,
                  const std::function<void(const ui::ViewControllerPtr&)>& maskEditor = nullptr) {
    if (!RenderingResources::shared().device) return state.SkipWithError("no GPU context");
    MemoryHome home;
    const auto photo = memoryBenchPhoto(), mask = memoryBenchMask();
    (void)photo;
    (void)mask;
    memoryGpuFinish();
    const auto start = MemoryReading::now();
    const double startRss = start.resident;
    const auto startTextures = platform::gpu::liveTextureStatistics().liveTextures;
    MemoryFigures most;
    MemoryReading end = start;
    std::vector<std::weak_ptr<ui::ViewController>> screens;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 5; ++cycle) {
            {
                auto screen = make();
                screens.push_back(screen);
                home.nav->pushViewController(screen, false);
                home.advance(2.0);
                work(screen, home);
                home.advance(1.5);
                const double open = memoryResidentMB() - startRss;
                most.open = std::max(most.open, open);
                if (maskEditor) {
                    maskEditor(screen);
                    if (auto editor = std::dynamic_pointer_cast<MaskEditingVC>(
                            home.nav->presentedViewController() ? home.nav->presentedViewController()
                                                                : screen->presentedViewController())) {
                        home.advance(1.0);
                        most.maskEditor = std::max(most.maskEditor, memoryResidentMB() - startRss - open);
                        editor->crossBtnPressed();
                        home.advance(1.0);
                    }
                }
                home.nav->popViewController(false);
            }
            home.advance(1.0);
            end = MemoryReading::now();
            // Each cycle's end, for a reader looking for what stays.
            std::fprintf(
                stderr,
                "cycle %d: resident %+.1f MB (anonymous %+.1f, file-backed %+.1f; untrimmed %+.1f), "
                "heap %+.1f MB, textures %+lld\n",
                cycle + 1, end.resident - startRss, end.kinds.anonymous - start.kinds.anonymous,
                end.kinds.fileBacked - start.kinds.fileBacked, end.untrimmedResident - startRss,
                end.heap - start.heap,
                static_cast<long long>(platform::gpu::liveTextureStatistics().liveTextures - startTextures));
        }
    }
    state.counters["open_MB"] = most.open;
    if (maskEditor) state.counters["mask_editor_MB"] = most.maskEditor;
    state.counters["after_5_MB"] = end.resident - startRss;
    state.counters["after_5_untrimmed_MB"] = end.untrimmedResident - startRss;
    state.counters["after_5_code_MB"] = end.kinds.fileBacked - start.kinds.fileBacked;
    state.counters["heap_after_5_MB"] = end.heap - start.heap;
    state.counters["textures_after_5"] =
        double(platform::gpu::liveTextureStatistics().liveTextures - startTextures);
    state.counters["screens_alive"] =
        double(std::count_if(screens.begin(), screens.end(), [](const auto& w) { return !w.expired(); }));
}

template <class VC> std::shared_ptr<VC> memoryScene(const char* board, const char* scene) {
    auto b = ui::Storyboard::storyboardWithName(board);
    return b ? std::dynamic_pointer_cast<VC>(b->instantiateViewControllerWithIdentifier(scene)) : nullptr;
}

void BM_MemoryDoubleExposure(benchmark::State& state) {
    memoryCycles(
        state,
        [] {
            auto vc =
                memoryScene<DoubleExpoVC>(DoubleExpoVC::kStoryboardName, DoubleExpoVC::kSceneIdentifier);
            if (!vc) return ui::ViewControllerPtr();
            auto overlay = vc->selectedOverlay();
            vc->projectModel = std::make_shared<DoubleExpoModel>(
                memoryBenchPhoto(), memoryBenchMask(), overlay ? overlay->image : memoryBenchPhoto());
            // No content server here: the strip's remote rows keep their placeholders.
            vc->loadViewIfNeeded();
            vc->overlayCollectionView->mainBaseProvider = [] { return std::string(); };
            return std::static_pointer_cast<ui::ViewController>(vc);
        },
        [](const ui::ViewControllerPtr& s, MemoryHome& home) {
            auto vc = std::static_pointer_cast<DoubleExpoVC>(s);
            auto container = vc->canvasContainerView;
            if (!container || !container->gestureView) return;
            // A pan, then the opacity slider: the loop's preview frames, then its stop.
            for (int i = 0; i < 20; ++i) {
                container->gestureView->pan(ui::GestureState::Changed, {2, 1});
                home.advance(1.0 / 60);
            }
            vc->sliderWithLabelValueChanged(0.6f);
            home.advance(1.0);
        },
        [](const ui::ViewControllerPtr& s) {
            std::static_pointer_cast<DoubleExpoVC>(s)->editMaskButtonPressed();
        });
}

void BM_MemoryBackgroundBlur(benchmark::State& state) {
    memoryCycles(
        state,
        [] {
            auto vc = memoryScene<BackgroundBlurEditingVC>(BackgroundBlurEditingVC::kStoryboardName,
                                                           BackgroundBlurEditingVC::kSceneIdentifier);
            if (vc)
                vc->projectModel = BackgroundBlurProjectModel::create(memoryBenchPhoto(), memoryBenchMask());
            return std::static_pointer_cast<ui::ViewController>(vc);
        },
        [](const ui::ViewControllerPtr& s, MemoryHome& home) {
            auto vc = std::static_pointer_cast<BackgroundBlurEditingVC>(s);
            for (float v = 0.05f; v <= 1.0f; v += 0.05f) {
                vc->sliderWithLabelValueChanged(v);
                home.advance(1.0 / 60);
            }
            if (vc->canvasView) vc->canvasView->finishRefresh();
        },
        [](const ui::ViewControllerPtr& s) {
            std::static_pointer_cast<BackgroundBlurEditingVC>(s)->maskEditBtnPressed();
        });
}

void BM_MemorySplitColour(benchmark::State& state) {
    memoryCycles(
        state,
        [] {
            auto vc =
                memoryScene<SplitColorVC>(SplitColorVC::kStoryboardName, SplitColorVC::kSceneIdentifier);
            if (vc) vc->projectModel = SplitColorProjectModel::create(memoryBenchPhoto(), memoryBenchMask());
            return std::static_pointer_cast<ui::ViewController>(vc);
        },
        [](const ui::ViewControllerPtr& s, MemoryHome& home) {
            auto vc = std::static_pointer_cast<SplitColorVC>(s);
            for (float v = 0.1f; v <= 0.5f; v += 0.02f) {
                vc->sliderWithLabelValueChanged(v);
                home.advance(1.0 / 60);
            }
        },
        [](const ui::ViewControllerPtr& s) {
            std::static_pointer_cast<SplitColorVC>(s)->editMaskBtnPressed();
        });
}

void BM_MemoryPop(benchmark::State& state) {
    memoryCycles(
        state,
        [] {
            auto vc = memoryScene<PhotoPopViewController>(PhotoPopViewController::kStoryboardName,
                                                          PhotoPopViewController::kSceneIdentifier);
            if (vc) vc->image = PhotoPopViewController::scaledForEditor(memoryBenchPhoto());
            return std::static_pointer_cast<ui::ViewController>(vc);
        },
        [](const ui::ViewControllerPtr& s, MemoryHome& home) {
            auto vc = std::static_pointer_cast<PhotoPopViewController>(s);
            for (int i = 1; i <= 8; ++i) {
                vc->didSelectEffect(PhotoPopEffectType(i));
                home.advance(1.0 / 60);
            }
        });
}

} // namespace

BENCHMARK(BM_MemoryDoubleExposure)
    ->Name("memory/double-exposure/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryBackgroundBlur)
    ->Name("memory/blur-screen/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemorySplitColour)
    ->Name("memory/split-screen/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPop)->Name("memory/pop-screen/ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
