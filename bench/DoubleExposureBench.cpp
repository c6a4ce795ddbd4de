// The double-exposure editor and the mask editor at the editors' real size (2048 x 1536):
//   dexp_full_render      — the four passes into canvasTexture and the read-back, against
//                           OpenCV doing the same formula (warpAffine of the overlay, opacity,
//                           premultiplied screen over the subject cut-out) on 1 and on all
//                           threads;
//   dexp_pan_frame        — one pan event to the composited, presented frame;
//   mask_move             — one mask-editor move as the editor makes it (50 dabs, the masked
//                           picture where they landed, the tinted picture at the size the
//                           screen shows, the loupe, present) against a CPU loop of the same
//                           work;
//   dexp_open_close       — five open/close cycles of the canvas, each closed as its screen
//                           closes (EffectEditorKit::releaseMemoryOfClosedScreen, the main
//                           queue run): resident and texture memory left behind, read with
//                           the allocator trimmed at the start and the end (counters; no
//                           timing goal). The screens' own figures (memory above home, the
//                           mask editor over it) are in EditorMemoryBench.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them. The GPU runs
// on llvmpipe, on the same cores as the CPU peers: the thread counts are printed as counters.

#include "effects/core/DoubleExpoCanvasContainerView.h"
#include "effects/core/DoubleExpoMetalCanvasView.h"
#include "effects/core/MaskEditingMetalView.h"
#include "effects/core/RenderingResources.h"
#include "effects/editors/EffectEditorKit.h"
#include "effects/editors/EraseCanvasView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define DEXP_BENCH_OPENCV 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

using namespace tintora;
using platform::graphics::Image;
using platform::graphics::ImagePtr;

