// GPU layer speed at the editors' real size (2048 x 1536) against the CPU peers:
//   GaussianBlur/sigma:S  — upload + blur + read-back vs cv::GaussianBlur (±3 sigma kernel,
//                           replicated edges, same pixels, as many threads as the
//                           rasteriser uses); the "ours" case also reports its error against
//                           OpenCV's result (max level difference and PSNR); both report
//                           "cpu_ms", the CPU time of all the process's threads per blur:
//                           on a shared machine the wall time is what CPUs the blur got,
//                           this is what it asked for.
//                           At sigma 2, also vs "peer-driver-floor": the same upload and
//                           read-back around two passes that only copy each texel (see
//                           GpuPassFloor.h), the least two full-size passes cost on this driver.
//   TextureRoundTrip      — replaceRegion + getBytes vs one memcpy of the same bytes.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GaussianBlur.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include "bench/GpuPassFloor.h"
#include "bench/ProcessCpu.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define GPU_BENCH_OPENCV 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// A photo-like opaque BGRA image: gradients, hard-edged blocks and noise.
const std::vector<std::uint8_t>& photo() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(kWidth) * kHeight * 4);
        std::mt19937 rng(42);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = v.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                const int noise = static_cast<int>(rng() % 41) - 20;
                const bool block = ((x / 97) + (y / 61)) % 2 == 0;
                p[0] = static_cast<std::uint8_t>(std::clamp(255 * x / kWidth + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp((block ? 200 : 40) + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(255 * y / kHeight + noise, 0, 255));
                p[3] = 255;
            }
        return v;
    }();
    return pixels;
}

int rasteriserThreads() {
    if (const char* n = std::getenv("LP_NUM_THREADS")) return std::max(1, std::atoi(n));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

using bench::processCpuMs;
using bench::reportCpu;

struct GpuSetup {
    std::shared_ptr<Device> device = Device::createSystemDefault();
    std::shared_ptr<CommandQueue> queue = device ? device->newCommandQueue() : nullptr;
};

GpuSetup& gpu() {
    static GpuSetup setup;
    return setup;
}

// Upload, blur and read back; returns the blurred bytes.
void gpuBlur(GaussianBlur& blur, const std::shared_ptr<Texture>& src, const std::shared_ptr<Texture>& dst,
             std::vector<std::uint8_t>& out) {
    const auto& in = photo();
    src->replaceRegion(Region::make2D(0, 0, kWidth, kHeight), 0, in.data(), kWidth * 4);
    auto cb = gpu().queue->commandBuffer();
    blur.encode(cb, src, dst);
    cb->commit();
    dst->getBytes(out.data(), kWidth * 4, Region::make2D(0, 0, kWidth, kHeight), 0);
}

void BM_GaussianBlurOurs(benchmark::State& state) {
    if (!gpu().device) {
        state.SkipWithError("no GPU device");
        return;
    }
    const float sigma = static_cast<float>(state.range(0));
    auto& device = gpu().device;
    auto src = device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, kWidth, kHeight));
    auto dst = device->newTexture(TextureDescriptor::texture2D(
        PixelFormat::BGRA8Unorm, kWidth, kHeight, TextureUsageShaderRead | TextureUsageRenderTarget));
    GaussianBlur blur(device, sigma);
    std::vector<std::uint8_t> out(photo().size());
    gpuBlur(blur, src, dst, out); // warm-up: shader compilation and scratch textures
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        gpuBlur(blur, src, dst, out);
        benchmark::DoNotOptimize(out.data());
    }
    reportCpu(state, cpuStart);
    state.counters["reduction"] = blur.reductionFactor();
    state.counters["threads"] = rasteriserThreads();
#ifdef GPU_BENCH_OPENCV
    cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<std::uint8_t*>(photo().data()));
    cv::Mat exact;
    const int k = 2 * static_cast<int>(std::ceil(3.0 * sigma)) + 1;
    cv::GaussianBlur(in, exact, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
    int maxDiff = 0;
    double sq = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int d = std::abs(int(out[i]) - int(exact.data[i]));
        maxDiff = std::max(maxDiff, d);
        sq += double(d) * d;
    }
    const double mse = sq / static_cast<double>(out.size());
    state.counters["maxDiffVsOpenCV"] = maxDiff;
    state.counters["psnrVsOpenCV"] = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
#endif
}
BENCHMARK(BM_GaussianBlurOurs)
    ->Name("GaussianBlur/sigma:2/ours")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlurOurs)
    ->Name("GaussianBlur/sigma:10/ours")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlurOurs)
    ->Name("GaussianBlur/sigma:50/ours")
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The driver's floor for the small blur: the same upload and read-back around the two
// full-size passes it runs, each pass reading and writing every texel and nothing more.
void BM_GaussianBlurPassFloor(benchmark::State& state) {
    bench_floor::GpuPassFloor floor(gpu().device, kWidth, kHeight);
    if (!floor.ready()) {
        state.SkipWithError(("no pass kernels: " + floor.error()).c_str());
        return;
    }
    const auto& in = photo();
    std::vector<std::uint8_t> out(in.size());
    auto once = [&] {
        floor.source()->replaceRegion(Region::make2D(0, 0, kWidth, kHeight), 0, in.data(), kWidth * 4);
        floor.run(2);
        floor.source()->getBytes(out.data(), kWidth * 4, Region::make2D(0, 0, kWidth, kHeight), 0);
    };
    once(); // warm-up: the kernels' compilation
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        once();
        benchmark::DoNotOptimize(out.data());
    }
    reportCpu(state, cpuStart);
    state.counters["threads"] = rasteriserThreads();
}
BENCHMARK(BM_GaussianBlurPassFloor)
    ->Name("GaussianBlur/sigma:2/peer-driver-floor")
    ->Arg(2) // named as the blur's own case ("GaussianBlur/sigma:2/ours/2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef GPU_BENCH_OPENCV
void BM_GaussianBlurOpenCV(benchmark::State& state) {
    const double sigma = static_cast<double>(state.range(0));
    cv::setNumThreads(rasteriserThreads());
    cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<std::uint8_t*>(photo().data()));
    cv::Mat out;
    const int k = 2 * static_cast<int>(std::ceil(3.0 * sigma)) + 1;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        cv::GaussianBlur(in, out, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    reportCpu(state, cpuStart);
    state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_GaussianBlurOpenCV)
    ->Name("GaussianBlur/sigma:2/peer-opencv")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlurOpenCV)
    ->Name("GaussianBlur/sigma:10/peer-opencv")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlurOpenCV)
    ->Name("GaussianBlur/sigma:50/peer-opencv")
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

void BM_TextureRoundTripOurs(benchmark::State& state) {
    if (!gpu().device) {
        state.SkipWithError("no GPU device");
        return;
    }
    auto t = gpu().device->newTexture(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, kWidth, kHeight));
    const auto& in = photo();
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        t->replaceRegion(Region::make2D(0, 0, kWidth, kHeight), 0, in.data(), kWidth * 4);
        t->getBytes(out.data(), kWidth * 4, Region::make2D(0, 0, kWidth, kHeight), 0);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in) state.SkipWithError("round trip changed the bytes");
}
BENCHMARK(BM_TextureRoundTripOurs)
    ->Name("TextureRoundTrip/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextureRoundTripMemcpy(benchmark::State& state) {
    const auto& in = photo();
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextureRoundTripMemcpy)
    ->Name("TextureRoundTrip/peer-memcpy")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
