// The background-blur, split-colour and pop-effect editors at the picker's size (2048 x 1536):
//   blur/strength:S        full-size render (Gaussian, sigma = 100 S, then the compose pass) vs
//                          cv::GaussianBlur (±3 sigma, replicated edges) and the same compose,
//                          and vs "peer-opencv-reduced", the blur as ours runs it (reduced copy
//                          from sigma 6 on, blur there, bilinear enlargement); at strength
//                          0.02 also vs "peer-driver-floor", three full-size passes that only
//                          copy each texel (GpuPassFloor.h), the least the render's passes
//                          cost on this driver;
//   split/rays:N           full-size frame of N rays (spread 0.2) vs cv::warpAffine shifts,
//                          luminance x colour, per-channel max and the final mix;
// Each OpenCV peer makes every buffer once (as ours makes its textures), fuses the per-pixel
// formula into one 8-bit pass per row band (cv::parallel_for_), and reports
// "mean_diff_vs_ours": the mean difference per channel from our picture (same work, same
// result).
//   pop/red, pop/blue      the pop pass vs cv::cvtColor to HSV and the same rule in parallel_for_;
//   frame/...              one preview frame as the screens make it (render and present);
//   memory/...             resident memory of an editor's model and canvas, and after five
//                          open/close cycles, each closed as its screen closes
//                          (EffectEditorKit::releaseMemoryOfClosedScreen, the main queue run),
//                          read with the allocator trimmed at the start and the end (counters,
//                          MB).
// The OpenCV peers run with one thread ("peer-opencv-1t") and all threads ("peer-opencv").
// The blur cases report "cpu_ms", the CPU time of all the process's threads per render: on a
// shared machine the wall time is what CPUs the work got, this is what it asked for.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "effects/core/BackgroundBlurCanvasContainerView.h"
#include "effects/core/BackgroundBlurMetalCanvasView.h"
#include "effects/core/PhotoPopCanvasView.h"
#include "effects/core/PhotoPopMetalCanvas.h"
#include "effects/core/SplitColorCanvasView.h"
#include "effects/core/SplitColorMetalCanvasView.h"
#include "effects/editors/EffectEditorKit.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Window.h"

#include "bench/GpuPassFloor.h"
#include "bench/ProcessCpu.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define EFFECT_BENCH_OPENCV 1
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tintora;
namespace gfx = platform::graphics;

namespace {

constexpr int kW = 2048, kH = 1536;

const std::vector<std::uint8_t>& benchPhotoBytes() {
    static const std::vector<std::uint8_t> v = [] {
        std::vector<std::uint8_t> b(std::size_t(kW) * kH * 4);
        std::mt19937 rng(7);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto* p = b.data() + (std::size_t(y) * kW + x) * 4;
                const int n = int(rng() % 31) - 15;
                p[0] = std::uint8_t(std::clamp(255 * x / kW + n, 0, 255));
                p[1] = std::uint8_t(std::clamp(((x / 64 + y / 48) % 2 ? 190 : 60) + n, 0, 255));
                p[2] = std::uint8_t(std::clamp(255 * y / kH + n, 0, 255));
                p[3] = 255;
            }
        return b;
    }();
    return v;
}

// Subject dark: an ellipse in the middle.
const std::vector<std::uint8_t>& benchMaskBytes() {
    static const std::vector<std::uint8_t> v = [] {
        std::vector<std::uint8_t> b(std::size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double dx = (x - kW / 2.0) / (kW * 0.3), dy = (y - kH / 2.0) / (kH * 0.4);
                const std::uint8_t m = dx * dx + dy * dy < 1 ? 0 : 255;
                auto* p = b.data() + (std::size_t(y) * kW + x) * 4;
                p[0] = p[1] = p[2] = m;
                p[3] = 255;
            }
        return b;
    }();
    return v;
}

gfx::ImagePtr benchPhoto() {
    return gfx::Image::create(kW, kH, benchPhotoBytes());
}
gfx::ImagePtr benchMask() {
    return gfx::Image::create(kW, kH, benchMaskBytes());
}

