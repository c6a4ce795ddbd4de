// The photo editor's curves, vignette and lens-blur tools: a curve drag, a vignette pan and
// a lens-blur pinch, each to the frame shown (phone profile, 2048 photo, every tool active,
// lens blur at its maximum), and the curve grid's redraw against the same drawing without
// shadows; and the lens blur of the preview (750² at the radius scaled from the 2048 photo,
// the selective blend included, upload and read-back included) against OpenCV's
// GaussianBlur and the same blend on the CPU.

#include "photoeditor/PEGaussianSelectiveBlurFilter.h"
#include "photoeditor/PhotoEditViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/filters/StillImageSource.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/UserPreference.h"
#include "tests/support/FilterReference.h"
#include "vrnkit/VRKeyedContext.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace foundation = platform::foundation;
namespace gfx = platform::graphics;
using namespace tintora;

// Times the editor's tools in two ways: through a live editor, from a gesture to the next frame
// shown, and in isolation, as a curve grid redraw and a lens blur each set against a peer. The
// live benchmarks create a ToolsBenchSandbox first and a ToolsBenchEditor second, so that the
// editor is torn down while its storage still exists. Each then feeds a slightly different gesture
// value per iteration through toFrame. The isolated ones need neither type; the blur pair shares
// its photo, sigma and radii so that both sides do the same work.
struct ToolsBenchSandbox {
    fs::path root;
    ToolsBenchSandbox() {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/photoedit-tools-bench-XXXXXX";
        root = mkdtemp(tmpl);
        foundation::RunLoop::main().useVirtualClock();
        // A fixed figure makes the free space seen by the app independent of the machine's disk.
        // The cast comes before the shift because 1 << 34 does not fit in a 32-bit int.
        foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        foundation::Sandbox::setRoot(root);
        foundation::UserDefaults::resetStandard();
        // The keyed context, the project manager and the preferences are process-wide, so each
        // benchmark run clears what the previous one left in them.
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        UserPreference::resetDefaultPreference();
        platform::ui::DeviceProfile::setCurrent(platform::ui::DeviceProfile::phone());
    }
    ~ToolsBenchSandbox() {
        // Queued work is finished first, while the sandbox root is still set and its directory
        // still exists.
        foundation::dispatch::settle();
        foundation::Sandbox::setRoot({});
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        // With an error_code, a failed delete is ignored instead of throwing from a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Advances the run loop first and then drains dispatched work, so that work queued by timers that
// just fired is finished on return.
void toolsBenchSettle(double seconds) {
    foundation::RunLoop::main().advance(seconds);
    foundation::dispatch::settle();
}

// An open editor on a 2048 x 2048 photo. It uses the shared project manager and the sandbox root,
// so a ToolsBenchSandbox must exist before it and outlive it.
struct ToolsBenchEditor {
    platform::ui::WindowPtr window;
    std::shared_ptr<PhotoEditViewController> editor;
    ToolsBenchEditor() {
        // Static, so the large photo is generated once and shared by every editor opened in the
        // process.
        static auto photo = filterref::photoLike(2048, 2048);
        auto project = std::dynamic_pointer_cast<PhotoEditorProject>(
            ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
        // The cast result is used unchecked: the created project has to be a PhotoEditorProject,
        // and it needs its image before the editor is launched on it.
        project->setOriginalImage(photo);
        window = platform::ui::Window::create();
        editor = platform::ui::make<PhotoEditViewController>();
        // The launch data is set before the editor becomes the root controller and its view is
        // shown.
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
        toolsBenchSettle(1.0);
        // Every tool active, lens blur at its maximum.
        auto& curves = *editor->curveTuneManager;
        curves.curveSelectionChangedForType(2);
        auto& lens = *editor->lensBlurManager;
        // Goes through all three types, since the slider applies to the one selected. Type 2 is
        // left selected, and that is the one the pinch benchmark works on.
        for (long type = 0; type < 3; ++type) {
            lens.selectType(type);
            lens.sliderMoved(100);
        }
        editor->vignetteManager->sliderMoved(-60);
        toolsBenchSettle(0.5);
    }
    ~ToolsBenchEditor() {
        // The editor leaves its editing state and the save delegate is cleared before the window
        // lets go of the controller. The final wait lets remaining work run while the sandbox is
        // still there.
        editor->resetAllWhenExitEditing();
        ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        window->setRootViewController(nullptr);
        toolsBenchSettle(0.5);
    }
    // Runs `change` and waits for the next frame shown.
    template <class F> void toFrame(F&& change) {
        auto view = editor->vrZoomableView->getGPUImageView();
        // Read before the change, so a frame shown during the change itself also ends the wait.
        // There is no time limit: a change that leads to no new frame would wait forever, so
        // callers must pass a new value each time.
        const int shown = view->shownFrameCount();
        change();
        while (view->shownFrameCount() == shown)
            foundation::dispatch::settle();
    }
};

void BM_CurveDragToFrame(benchmark::State& state) {
    ToolsBenchSandbox sandbox;
    ToolsBenchEditor open;
    auto& curves = *open.editor->curveTuneManager;
    auto view = curves.curveView();
    double y = 0.3;
    for (auto _ : state) {
        // Climbs by 0.01 from 0.31 and returns to 0.3 once it has passed 0.6, so two successive
        // iterations never use the same value.
        y = y > 0.6 ? 0.3 : y + 0.01;
        open.toFrame([&] {
            // Moving the point changes only the view. Passing the curve's points to the manager,
            // as a drag would, is what leads to a new frame.
            view->setControlPoint({0.5, y}, 2, 1);
            curves.toneCurveDidChange(view->pointsOfCurve(1));
        });
    }
}

void BM_VignettePanToFrame(benchmark::State& state) {
    ToolsBenchSandbox sandbox;
    ToolsBenchEditor open;
    auto& vignette = *open.editor->vignetteManager;
    // The gesture begins once, outside the timing, and the loop sends only changes, like one long
    // pan.
    vignette.panHandler(platform::ui::GestureState::Began, {0, 0});
    double dx = 0;
    for (auto _ : state) {
        // Runs 2, 4, ... 62, then jumps to -60 and climbs again. The 30 registered iterations end
        // at 60, before the jump.
        dx = dx > 60 ? -60 : dx + 2;
        open.toFrame([&] { vignette.panHandler(platform::ui::GestureState::Changed, {dx, dx / 2}); });
    }
}

void BM_LensBlurPinchToFrame(benchmark::State& state) {
    ToolsBenchSandbox sandbox;
    ToolsBenchEditor open;
    auto& lens = *open.editor->lensBlurManager;
    lens.pinchHandler(platform::ui::GestureState::Began, 1);
    double scale = 1;
    for (auto _ : state) {
        // Shrinks by 0.02 per step and jumps to 1.2 after falling below 0.6. That takes a little
        // over 20 steps, so the 30 iterations include one jump.
        scale = scale < 0.6 ? 1.2 : scale - 0.02;
        open.toFrame([&] { lens.pinchHandler(platform::ui::GestureState::Changed, scale); });
    }
}

// The curve grid as the curves tool shows it on a phone (335 pt at scale 3).
std::shared_ptr<CurveView> toolsBenchCurveView() {
    auto view = CurveView::create(platform::ui::Rect(0, 0, 335, 335));
    view->setCurveColor(gfx::Color(1, 1, 1, 0.6), 0);
    view->setCurveIsVisible(true, 1);
    view->setCurveColor(gfx::Color(0.3, 0.7, 0.3, 0.6), 1);
    // Both redraw benchmarks start from this view, so they draw the same curves.
    view->setControlPoint({0.5, 0.3}, 2, 1);
    return view;
}

// A redraw while the second curve's middle point is dragged (each redraw moves it).
void BM_CurveViewRedraw(benchmark::State& state) {
    auto view = toolsBenchCurveView();
    int step = 0;
    for (auto _ : state) {
        // The height cycles through 0.31 ... 0.49 and then 0.30, so the curve differs from the one
        // drawn before.
        view->setControlPoint({0.5, 0.3 + 0.01 * (++step % 20)}, 2, 1);
        // A new 1005 x 1005 pixel context per pass, so its creation is part of the time here and
        // in the version without shadows.
        auto ctx = gfx::DrawingContext::createImageContext({335, 335}, false, 3);
        view->draw(*ctx, view->bounds());
        benchmark::DoNotOptimize(ctx->pixelData());
    }
}

// The same grid, diagonal and two curves stroked without shadows, the second curve moved
// as above.
void BM_CurveViewRedrawNoShadow(benchmark::State& state) {
    auto view = toolsBenchCurveView();
    // The first curve never moves, so its points are taken once. The second curve's are taken
    // again after every move, inside the timing.
    const auto line0 = view->curvePolyline(0);
    int step = 0;
    for (auto _ : state) {
        view->setControlPoint({0.5, 0.3 + 0.01 * (++step % 20)}, 2, 1);
        const auto line1 = view->curvePolyline(1);
        auto ctx = gfx::DrawingContext::createImageContext({335, 335}, false, 3);
        ctx->setStrokeColor(gfx::Color(1, 1, 1, 0.5));
        // Five lines each way at 4, 85.75, 167.5, 249.25 and 331: the 335 pt side less a 4 pt
        // margin at both ends leaves 327, or four cells of 81.75. The outer lines are 2 wide and
        // the inner ones 1.
        for (int k = 0; k <= 4; ++k) {
            ctx->setLineWidth(k == 0 || k == 4 ? 2 : 1);
            gfx::BezierPath v, h;
            v.moveTo({4 + k * 81.75, 4});
            v.lineTo({4 + k * 81.75, 331});
            ctx->strokePath(v);
            h.moveTo({4, 4 + k * 81.75});
            h.lineTo({331, 4 + k * 81.75});
            ctx->strokePath(h);
        }
        gfx::BezierPath diagonal;
        diagonal.moveTo({4, 331});
        diagonal.lineTo({331, 4});
        ctx->setLineWidth(1);
        ctx->strokePath(diagonal);
        for (const auto* line : {&line0, &line1}) {
            gfx::BezierPath path;
            // Needs a polyline with at least one point. The loop then adds that first point again,
            // which gives a segment of no length.
            path.moveTo(line->front());
            for (const auto& p : *line)
                path.lineTo(p);
            ctx->setLineWidth(2);
            ctx->strokePath(path);
        }
        benchmark::DoNotOptimize(ctx->pixelData());
    }
}

// The preview's lens blur: 750² shown for a 2048² photo, so the largest radius (70 photo
// pixels) is 70 x 750 / 2048 there; the sharp circle and the band as the default handle
// with the largest transition leaves them.
constexpr int kLensPreviewSide = 750;
// 70 x 750 / 2048 is about 25.63 preview pixels, given to the filter as its radius and to OpenCV
// as its sigma.
constexpr double kLensPreviewSigma = 70.0 * kLensPreviewSide / 2048;
// Fractions of the image side: at 750 pixels, full blur starts 225 pixels from the centre and the
// sharp circle ends at 112.5.
constexpr double kLensCircleRadius = 0.3, kLensSharpRadius = 0.15;

const gfx::ImagePtr& lensPreviewPhoto() {
    // Made on first use and kept until exit, so the returned reference stays valid and both
    // benchmarks blur the same pixels.
    static const gfx::ImagePtr photo = filterref::photoLike(kLensPreviewSide, kLensPreviewSide);
    return photo;
}

void BM_LensBlurPreviewOurs(benchmark::State& state) {
    auto group = PEGaussianSelectiveBlurFilter::create();
    group->setBlurRadiusInPixels(kLensPreviewSigma);
    group->setExcludeCirclePoint({0.5, 0.5});
    group->setExcludeCircleRadius(kLensCircleRadius);
    group->setExcludeBlurSize(kLensSharpRadius);
    group->setImageSize({double(kLensPreviewSide), double(kLensPreviewSide)});
    for (auto _ : state) {
        // A new source per pass makes the upload part of the time, while the filter group is built
        // once and reused.
        auto source = platform::gl::StillImageSource::create(lensPreviewPhoto());
        source->addTarget(group);
        // Capture is requested before the image is processed, because the read-back below takes
        // the frame that this pass renders.
        group->useNextFrameForImageCapture();
        source->processImage();
        benchmark::DoNotOptimize(group->imageFromCurrentFramebuffer());
    }
}

void BM_LensBlurPreviewOpenCV(benchmark::State& state) {
    const auto& photo = lensPreviewPhoto();
    const int n = kLensPreviewSide;
    // Covers three sigmas on each side of the centre: 3 x 25.63 is 76.9, rounded up to 77, so k is
    // 155. The form 2m + 1 keeps it odd, as GaussianBlur requires.
    const int k = 2 * int(std::ceil(3 * kLensPreviewSigma)) + 1;
    // The blend's weight per pixel: 0 inside the sharp circle, 0.2 ... 1 across the band.
    cv::Mat weight(n, n, CV_32F);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from the pixel's centre to the image's centre at 375, 375, hence the added
            // 0.5.
            const double d = std::hypot(x + 0.5 - n / 2.0, y + 0.5 - n / 2.0);
            const double r = kLensCircleRadius * n, b = kLensSharpRadius * n;
            // The weight steps from 0 to 0.2 at the sharp edge and then rises evenly. Halfway
            // through the band, at 168.75 pixels, it is 0.2 + 0.8 x 0.5 = 0.6.
            weight.at<float>(y, x) = d >= r ? 1.0f : d <= b ? 0.0f : float(0.2 + 0.8 * (d - b) / (r - b));
        }
    for (auto _ : state) {
        // Wraps the photo's memory without copying it. The const_cast is there for the
        // constructor's signature, and the pixels are only read. No row step is given, so rows
        // must be packed at 3000 bytes each.
        cv::Mat in(n, n, CV_8UC4, const_cast<std::uint8_t*>(photo->data()));
        cv::Mat blurred, out(n, n, CV_8UC4);
        cv::GaussianBlur(in, blurred, cv::Size(k, k), kLensPreviewSigma, kLensPreviewSigma,
                         cv::BORDER_REPLICATE);
        // Rows are shared out among threads without locks, since each output row is written by one
        // thread and the inputs are only read.
        cv::parallel_for_(cv::Range(0, n), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const auto* s = in.ptr<std::uint8_t>(y);
                const auto* bl = blurred.ptr<std::uint8_t>(y);
                const auto* w = weight.ptr<float>(y);
                auto* d = out.ptr<std::uint8_t>(y);
                // Blends all four channels. Adding 0.5 before the truncating cast rounds to the
                // nearest value: 100 blurred to 50 at weight 0.25 gives 87.5 + 0.5 = 88. The blend
                // lies between its two inputs, so it cannot leave 0 to 255.
                for (int x = 0; x < n; ++x)
                    for (int c = 0; c < 4; ++c)
                        d[x * 4 + c] = static_cast<std::uint8_t>(
                            s[x * 4 + c] + w[x] * (bl[x * 4 + c] - s[x * 4 + c]) + 0.5f);
            }
        });
        benchmark::DoNotOptimize(out.data);
    }
}

} // namespace

// Wall time for both sides, since work on the GPU or on OpenCV's worker threads does not show in
// this thread's CPU time.
BENCHMARK(BM_LensBlurPreviewOurs)
    ->Name("lens_blur_preview_750/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LensBlurPreviewOpenCV)
    ->Name("lens_blur_preview_750/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A fixed count saves the library its trial runs with growing counts, each of which would open the
// editor and the sandbox again.
BENCHMARK(BM_CurveDragToFrame)
    ->Name("curve_drag_to_frame_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_VignettePanToFrame)
    ->Name("vignette_pan_to_frame_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_LensBlurPinchToFrame)
    ->Name("lens_blur_pinch_to_frame_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
// The redraws need no editor and little setup, so the library is left to choose the iteration
// count.
BENCHMARK(BM_CurveViewRedraw)->Name("curve_view_redraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveViewRedrawNoShadow)
    ->Name("curve_view_redraw/peer-no-shadows")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
