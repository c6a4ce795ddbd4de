// The crop step: the cropped output image of a 12 MP and a 2048² photo (straightened 10°,
// ratio 4:5, one quarter turn) against OpenCV's bilinear affine warp of the same mapping
// to the same size; a dial drag step and a frame of the settle animation drawn at the phone
// profile over a 2048² photo; and, in a fresh process, the peak memory growth of the 12 MP
// crop.

#include "photoeditor/DZImageResizer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Rect;
namespace ui = platform::ui;

// The content is fixed, so each run crops the same pixels: x XOR y gives fine detail and two
// channels are ramps. A ramp fits its byte, since y stops at h - 1: for h = 3000 the last row gets
// 2999 * 255 / 3000 = 254.
ImagePtr cropBenchPhoto(int w, int h) {
    auto px = Image::allocatePixels(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = px.get() + (std::size_t(y) * w + x) * 4;
            p[0] = std::uint8_t((x ^ y) & 0xFF);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t(x * 255 / w);
            p[3] = 255;
        }
    return Image::adopt(w, h, std::move(px));
}

// A crop tool on a phone-sized window with the photo straightened 10°, cut to 4:5 and
// turned once.
struct CropBenchTool {
    ui::WindowPtr window;
    std::shared_ptr<tintora::DZImageResizer> resizer;

    // With edit false the constructor returns once the tool has appeared, leaving the crop
    // untouched for the drag and settle benchmarks.
    explicit CropBenchTool(const ImagePtr& photo, bool edit = true) {
        auto& loop = platform::foundation::RunLoop::main();
        // The main run loop outlives each tool, so a later tool finds it already virtual and
        // leaves its clock alone.
        if (!loop.isVirtual()) loop.useVirtualClock();
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
        window = ui::Window::create();
        window->makeKeyAndVisible();
        auto container = ui::View::create(Rect{0, 44, 375, 623});
        window->addSubview(container);
        resizer = tintora::DZImageResizer::create(container->bounds());
        container->addSubview(resizer);
        resizer->createCropingToolInto(container, photo);
        resizer->parentViewDidAppear(false);
        loop.advance(0.5);
        if (!edit) return;
        // The angle is passed in radians. Each edit is followed by an advance of the virtual
        // clock, so its timed work runs before the next edit starts.
        resizer->rotationScaleAngleValue(10 * std::numbers::pi / 180);
        resizer->rotationEnded();
        loop.advance(1);
        resizer->selectedRatioSize({0.8, 1});
        loop.advance(1);
        resizer->imageRotateClockWiseAction();
        loop.advance(1.2);
        resizer->viewPhotoTweak->endIgnoringTouches();
    }
};

// The first call builds both photos, whichever index is asked for. In the memory probe their
// pixels are therefore already written before the first peak reading.
const ImagePtr& cropBenchPhotoOf(int which) {
    static const ImagePtr big = cropBenchPhoto(4000, 3000);
    static const ImagePtr square = cropBenchPhoto(2048, 2048);
    return which == 0 ? big : square;
}