int benchThreads() {
    if (const char* n = std::getenv("LP_NUM_THREADS")) return std::max(1, std::atoi(n));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Waits for every command buffer committed so far.
void gpuFinish() {
    auto& res = RenderingResources::shared();
    if (!res.commandQueue) return;
    auto cb = res.commandQueue->commandBuffer();
    cb->commit();
    cb->waitUntilCompleted();
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using bench::processCpuMs;
using bench::reportCpu;

bool noGpu(benchmark::State& state) {
    if (RenderingResources::shared().device) return false;
    state.SkipWithError("no GPU context");
    return true;
}

void setThreadsCounter(benchmark::State& state, int threads) {
    state.counters["threads"] = threads;
}

// ---- background blur

void BM_BlurOurs(benchmark::State& state) {
    if (noGpu(state)) return;
    platform::foundation::RunLoop::main().useVirtualClock();
    auto model = BackgroundBlurProjectModel::create(benchPhoto(), benchMask());
    auto canvas = platform::ui::make<BackgroundBlurMetalCanvasView>(model);
    model->blurValue = float(state.range(0)) / 100.0f;
    canvas->draw();
    gpuFinish();
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        canvas->draw();
        gpuFinish();
    }
    reportCpu(state, cpuStart);
    setThreadsCounter(state, benchThreads());
}

// The driver's floor for a blur render at a small strength: its three full-size passes (the
// blur's two, the compose), each reading and writing every texel and nothing more.
void BM_BlurPassFloor(benchmark::State& state) {
    if (noGpu(state)) return;
    bench_floor::GpuPassFloor floor(RenderingResources::shared().device, kW, kH);
    if (!floor.ready()) {
        state.SkipWithError(("no pass kernels: " + floor.error()).c_str());
        return;
    }
    floor.run(3); // warm-up: the kernels' compilation
    const double cpuStart = processCpuMs();
    for (auto _ : state)
        floor.run(3);
    reportCpu(state, cpuStart);
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
// Mean difference per channel between two BGRA pictures of the bench's size.
double meanDiff(const std::uint8_t* a, const std::uint8_t* b) {
    double sum = 0;
    const std::size_t n = std::size_t(kW) * kH * 4;
    for (std::size_t i = 0; i < n; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(n);
}

// Our full-size result for a strength, to check that a peer makes the same picture.
gfx::ImagePtr oursBlurred(float strength) {
    if (!RenderingResources::shared().device) return nullptr;
    auto model = BackgroundBlurProjectModel::create(benchPhoto(), benchMask());
    auto canvas = platform::ui::make<BackgroundBlurMetalCanvasView>(model);
    model->blurValue = strength;
    canvas->draw();
    return canvas->renderedImage();
}

// The compose step fused in one 8-bit pass per row band: the photo where the mask is dark,
// the blurred copy where it is light.
void composeBlur(const cv::Mat& photo, const cv::Mat& blurred, const cv::Mat& mask, cv::Mat& out) {
    cv::parallel_for_(cv::Range(0, kH), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const std::uint8_t *p = photo.ptr<std::uint8_t>(y), *b = blurred.ptr<std::uint8_t>(y),
                               *m = mask.ptr<std::uint8_t>(y);
            std::uint8_t* q = out.ptr<std::uint8_t>(y);
            for (int x = 0; x < kW; ++x) {
                const float s = 1.0f - m[x * 4 + 2] * (1.0f / 255);
                for (int c = 0; c < 4; ++c)
                    q[x * 4 + c] = std::uint8_t(p[x * 4 + c] * s + b[x * 4 + c] * (1 - s) + 0.5f);
            }
        }
    });
}

// `reduced`: the blur as ours runs it from sigma 6 on (a box reduction by the same factor,
// the blur at the reduced sigma, a bilinear enlargement); otherwise cv::GaussianBlur over the
// whole support (±3 sigma).
void blurPeer(benchmark::State& state, int threads, bool reduced) {
    cv::setNumThreads(threads);
    cv::Mat photo(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchPhotoBytes().data()));
    cv::Mat mask(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchMaskBytes().data()));
    cv::Mat blurred(kH, kW, CV_8UC4), out(kH, kW, CV_8UC4), small, smallBlurred;
    const double sigma = double(state.range(0));
    const int f = reduced ? platform::gpu::GaussianBlur(nullptr, float(sigma)).reductionFactor() : 1;
    const double s = f > 1 ? std::sqrt(sigma * sigma - f * f / 4.0) / f : sigma;
    const int k = 2 * int(std::ceil(3 * s)) + 1;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        if (f > 1) {
            cv::resize(photo, small, cv::Size((kW + f - 1) / f, (kH + f - 1) / f), 0, 0, cv::INTER_AREA);
            cv::GaussianBlur(small, smallBlurred, cv::Size(k, k), s, s, cv::BORDER_REPLICATE);
            cv::resize(smallBlurred, blurred, cv::Size(kW, kH), 0, 0, cv::INTER_LINEAR);
        } else {
            cv::GaussianBlur(photo, blurred, cv::Size(k, k), s, s, cv::BORDER_REPLICATE);
        }
        composeBlur(photo, blurred, mask, out);
        benchmark::DoNotOptimize(out.data);
    }
    reportCpu(state, cpuStart);
    setThreadsCounter(state, threads);
    state.counters["reduction"] = f;
    if (auto ours = oursBlurred(float(sigma / 100)))
        state.counters["mean_diff_vs_ours"] = meanDiff(ours->pixels().data(), out.data);
    cv::setNumThreads(-1);
}
void BM_BlurPeer(benchmark::State& state) {
    blurPeer(state, benchThreads(), false);
}
void BM_BlurPeer1(benchmark::State& state) {
    blurPeer(state, 1, false);
}
void BM_BlurPeerReduced(benchmark::State& state) {
    blurPeer(state, benchThreads(), true);
}
#endif

