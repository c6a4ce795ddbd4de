// Selective-colour painting canvas at the editor's real size (2048 x 1536), on whatever GL
// the machine has (llvmpipe here):
//   StrokeSegment/ours       — one finger move of 50 stamps (brush 30, a 500-point move),
//                              its full-canvas blend pass and the present to the screen
//                              buffer (goal: median <= 16 ms).
//   StrokeSegment/peer-cpu   — the same recomposite on the CPU, one thread: 50 dabs into a
//                              coverage buffer, the full-frame mix toward the photo and the
//                              premultiplied BGRA frame the screen would show.
//   Capture                  — the committed image read back at full size (goal <= 50 ms).
//   Open                     — photo upload + grey start state + automatic mask import
//                              (goal <= 300 ms).
//   UndoRedo                 — one undo and one redo; the "ring_bytes" counter is the memory
//                              of the eleven state slots (goal <= 150 MB).

#include "selectivecolor/TNCanvasViewGL.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/GLES.h"
#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Point;
using platform::graphics::Rect;
using tintora::TNCanvasViewGL;

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
constexpr double kBrush = 30; // spacing 10: a 500-point move makes 50 stamps

ImagePtr makePhoto() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            const int n = static_cast<int>(rng() % 16);
            p[0] = static_cast<std::uint8_t>((x / 8 + n) % 256);
            p[1] = static_cast<std::uint8_t>((y / 6 + n) % 256);
            p[2] = static_cast<std::uint8_t>(((x ^ y) / 16 + n) % 256);
            p[3] = 255;
        }
    return Image::create(kWidth, kHeight, std::move(px));
}

ImagePtr makeMask() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x - kWidth / 2.0) / (kWidth * 0.3),
                         dy = (y - kHeight / 2.0) / (kHeight * 0.35);
            const std::uint8_t v = dx * dx + dy * dy < 1 ? 0 : 255; // subject dark
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return Image::create(kWidth, kHeight, std::move(px));
}

const ImagePtr& photo() {
    static ImagePtr image = makePhoto();
    return image;
}

std::shared_ptr<TNCanvasViewGL> openCanvas() {
    auto canvas = TNCanvasViewGL::create(Rect(0, 0, kWidth, kHeight));
    if (!canvas->isReady()) return nullptr;
    canvas->initializeTexturesWithImage(photo(), nullptr);
    return canvas;
}