void BM_CropImageOurs(benchmark::State& state) {
    CropBenchTool tool(cropBenchPhotoOf(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(tool.resizer->getCropImage());
    // One more crop outside the timed loop, only to report the output size; a null result is
    // reported as 0 x 0.
    auto out = tool.resizer->getCropImage();
    state.counters["out_w"] = out ? out->pixelWidth() : 0;
    state.counters["out_h"] = out ? out->pixelHeight() : 0;
}

void BM_CropImageOpenCV(benchmark::State& state) {
    CropBenchTool tool(cropBenchPhotoOf(int(state.range(0))));
    const auto in = tool.resizer->cropTransformInput();
    const auto size = tintora::VRImageResizer::outputSizeFor(in);
    const int turns = in.quarterTurns % 2;
    // An odd number of quarter turns swaps width and height. A negative odd count works too: -1 %
    // 2 is -1, which still counts as true.
    const int W = turns ? int(size.height) : int(size.width), H = turns ? int(size.width) : int(size.height);
    // OpenCV maps whole-number output positions; ours are pixel centres at i + 0.5.
    const auto m = tintora::VRImageResizer::outputToSourceMapping(in);
    // Putting i + 0.5 and j + 0.5 into a * x + c * y + tx leaves a and c unchanged and adds 0.5 *
    // (a + c) to the translation; the second row does the same with b and d.
    cv::Mat map =
        (cv::Mat_<double>(2, 3) << m.a, m.c, m.tx + 0.5 * (m.a + m.c), m.b, m.d, m.ty + 0.5 * (m.b + m.d));
    const Image& src = *in.source;
    // This header wraps the photo's pixels without copying them, and with no step given it takes
    // the rows as tightly packed. The cast is needed because the constructor takes a mutable
    // pointer; warpAffine only reads its source.
    cv::Mat source(src.pixelHeight(), src.pixelWidth(), CV_8UC4, const_cast<std::uint8_t*>(src.data()));
    cv::Mat out;
    for (auto _ : state) {
        // The matrix already runs from output to source, so the inverse flag stops OpenCV from
        // inverting it. The first pass allocates out and later passes reuse it.
        cv::warpAffine(source, out, map, cv::Size(W, H), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["threads"] = cv::getNumThreads();
}

BENCHMARK(BM_CropImageOurs)
    ->Name("crop_image_12mp/ours")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CropImageOpenCV)
    ->Name("crop_image_12mp/peer-opencv")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CropImageOurs)
    ->Name("crop_image_2048/ours")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CropImageOpenCV)
    ->Name("crop_image_2048/peer-opencv")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One step of a dial drag, drawn: the straighten, masks, surround hole and grid.
void BM_DialDragStep(benchmark::State& state) {
    CropBenchTool tool(cropBenchPhotoOf(1), false);
    auto& loop = platform::foundation::RunLoop::main();
    auto& dial = *tool.resizer->viewRotaionAngle;
    dial.panBegan({0, 0});
    // Draws what the setup left dirty, so the first timed step does not pay for it.
    tool.window->renderDirty();
    double x = 0;
    for (auto _ : state) {
        // The drag climbs by 3 from 0 to 141, then jumps to -140 and climbs again, so the dial
        // keeps moving however many iterations run.
        x = x > 140 ? -140 : x + 3;
        dial.panChanged({x, 0});
        loop.advance(1.0 / 60);
        benchmark::DoNotOptimize(tool.window->renderDirty());
    }
    dial.panEnded({x, 0});
}
BENCHMARK(BM_DialDragStep)
    ->Name("crop_dial_drag_step_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame in the middle of the settle after a crop edge is let go, drawn.
void BM_SettleFrame(benchmark::State& state) {
    CropBenchTool tool(cropBenchPhotoOf(1), false);
    auto& loop = platform::foundation::RunLoop::main();
    auto tweak = tool.resizer->viewPhotoTweak;
    auto& crop = *tweak->cropView;
    tool.window->renderDirty();
    for (auto _ : state) {
        // Starting the settle and moving 0.2 s into it are not timed; the timed part is one 1/60 s
        // advance and its drawing.
        state.PauseTiming();
        crop.barType = 7;
        crop.applyDrag(-40, 0);
        tweak->cropEnded(crop, true);
        loop.advance(0.2);
        state.ResumeTiming();
        loop.advance(1.0 / 60);
        benchmark::DoNotOptimize(tool.window->renderDirty());
        state.PauseTiming();
        // Lets the settle run on for a second and draws the result untimed, so leftover dirty
        // views do not count in the next pass.
        loop.advance(1);
        tweak->endIgnoringTouches();
        tool.window->renderDirty();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettleFrame)
    ->Name("crop_settle_frame_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// On Linux ru_maxrss is in KiB and is a high-water mark: it never falls when memory is freed.
long cropBenchPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a fresh process: the peak growth of one 12 MP crop over the built tool.
int cropMemoryProbe() {
    CropBenchTool tool(cropBenchPhotoOf(0));
    tool.window->renderDirty();
    // The peak so far includes building and drawing the tool, so the difference shows only what
    // the crop adds beyond it. Earlier benchmarks in the same process could raise the mark and
    // hide that growth.
    const long before = cropBenchPeakKiB();
    auto out = tool.resizer->getCropImage();
    benchmark::DoNotOptimize(out);
    std::printf("%.1f\n", (cropBenchPeakKiB() - before) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--memory-probe") return cropMemoryProbe();
    // The path names this process by its pid because popen runs the command through a shell, where
    // /proc/self would no longer mean this program.
    const std::string cmd = "'/proc/" + std::to_string(::getpid()) + "/exe' --memory-probe";
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        char line[64] = {0};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        ::pclose(pipe);
        // 48,000,000 bytes, about 45.8 MiB; the 4000.0 keeps the division in floating point.
        const double photoMiB = 4000.0 * 3000 * 4 / (1024 * 1024);
        if (read)
            std::printf("memory: the 12 MP crop grows the peak by %.1f MiB (photo %.1f MiB)\n",
                        std::atof(line), photoMiB);
    }
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