// ---- split colour

std::shared_ptr<SplitColorProjectModel> splitModel(int rays) {
    auto model = SplitColorProjectModel::create(benchPhoto(), benchMask());
    model->totalSplit = rays;
    model->setSliderValue(0.2f, CurrentMode::spread);
    model->setSliderValue(0.1f, CurrentMode::angle);
    model->setSliderValue(0.3f, CurrentMode::color);
    return model;
}

void BM_SplitOurs(benchmark::State& state) {
    if (noGpu(state)) return;
    auto model = splitModel(int(state.range(0)));
    auto canvas = platform::ui::make<SplitColorMetalCanvasView>(model);
    canvas->render(*model);
    gpuFinish();
    // The canvas skips a frame whose inputs it drew already: each iteration moves the spread
    // by a step a drag makes, and one that draws nothing fails the case.
    int step = 0;
    for (auto _ : state) {
        model->setSliderValue(++step % 2 ? 0.21f : 0.2f, CurrentMode::spread);
        const int passes = canvas->passCount;
        canvas->render(*model);
        gpuFinish();
        if (canvas->passCount == passes) {
            state.SkipWithError("the render drew nothing");
            return;
        }
    }
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
// Per ray: cv::warpAffine shifts the masked photo (bilinear, uncovered transparent), then one
// fused 8-bit pass per row band makes luminance x colour and keeps the per-channel max in
// the accumulation; a last fused pass mixes max(masked, accumulation) with the masked photo.
// Every buffer is made once.
void splitPeer(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    auto model = splitModel(int(state.range(0)));
    const auto maskedBytes = model->maskedImageModel->picture()->pixels();
    cv::Mat masked(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(maskedBytes.data()));
    cv::Mat shifted(kH, kW, CV_8UC4), acc(kH, kW, CV_8UC4), out(kH, kW, CV_8UC4);
    const float blend = model->blendValue;
    for (auto _ : state) {
        acc.setTo(cv::Scalar::all(0));
        for (int i = 0; i < model->totalSplit; ++i) {
            const auto s = SplitColorMetalCanvasView::sector(*model, i);
            cv::Mat t = (cv::Mat_<double>(2, 3) << 1, 0, s.tx * kW / 2.0, 0, 1, -s.ty * kH / 2.0);
            cv::warpAffine(masked, shifted, t, masked.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
            const float cb = s.color[2], cg = s.color[1], cr = s.color[0], ca = s.color[3];
            cv::parallel_for_(cv::Range(0, kH), [&](const cv::Range& rows) {
                for (int y = rows.start; y < rows.end; ++y) {
                    const std::uint8_t* p = shifted.ptr<std::uint8_t>(y);
                    std::uint8_t* a = acc.ptr<std::uint8_t>(y);
                    for (int x = 0; x < kW * 4; x += 4) {
                        const float l = 0.114f * p[x] + 0.587f * p[x + 1] + 0.299f * p[x + 2];
                        const std::uint8_t v[4] = {
                            std::uint8_t(l * cb * ca + 0.5f), std::uint8_t(l * cg * ca + 0.5f),
                            std::uint8_t(l * cr * ca + 0.5f), std::uint8_t(p[x + 3] * ca + 0.5f)};
                        for (int c = 0; c < 4; ++c)
                            a[x + c] = std::max(a[x + c], v[c]);
                    }
                }
            });
        }
        cv::parallel_for_(cv::Range(0, kH), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const std::uint8_t *m = masked.ptr<std::uint8_t>(y), *a = acc.ptr<std::uint8_t>(y);
                std::uint8_t* q = out.ptr<std::uint8_t>(y);
                for (int x = 0; x < kW * 4; ++x)
                    q[x] = std::uint8_t(m[x] + (std::max(m[x], a[x]) - m[x]) * blend + 0.5f);
            }
        });
        benchmark::DoNotOptimize(out.data);
    }
    setThreadsCounter(state, threads);
    if (RenderingResources::shared().device) {
        auto canvas = platform::ui::make<SplitColorMetalCanvasView>(model);
        canvas->render(*model);
        if (auto ours = RenderingResources::shared().makeImage(canvas->finalViewTexture, true))
            state.counters["mean_diff_vs_ours"] = meanDiff(ours->pixels().data(), out.data);
    }
    cv::setNumThreads(-1);
}
void BM_SplitPeer(benchmark::State& state) {
    splitPeer(state, benchThreads());
}
void BM_SplitPeer1(benchmark::State& state) {
    splitPeer(state, 1);
}
#endif

