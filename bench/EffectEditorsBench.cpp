// The background-blur, split-colour and pop-effect editors at the picker's size (2048 x 1536):
//   blur/strength:S        full-size render (Gaussian, sigma = 100 S, then the compose pass) vs
//                          cv::GaussianBlur (±3 sigma, replicated edges) and the same compose;
//   split/rays:N           full-size frame of N rays (spread 0.2) vs cv::warpAffine shifts,
//                          luminance x colour, per-channel max and the final mix;
//   pop/red, pop/blue      the pop pass vs cv::cvtColor to HSV and the same rule in parallel_for_;
//   frame/...              one preview frame as the screens make it (render and present);
//   memory/...             resident memory of an editor's model and canvas, and after five
//                          open/close cycles (counters, MB).
// The OpenCV peers run with one thread ("peer-opencv-1t") and all threads ("peer-opencv").
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "effects/BackgroundBlurMetalCanvasView.h"
#include "effects/PhotoPopMetalCanvas.h"
#include "effects/SplitColorMetalCanvasView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define EFFECT_BENCH_OPENCV 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    for (auto _ : state) {
        canvas->draw();
        gpuFinish();
    }
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
void blurPeer(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    cv::Mat photo(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchPhotoBytes().data()));
    cv::Mat mask(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchMaskBytes().data()));
    cv::Mat maskF, inv, blurred, out, a, b;
    mask.convertTo(maskF, CV_32FC4, 1.0 / 255);
    const double sigma = double(state.range(0));
    const int k = 2 * int(std::ceil(3 * sigma)) + 1;
    for (auto _ : state) {
        cv::GaussianBlur(photo, blurred, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
        // out = photo * (1 - m) + blurred * m
        photo.convertTo(a, CV_32FC4);
        blurred.convertTo(b, CV_32FC4);
        cv::subtract(cv::Scalar::all(1.0), maskF, inv);
        out = a.mul(inv) + b.mul(maskF);
        out.convertTo(out, CV_8UC4);
        benchmark::DoNotOptimize(out.data);
    }
    setThreadsCounter(state, threads);
    cv::setNumThreads(-1);
}
void BM_BlurPeer(benchmark::State& state) {
    blurPeer(state, benchThreads());
}
void BM_BlurPeer1(benchmark::State& state) {
    blurPeer(state, 1);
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
    for (auto _ : state) {
        canvas->render(*model);
        gpuFinish();
    }
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
void splitPeer(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    auto model = splitModel(int(state.range(0)));
    const auto maskedBytes = model->maskedImageModel->image->pixels();
    cv::Mat masked(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(maskedBytes.data()));
    cv::Mat shifted, grey, copy, acc, out, channels[4];
    for (auto _ : state) {
        acc = cv::Mat::zeros(kH, kW, CV_8UC4);
        for (int i = 0; i < model->totalSplit; ++i) {
            const auto s = SplitColorMetalCanvasView::sector(*model, i);
            cv::Mat t = (cv::Mat_<double>(2, 3) << 1, 0, s.tx * kW / 2.0, 0, 1, -s.ty * kH / 2.0);
            cv::warpAffine(masked, shifted, t, masked.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
            cv::cvtColor(shifted, grey, cv::COLOR_BGRA2GRAY);
            cv::split(shifted, channels);
            channels[0] = grey * s.color[2];
            channels[1] = grey * s.color[1];
            channels[2] = grey * s.color[0];
            cv::merge(channels, 4, copy);
            cv::max(acc, copy, acc);
        }
        cv::max(masked, acc, out);
        cv::addWeighted(masked, 1.0 - model->blendValue, out, model->blendValue, 0, out);
        benchmark::DoNotOptimize(out.data);
    }
    setThreadsCounter(state, threads);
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
    for (auto _ : state) {
        canvas->draw();
        gpuFinish();
    }
    setThreadsCounter(state, benchThreads());
}

#ifdef EFFECT_BENCH_OPENCV
void popPeer(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    const auto e = PhotoPopEffectsCollection::shared().effect(popType(state));
    cv::Mat photo(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(benchPhotoBytes().data()));
    cv::Mat bgr, hsv, outBgr;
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
        benchmark::DoNotOptimize(outBgr.data);
    }
    setThreadsCounter(state, threads);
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

void BM_FrameBlurSliderMove(benchmark::State& state) {
    if (noGpu(state)) return;
    auto model = BackgroundBlurProjectModel::create(benchPhoto(), benchMask());
    auto canvas = platform::ui::make<BackgroundBlurMetalCanvasView>(model);
    layOut(canvas);
    float v = 0.2f;
    for (auto _ : state) {
        v = v > 0.3f ? 0.2f : v + 0.01f; // a drag: a new strength every frame
        model->blurValue = v;
        canvas->draw();
        gpuFinish();
    }
}

void BM_FrameSplitSliderMove(benchmark::State& state) {
    if (noGpu(state)) return;
    auto model = splitModel(5);
    auto canvas = platform::ui::make<SplitColorMetalCanvasView>(model);
    layOut(canvas);
    float v = 0.1f;
    for (auto _ : state) {
        v = v > 0.3f ? 0.1f : v + 0.01f;
        model->setSliderValue(v, CurrentMode::spread);
        canvas->render(*model);
        gpuFinish();
    }
}

void BM_FramePopSwatchTap(benchmark::State& state) {
    if (noGpu(state)) return;
    auto model = PhotoPopProjectModel::create(
        gfx::Image::create(1024, 768, std::vector<std::uint8_t>(1024 * 768 * 4, 128)),
        PhotoPopEffectType::red);
    auto canvas = platform::ui::make<PhotoPopMetalCanvas>(model);
    layOut(canvas);
    int i = 1;
    for (auto _ : state) {
        i = i % 8 + 1;
        model->updateEffect(PhotoPopEffectType(i));
        canvas->draw();
        gpuFinish();
    }
}

// ---- memory above the start, and five open/close cycles

template <class Open> void memoryCase(benchmark::State& state, Open open) {
    if (noGpu(state)) return;
    gpuFinish();
    const double start = residentMB();
    double peak = 0, afterCycles = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 5; ++cycle) {
            auto kept = open();
            gpuFinish();
            peak = std::max(peak, residentMB() - start);
        }
        gpuFinish();
        afterCycles = residentMB() - start;
    }
    state.counters["above_start_MB"] = peak;
    state.counters["after_5_cycles_MB"] = afterCycles;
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
        auto model = PhotoPopProjectModel::create(gfx::Image::create(1024, 768, benchPhotoBytes()),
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
#ifdef EFFECT_BENCH_OPENCV
BENCHMARK(BM_BlurPeer)
    ->Name("blur/strength/peer-opencv")
    ->BLUR_STRENGTHS->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlurPeer1)
    ->Name("blur/strength/peer-opencv-1t")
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