namespace {

constexpr int kW = 2048, kH = 1536, kOW = 1536, kOH = 1536;

ImagePtr benchImage(int w, int h, unsigned seed, bool mask) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = v.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            if (mask) {
                const double dx = x - w / 2.0, dy = y - h / 2.0;
                p[0] = p[1] = p[2] = (dx * dx + dy * dy < (h / 3.0) * (h / 3.0)) ? 0 : 255;
            } else {
                const int n = static_cast<int>(rng() % 31) - 15;
                p[0] = static_cast<std::uint8_t>(std::clamp(255 * x / w + n, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(128 + n, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(255 * y / h + n, 0, 255));
            }
            p[3] = 255;
        }
    return Image::create(w, h, std::move(v));
}

int rasteriserThreads() {
    if (const char* n = std::getenv("LP_NUM_THREADS")) return std::max(1, std::atoi(n));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096.0 / (1 << 20);
}

std::shared_ptr<DoubleExpoModel> benchModel() {
    static auto model = std::make_shared<DoubleExpoModel>(
        benchImage(kW, kH, 1, false), benchImage(kW, kH, 0, true), benchImage(kOW, kOH, 2, false));
    return model;
}

void placeOverlay(DoubleExpoModel& m) {
    auto& t = *m.overlayImageModel->transformation;
    t.rotation = 0.35;
    t.scale = {0.8, 0.9};
    t.translation = {0.1, -0.05};
    m.overlayImageModel->opacity = 0.6f;
}

void DexpFullRenderOurs(benchmark::State& state) {
    if (!RenderingResources::shared().device) return state.SkipWithError("no GPU");
    auto model = benchModel();
    placeOverlay(*model);
    auto canvas = platform::ui::make<DoubleExpoMetalCanvasView>(model);
    // The first render builds the pipelines: not timed.
    canvas->renderCanvas();
    RenderingResources::shared().makeImage(canvas->canvasTexture, true);
    for (auto _ : state) {
        canvas->renderCanvas();
        benchmark::DoNotOptimize(RenderingResources::shared().makeImage(canvas->canvasTexture, true));
    }
    state.counters["threads"] = rasteriserThreads();
}
BENCHMARK(DexpFullRenderOurs)->Name("dexp_full_render/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef DEXP_BENCH_OPENCV
// The same formula on the CPU, as an OpenCV user would write it: the overlay placed by the
// inverse of the canvas's matrix (bilinear, uncovered = opaque black), then one fused 8-bit
// pass per row band (cv::parallel_for_) for the opacity and the premultiplied screen over the
// subject cut-out. Every buffer is made once, like our textures; ours also reads the result
// back into memory.
void DexpFullRenderOpenCV(benchmark::State& state, int threads) {
    cv::setNumThreads(threads);
    auto model = benchModel();
    placeOverlay(*model);
    const auto& ov = *model->overlayImageModel->image;
    const auto& subject = *model->maskedImageModel->picture();
    cv::Mat overlay(kOH, kOW, CV_8UC4, const_cast<std::uint8_t*>(ov.pixels().data()));
    cv::Mat base(kH, kW, CV_8UC4, const_cast<std::uint8_t*>(subject.pixels().data()));
    const auto M =
        model->overlayImageModel->transformation->transformMatrix(static_cast<float>(kW) / kH, 1.0f);
    // Overlay pixel -> NDC -> canvas pixel.
    const double a = M[0], b = M[1], c = M[4], d = M[5], tx = M[12], ty = M[13];
    const double sx = 2.0 / kOW, sy = -2.0 / kOH; // overlay pixel to quad coordinates
    const double cw = kW / 2.0, ch = -kH / 2.0;
    cv::Mat affine = (cv::Mat_<double>(2, 3) << cw * a * sx, cw * c * sy, cw * (tx - a - (-c)) + cw,
                      ch * b * sx, ch * d * sy, ch * (ty - b + d) - ch);
    cv::Mat placed(kH, kW, CV_8UC4), out(kH, kW, CV_8UC4);
    const float opacity = model->overlayImageModel->opacity;
    for (auto _ : state) {
        cv::warpAffine(overlay, placed, affine, cv::Size(kW, kH), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(0, 0, 0, 255));
        cv::parallel_for_(cv::Range(0, kH), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const std::uint8_t* pb = base.ptr<std::uint8_t>(y);
                const std::uint8_t* po = placed.ptr<std::uint8_t>(y);
                std::uint8_t* q = out.ptr<std::uint8_t>(y);
                for (int i = 0; i < kW * 4; ++i) {
                    const float bv = pb[i] * (1.0f / 255), o = po[i] * (opacity / 255);
                    q[i] = static_cast<std::uint8_t>((bv + o - bv * o) * 255 + 0.5f);
                }
            }
        });
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["threads"] = threads;
    // The same picture as ours: the mean difference per channel from our render.
    if (RenderingResources::shared().device) {
        auto canvas = platform::ui::make<DoubleExpoMetalCanvasView>(model);
        canvas->renderCanvas();
        if (auto ours = RenderingResources::shared().makeImage(canvas->canvasTexture, true)) {
            double sum = 0;
            for (std::size_t i = 0; i < ours->pixels().size(); ++i)
                sum += std::abs(int(ours->pixels()[i]) - int(out.data[i]));
            state.counters["mean_diff_vs_ours"] = sum / double(ours->pixels().size());
        }
    }
    cv::setNumThreads(-1);
}
// The thread count is part of the peer's name, so both runs stand beside the one "ours"
// (an argument would be appended to the name as its own part and leave the peers without it).
const bool g_dexpPeersRegistered = [] {
    for (const auto& [name, threads] :
         {std::pair<const char*, int>{"dexp_full_render/peer-opencv-1t", 1},
          std::pair<const char*, int>{"dexp_full_render/peer-opencv",
                                      static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))}})
        benchmark::RegisterBenchmark(name, DexpFullRenderOpenCV, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
#endif

void DexpPanFrameOurs(benchmark::State& state) {
    if (!RenderingResources::shared().device) return state.SkipWithError("no GPU");
    platform::foundation::RunLoop::main().useVirtualClock(0);
    auto window = platform::ui::Window::create(platform::graphics::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto container =
        platform::ui::make<DoubleExpoCanvasContainerView>(platform::graphics::Rect(0, 72, 375, 463));
    container->projectModel = benchModel();
    window->addSubview(container);
    window->layoutIfNeededRecursive();
    platform::foundation::RunLoop::main().advance(2);
    auto canvas = container->doubleExpoMetalCanvasView;
    for (auto _ : state) {
        container->gestureView->pan(platform::ui::GestureState::Changed, {1, 0});
        container->displayLinkDidFire();
        benchmark::DoNotOptimize(canvas->drawingLayer->lastPresentedImage());
    }
    state.counters["threads"] = rasteriserThreads();
    state.counters["frame_px_w"] = canvas->drawingLayer->drawableSize().width;
    state.counters["preview_frames"] = canvas->previewFramesDrawn();
    container->removeFromSuperview();
}
BENCHMARK(DexpPanFrameOurs)->Name("dexp_pan_frame/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

// Waits for every command buffer committed so far.
void gpuWait() {
    auto& res = RenderingResources::shared();
    if (!res.commandQueue) return;
    auto cb = res.commandQueue->commandBuffer();
    cb->commit();
    cb->waitUntilCompleted();
}

std::shared_ptr<MaskEditingMetalView> maskCanvas(const ImagePtr& photo) {
    auto view = platform::ui::make<MaskEditingMetalView>(platform::graphics::Rect(0, 0, kW, kH));
    view->image = photo;
    view->maskImage = benchImage(kW, kH, 0, true);
    view->setDrawingMode(MaskDrawer::OperationType::remove);
    view->layoutSubviews();
    view->brushSizeInPixel = 40;
    view->offsetDistanceInPixel = 0;
    view->offsetSizeInPixel = 20;
    view->brushBorderSizeInPixel = 2;
    return view;
}

// A move as the editor makes it: the canvas fitted in the phone's canvas area, the loupe
// updated, the frame presented; every move has 50 dabs.
void MaskMoveOurs(benchmark::State& state) {
    if (!RenderingResources::shared().device) return state.SkipWithError("no GPU");
    platform::foundation::RunLoop::main().useVirtualClock(0);
    auto window = platform::ui::Window::create(platform::graphics::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto erase = platform::ui::make<EraseCanvasView>(platform::graphics::Rect(0, 72, 375, 437));
    erase->image = benchModel()->originalImage();
    erase->maskImage = benchImage(kW, kH, 0, true);
    erase->previewImage = erase->image;
    window->addSubview(erase);
    window->layoutIfNeededRecursive();
    auto view = erase->drawingView;
    view->setDrawingMode(MaskDrawer::OperationType::remove);
    view->brushSizeInPixel = 40;
    view->offsetDistanceInPixel = 0;
    double x = 200;
    for (auto _ : state) {
        view->lastDrawPoint = platform::graphics::Point(x, 700);
        view->moveTo({x + 400, 700}); // 50 dabs
        gpuWait();
        x = x > 1000 ? 200 : x + 5;
    }
    state.counters["dabs"] = view->lastDabCount();
    state.counters["frame_px_w"] = view->drawingLayer->drawableSize().width;
    state.counters["threads"] = rasteriserThreads();
    erase->removeFromSuperview();
}
BENCHMARK(MaskMoveOurs)->Name("mask_move/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same move on one CPU thread: 50 round soft dabs (8 points apart, as ours) blended into a
// 1024^2 mask, the masked photo redrawn where they landed (their box and the brush's reach), and
// the red-tinted picture at the size the screen shows (750 x 563 pixels, as ours).
void MaskMoveCpu(benchmark::State& state) {
    std::vector<std::uint8_t> mask(1024 * 1024, 255);
    const auto& photo = benchModel()->originalImage()->pixels();
    constexpr int kVW = 750, kVH = 563;
    std::vector<std::uint8_t> masked(photo.size()), view(std::size_t(kVW) * kVH * 4);
    const double r = 40.0 / kW * 1024;
    const int reach = 40 + 2 * kW / 1024 + 2;
    for (auto _ : state) {
        for (int k = 0; k < 50; ++k) {
            const double cx = (200 + k * 8.0) / kW * 1024, cy = 700.0 / kH * 1024;
            for (int y = std::max(0, int(cy - r)); y < std::min(1024, int(cy + r)); ++y)
                for (int x = std::max(0, int(cx - r)); x < std::min(1024, int(cx + r)); ++x) {
                    const double dd = std::hypot(x - cx, y - cy) / r;
                    if (dd >= 1) continue;
                    const double a = 1 - dd * dd;
                    mask[y * 1024 + x] = static_cast<std::uint8_t>(mask[y * 1024 + x] * (1 - a));
                }
        }
        for (int y = 700 - reach; y < 700 + reach; ++y)
            for (int x = 200 - reach; x < 600 + reach; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
                const double s = 1 - mask[(y * 1024 / kH) * 1024 + x * 1024 / kW] / 255.0;
                for (int ch = 0; ch < 4; ++ch)
                    masked[i + ch] = static_cast<std::uint8_t>(photo[i + ch] * s);
            }
        for (int vy = 0; vy < kVH; ++vy)
            for (int vx = 0; vx < kVW; ++vx) {
                const int x = vx * kW / kVW, y = vy * kH / kVH;
                const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
                const std::size_t o = (static_cast<std::size_t>(vy) * kVW + vx) * 4;
                const double t = (1 - mask[(y * 1024 / kH) * 1024 + x * 1024 / kW] / 255.0) * 0.5;
                view[o] = static_cast<std::uint8_t>(photo[i] * (1 - t));
                view[o + 1] = static_cast<std::uint8_t>(photo[i + 1] * (1 - t));
                view[o + 2] = static_cast<std::uint8_t>(photo[i + 2] * (1 - t) + 255 * t);
                view[o + 3] = photo[i + 3];
            }
        benchmark::DoNotOptimize(view.data());
        benchmark::DoNotOptimize(masked.data());
    }
    state.counters["threads"] = 1;
}
BENCHMARK(MaskMoveCpu)->Name("mask_move/peer-cpu")->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory once queued work has run and the allocator has handed its free pages back.
double settledResidentMegabytes() {
    platform::foundation::dispatch::settle();
    malloc_trim(0);
    return residentMegabytes();
}

void DexpOpenClose(benchmark::State& state) {
    if (!RenderingResources::shared().device) return state.SkipWithError("no GPU");
    const double startMb = settledResidentMegabytes();
    const auto startTextures = platform::gpu::liveTextureStatistics().liveTextures;
    double peakMb = startMb;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            auto model = std::make_shared<DoubleExpoModel>(
                benchImage(kW, kH, 1, false), benchImage(kW, kH, 0, true), benchImage(kOW, kOH, 2, false));
            auto canvas = platform::ui::make<DoubleExpoMetalCanvasView>(model);
            canvas->renderCanvas();
            RenderingResources::shared().makeImage(canvas->canvasTexture, true);
            // The cycle's own photo: the shared benchmark model would stay as if left behind.
            auto mask = maskCanvas(model->originalImage());
            peakMb = std::max(peakMb, residentMegabytes());
            EffectEditorKit::releaseMemoryOfClosedScreen();
        }
    }
    platform::foundation::dispatch::settle();
    const double untrimmedEndMb = residentMegabytes();
    state.counters["open_mb_over_start"] = peakMb - startMb;
    state.counters["end_mb_over_start"] = settledResidentMegabytes() - startMb;
    state.counters["end_untrimmed_mb_over_start"] = untrimmedEndMb - startMb;
    state.counters["textures_left"] =
        static_cast<double>(platform::gpu::liveTextureStatistics().liveTextures - startTextures);
}
BENCHMARK(DexpOpenClose)
    ->Name("dexp_open_close/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