// ---- pop

PhotoPopEffectType popType(benchmark::State& state) {
    return state.range(0) == 0 ? PhotoPopEffectType::red : PhotoPopEffectType::blue;
}

void BM_PopOurs(benchmark::State& state) {
    if (noGpu(state)) return;
    auto model = PhotoPopProjectModel::create(benchPhoto(), popType(state));
    auto canvas = platform::ui::make<PhotoPopMetalCanvas>(model);
    canvas->draw();
    gpuFinish();
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        canvas->draw();
        gpuFinish();
    }
    reportCpu(state, cpuStart);
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
void popPeer(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    const auto e = PhotoPopEffectsCollection::shared().effect(popType(state));
    cv::Mat photo(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchPhotoBytes().data()));
    cv::Mat bgr, hsv, outBgr, out;
    for (auto _ : state) {
        cv::cvtColor(photo, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::parallel_for_(cv::Range(0, kH), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                auto* p = hsv.ptr<cv::Vec3b>(y);
                for (int x = 0; x < kW; ++x) {
                    const float h = p[x][0] / 256.0f, s = p[x][1] / 255.0f, v = p[x][2] / 255.0f;
                    const bool inHue = e->hueLimitLow <= e->hueLimitHigh
                                           ? (h >= e->hueLimitLow && h <= e->hueLimitHigh)
                                           : (h >= e->hueLimitLow || h <= e->hueLimitHigh);
                    float s2;
                    if (inHue && s >= e->saturationLimitLow && v >= e->valueLimitLow) {
                        s2 = std::min(1.0f, s * (1 + e->effectAmount * e->maxSaturationShift));
                    } else {
                        float k = std::clamp(e->effectAmount * 2.0f, 0.0f, 1.0f);
                        if (std::abs(h - 0.07f) <= e->skinHueTolerance / 360.0f * 0.1f) k *= 0.5f;
                        s2 = s * (1 - k);
                    }
                    p[x][1] = cv::saturate_cast<std::uint8_t>(s2 * 255);
                }
            }
        });
        cv::cvtColor(hsv, outBgr, cv::COLOR_HSV2BGR_FULL);
        cv::cvtColor(outBgr, out, cv::COLOR_BGR2BGRA); // the photo's layout, as ours keeps it
        benchmark::DoNotOptimize(out.data);
    }
    setThreadsCounter(state, threads);
    if (RenderingResources::shared().device) {
        auto model = PhotoPopProjectModel::create(benchPhoto(), popType(state));
        auto canvas = platform::ui::make<PhotoPopMetalCanvas>(model);
        canvas->draw();
        if (auto ours = canvas->renderedImage())
            state.counters["mean_diff_vs_ours"] = meanDiff(ours->pixels().data(), out.data);
    }
    cv::setNumThreads(-1);
}
void BM_PopPeer(benchmark::State& state) {
    popPeer(state, benchThreads());
}
void BM_PopPeer1(benchmark::State& state) {
    popPeer(state, 1);
}
#endif