void StrokeSegmentOurs(benchmark::State& state) {
    auto canvas = openCanvas();
    if (!canvas) {
        state.SkipWithError("no GL context");
        return;
    }
    canvas->kBrushScaleChanged(kBrush);
    canvas->setBrushOpacity(0.25);
    canvas->touchesBeganAtPoint({200, 700});
    double y = 700;
    for (auto _ : state) {
        canvas->renderLogFromPoint({200, y}, {700, y});
        y = y > 900 ? 700 : y + 3;
    }
    state.counters["stamps_per_move"] = 50;
}
BENCHMARK(StrokeSegmentOurs)
    ->Name("StrokeSegment/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same recomposite on the CPU: stamps into coverage, mix toward the photo, BGRA frame.
void StrokeSegmentCpu(benchmark::State& state) {
    const auto& image = photo();
    const std::size_t n = static_cast<std::size_t>(kWidth) * kHeight;
    std::vector<float> coverage(n, 0.0f);
    std::vector<std::uint8_t> current(image->byteCount());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = image->data() + i * 4;
        current[i * 4] = current[i * 4 + 1] = current[i * 4 + 2] =
            static_cast<std::uint8_t>((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8);
        current[i * 4 + 3] = 255;
    }
    std::vector<float> dab(static_cast<std::size_t>(kBrush * kBrush));
    for (int y = 0; y < kBrush; ++y)
        for (int x = 0; x < kBrush; ++x) {
            const double r = std::hypot(x + 0.5 - kBrush / 2, y + 0.5 - kBrush / 2) / (kBrush / 2);
            const double t = std::clamp((r - 0.3) / 0.7, 0.0, 1.0);
            dab[static_cast<std::size_t>(y * kBrush + x)] =
                static_cast<float>(0.25 * (1 - t * t * (3 - 2 * t)));
        }
    std::vector<std::uint8_t> frame(image->byteCount());
    double y0 = 700;
    for (auto _ : state) {
        for (int s = 0; s < 50; ++s) {
            const int cx = 200 + s * 10 - static_cast<int>(kBrush / 2),
                      cy = static_cast<int>(y0 - kBrush / 2);
            for (int y = 0; y < kBrush; ++y)
                for (int x = 0; x < kBrush; ++x) {
                    float& c = coverage[static_cast<std::size_t>(cy + y) * kWidth + cx + x];
                    const float a = dab[static_cast<std::size_t>(y * kBrush + x)];
                    c = a + c * (1 - a);
                }
        }
        const std::uint8_t* p = image->data();
        for (std::size_t i = 0; i < n; ++i) {
            const float c = coverage[i];
            for (int k = 0; k < 4; ++k) {
                const float cur = current[i * 4 + k], target = p[i * 4 + k];
                frame[i * 4 + k] = static_cast<std::uint8_t>(cur + (target - cur) * c + 0.5f);
            }
        }
        benchmark::DoNotOptimize(frame.data());
        y0 = y0 > 900 ? 700 : y0 + 3;
    }
}
BENCHMARK(StrokeSegmentCpu)
    ->Name("StrokeSegment/peer-cpu")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Where a move's time goes: the present alone (copy to the screen buffer + hand-over to
// the layer) and a full-canvas copy pass without a present.
void Present(benchmark::State& state) {
    auto canvas = openCanvas();
    if (!canvas) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        canvas->renderingTexture(canvas->currentTexture0.textureId(), canvas->_frameBuffer.get(), true);
}
BENCHMARK(Present)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void FullCopyPass(benchmark::State& state) {
    auto canvas = openCanvas();
    if (!canvas) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        canvas->renderingTexture(canvas->currentTexture0.textureId(),
                                 canvas->undoTextureBuffers[5].frameBufferId(), false);
        glFinish();
    }
}
BENCHMARK(FullCopyPass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void Capture(benchmark::State& state) {
    auto canvas = openCanvas();
    if (!canvas) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        auto image = canvas->captureImageFromCurrentCanvas();
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(Capture)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void Open(benchmark::State& state) {
    const auto mask = makeMask();
    for (auto _ : state) {
        state.PauseTiming();
        auto canvas = TNCanvasViewGL::create(Rect(0, 0, kWidth, kHeight));
        if (!canvas->isReady()) {
            state.SkipWithError("no GL context");
            return;
        }
        state.ResumeTiming();
        canvas->initializeTexturesWithImage(photo(), nullptr);
        canvas->segmentationMask(mask);
        auto check = canvas->captureImageFromCurrentCanvas(); // waits for the GPU to finish
        benchmark::DoNotOptimize(check.get());
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void UndoRedo(benchmark::State& state) {
    auto canvas = openCanvas();
    if (!canvas) {
        state.SkipWithError("no GL context");
        return;
    }
    canvas->kBrushScaleChanged(kBrush);
    for (int k = 0; k < 12; ++k) {
        canvas->touchesBeganAtPoint({100, 100.0 + k * 40});
        canvas->touchesMovedToPoint({600, 100.0 + k * 40});
        canvas->handleTouchesCancelled();
    }
    for (auto _ : state) {
        canvas->undoButtonPressed();
        canvas->redoButtonPressed();
    }
    std::size_t bytes = 0;
    for (const auto& slot : canvas->undoTextureBuffers)
        bytes += static_cast<std::size_t>(slot.width()) * static_cast<std::size_t>(slot.height()) * 4;
    state.counters["ring_bytes"] = static_cast<double>(bytes);
    state.counters["ring_slots"] = static_cast<double>(canvas->undoTextureBuffers.size());
}
BENCHMARK(UndoRedo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