// ---- preview frames as the screens make them (render and present)

template <class Canvas> void layOut(const std::shared_ptr<Canvas>& canvas) {
    canvas->setNeedsLayout();
    canvas->layoutIfNeeded();
}

// The editor's canvas area on the phone's screen (375 x 463 points at the screen's scale).
std::shared_ptr<platform::ui::Window> benchWindow() {
    platform::foundation::RunLoop::main().useVirtualClock();
    static auto window = [] {
        auto w = platform::ui::Window::create(gfx::Rect(0, 0, 375, 667));
        w->makeKeyAndVisible();
        return w;
    }();
    return window;
}

void BM_FrameBlurSliderMove(benchmark::State& state) {
    if (noGpu(state)) return;
    auto window = benchWindow();
    auto model = BackgroundBlurProjectModel::create(benchPhoto(), benchMask());
    auto container = platform::ui::make<BackgroundBlurCanvasContainerView>(gfx::Rect(0, 72, 375, 463));
    container->projectModel = model;
    window->addSubview(container);
    window->layoutIfNeededRecursive();
    auto canvas = container->drawingCanvas;
    // The first drag through these strengths builds the blur's kernels (kept while a blur
    // canvas lives): timed separately.
    // A drag around the strength in hundredths given, a new strength every frame.
    const float low = std::max(0.0f, float(state.range(0)) / 100.0f - 0.05f), high = low + 0.1f;
    const auto t0 = std::chrono::steady_clock::now();
    for (float w = low; w <= high + 0.001f; w += 0.01f) {
        model->blurValue = w;
        container->refresh();
    }
    gpuFinish();
    state.counters["first_drag_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The compiled kernels that drag left in the blurs' shared cache (each one a compilation).
    state.counters["kernels"] =
        double(platform::gpu::GaussianBlur::cachedKernelCount(RenderingResources::shared().device));
    float v = low;
    for (auto _ : state) {
        v = v > high ? low : v + 0.01f;
        model->blurValue = v;
        container->refresh();
        gpuFinish();
    }
    state.counters["frame_px_w"] = canvas->drawingLayer->drawableSize().width;
    state.counters["preview_frames"] = canvas->previewRenderCount;
    setThreadsCounter(state, benchThreads());
    container->removeFromSuperview();
}

void BM_FrameSplitSliderMove(benchmark::State& state) {
    if (noGpu(state)) return;
    auto window = benchWindow();
    auto model = splitModel(5);
    auto container = platform::ui::make<SplitColorCanvasView>(gfx::Rect(0, 72, 375, 463));
    container->projectModel = model;
    window->addSubview(container);
    window->layoutIfNeededRecursive();
    auto canvas = container->splitColorMetalCanvasView;
    canvas->renderPreview(*model);
    gpuFinish();
    float v = 0.1f;
    for (auto _ : state) {
        v = v > 0.3f ? 0.1f : v + 0.01f;
        model->setSliderValue(v, CurrentMode::spread);
        canvas->renderPreview(*model); // as the screen's refresh frames draw while values change
        gpuFinish();
    }
    state.counters["frame_px_w"] = canvas->drawingLayer->drawableSize().width;
    state.counters["preview_frames"] = canvas->previewRenderCount;
    setThreadsCounter(state, benchThreads());
    container->removeFromSuperview();
}

void BM_FramePopSwatchTap(benchmark::State& state) {
    if (noGpu(state)) return;
    auto window = benchWindow();
    auto model = PhotoPopProjectModel::create(gfx::ImageUtils::resize(benchPhoto(), 1024, 768),
                                              PhotoPopEffectType::red);
    auto container = platform::ui::make<PhotoPopCanvasView>(gfx::Rect(0, 72, 375, 463));
    container->projectModel = model;
    window->addSubview(container);
    window->layoutIfNeededRecursive();
    auto canvas = container->photoPopMetalCanvas;
    int i = 1;
    for (auto _ : state) {
        i = i % 8 + 1;
        model->updateEffect(PhotoPopEffectType(i));
        canvas->draw(); // as the screen draws a tapped swatch
        gpuFinish();
    }
    state.counters["frame_px_w"] = canvas->drawingLayer->drawableSize().width;
    setThreadsCounter(state, benchThreads());
    container->removeFromSuperview();
}

// ---- memory above the start, and five open/close cycles

// Resident memory once queued work has run and the allocator has handed its free pages back.
double settledResidentMB() {
    gpuFinish();
    platform::foundation::dispatch::settle();
    malloc_trim(0);
    return residentMB();
}

template <class Open> void memoryCase(benchmark::State& state, Open open) {
    if (noGpu(state)) return;
    const double start = settledResidentMB();
    double peak = 0, afterCycles = 0, untrimmed = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 5; ++cycle) {
            {
                auto kept = open();
                gpuFinish();
                peak = std::max(peak, residentMB() - start);
            }
            EffectEditorKit::releaseMemoryOfClosedScreen();
        }
        gpuFinish();
        platform::foundation::dispatch::settle();
        untrimmed = residentMB() - start;
        afterCycles = settledResidentMB() - start;
    }
    state.counters["above_start_MB"] = peak;
    state.counters["after_5_cycles_MB"] = afterCycles;
    state.counters["after_5_cycles_untrimmed_MB"] = untrimmed;
}

void BM_MemoryBlur(benchmark::State& state) {
    memoryCase(state, [] {
        auto model = BackgroundBlurProjectModel::create(benchPhoto(), benchMask());
        auto canvas = platform::ui::make<BackgroundBlurMetalCanvasView>(model);
        layOut(canvas);
        canvas->draw();
        return canvas;
    });
}

void BM_MemorySplit(benchmark::State& state) {
    memoryCase(state, [] {
        auto model = splitModel(5);
        auto canvas = platform::ui::make<SplitColorMetalCanvasView>(model);
        layOut(canvas);
        canvas->render(*model);
        return canvas;
    });
}

void BM_MemoryPop(benchmark::State& state) {
    memoryCase(state, [] {
        auto model = PhotoPopProjectModel::create(gfx::ImageUtils::resize(benchPhoto(), 1024, 768),
                                                  PhotoPopEffectType::red);
        auto canvas = platform::ui::make<PhotoPopMetalCanvas>(model);
        layOut(canvas);
        canvas->draw();
        return canvas;
    });
}

} // namespace

// Strength in hundredths: 0.02, 0.1, 0.25, 0.5, 1 (sigma 2, 10, 25, 50, 100).
#define BLUR_STRENGTHS Arg(2)->Arg(10)->Arg(25)->Arg(50)->Arg(100)
BENCHMARK(BM_BlurOurs)
    ->Name("blur/strength/ours")
    ->BLUR_STRENGTHS->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurPassFloor)
    ->Name("blur/strength/peer-driver-floor")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef EFFECT_BENCH_OPENCV
BENCHMARK(BM_BlurPeer)
    ->Name("blur/strength/peer-opencv")
    ->BLUR_STRENGTHS->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurPeer1)
    ->Name("blur/strength/peer-opencv-1t")
    ->BLUR_STRENGTHS->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurPeerReduced)
    ->Name("blur/strength/peer-opencv-reduced")
    ->BLUR_STRENGTHS->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_SplitOurs)
    ->Name("split/rays/ours")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef EFFECT_BENCH_OPENCV
BENCHMARK(BM_SplitPeer)
    ->Name("split/rays/peer-opencv")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SplitPeer1)
    ->Name("split/rays/peer-opencv-1t")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_PopOurs)
    ->Name("pop/red-blue/ours")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef EFFECT_BENCH_OPENCV
BENCHMARK(BM_PopPeer)
    ->Name("pop/red-blue/peer-opencv")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PopPeer1)
    ->Name("pop/red-blue/peer-opencv-1t")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_FrameBlurSliderMove)
    ->Name("frame/blur-slider-move/ours")
    ->Arg(5)
    ->Arg(25)
    ->Arg(50)
    ->Arg(95)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FrameSplitSliderMove)
    ->Name("frame/split-slider-move-5-rays/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FramePopSwatchTap)
    ->Name("frame/pop-swatch-tap/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MemoryBlur)->Name("memory/blur/ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemorySplit)->Name("memory/split/ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPop)->Name("memory/pop/ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
