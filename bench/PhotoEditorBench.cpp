// The photo editor screen: a tune slider move to the frame shown (against the chain's bare
// preview of the same parameter), the fifteen previews of a category, the final 2048
// render with a text and two stickers (against a direct Cairo composite), Save from the
// tap to the post-save sheet, and the editor's memory.

#include "content/ArtworksController.h"
#include "content/VRNArtworkInfo.h"
#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/filters/FilterContext.h"
#include "platform/gl/filters/FilterImageView.h"
#include "platform/gpu/GlName.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "projects/services/CanvasViewToSave.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/UserPreference.h"
#include "tests/support/FilterReference.h"
#include "text/StyleController.h"
#include "vrnkit/VRKeyedContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace foundation = platform::foundation;
using namespace tintora;
using platform::graphics::ImagePtr;
using Clock = std::chrono::steady_clock;

// The world one benchmark case runs in: an empty temporary root, a clock moved by hand, and the
// app's singletons put back to their start. Each case declares it before its OpenEditor or
// RenderScene, and locals are destroyed in reverse order, so the editor is closed while the root
// and the managers still stand.
struct PhotoEditBenchSandbox {
    fs::path root;
    PhotoEditBenchSandbox() {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/photoeditor-bench-XXXXXX";
        root = mkdtemp(tmpl);
        foundation::RunLoop::main().useVirtualClock();
        // 1 << 34 is 17,179,869,184 bytes (16 GiB). The cast comes before the shift because the
        // value does not fit a 32-bit int.
        foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        foundation::Sandbox::setRoot(root);
        foundation::UserDefaults::resetStandard();
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        UserPreference::resetDefaultPreference();
        platform::ui::DeviceProfile::setCurrent(platform::ui::DeviceProfile::phone());
    }
    ~PhotoEditBenchSandbox() {
        // Work still queued by the case ends here, before its root is taken away and the
        // singletons it may use are reset.
        foundation::dispatch::settle();
        foundation::Sandbox::setRoot({});
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the process.
        fs::remove_all(root, ec);
    }
};

// An editor open on a photo for as long as the object lives. The constructor goes from project to
// photo to launch to window; the destructor takes the screen down again, so a case can open and
// close editors by scope alone, as BM_EditorMemory does twenty times.
struct OpenEditor {
    platform::ui::WindowPtr window;
    std::shared_ptr<PhotoEditViewController> editor;
    std::shared_ptr<PhotoEditorProject> project;
    explicit OpenEditor(const ImagePtr& photo) {
        project = std::dynamic_pointer_cast<PhotoEditorProject>(
            ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
        project->setOriginalImage(photo);
        window = platform::ui::Window::create();
        editor = platform::ui::make<PhotoEditViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
        // One second of loop time lets the work queued by opening run here, so that it does not
        // fall into the caller's timed part.
        settle(1.0);
    }
    ~OpenEditor() {
        // The editor is reset while it is still the window's root, and only then taken out. The
        // three shared pointers are released after this body, so the editor is still alive during
        // the last settle.
        editor->resetAllWhenExitEditing();
        ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        window->setRootViewController(nullptr);
        settle(0.5);
    }
    static void settle(double seconds) {
        // The loop is advanced first and the dispatch queues are settled after it, so work that a
        // due timer puts on a queue is also finished on return.
        foundation::RunLoop::main().advance(seconds);
        foundation::dispatch::settle();
    }
};

const ImagePtr& photoEditBenchPhoto() {
    // Made at the first call and then shared by every case. At four bytes a pixel it holds 2048 x
    // 2048 x 4 = 16,777,216 bytes, which is why the memory case asks for it before taking its
    // baseline.
    static auto photo = filterref::photoLike(2048, 2048);
    return photo;
}

// A sticker of one flat, opaque colour: shade 40 gives the bytes 40, 215, 200, 255 and shade 160
// gives 160, 95, 200, 255.
ImagePtr photoEditBenchSticker(int w, int h, std::uint8_t shade) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = shade;
        px[i + 1] = std::uint8_t(255 - shade);
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Both tune cases move through the same positions (Brightness: position / 200) and show a
// few frames before they are timed, so the first frames' one-time costs (the pass's program
// built by the driver, the preview's render targets made) fall on neither.
struct TuneBenchMoves {
    double position = 10;
    // From 10 the positions run 13, 16 and so on up to 91 (88 is not above 90, so it still gets
    // its 3), then back to 10: a cycle of 28. No two moves in a row share a position, so each one
    // asks for a changed picture.
    double next() { return position = position > 90 ? 10 : position + 3; }
    static constexpr int kWarmUp = 5;
};

template <class Move>
void tuneToFrame(const std::shared_ptr<platform::gl::FilterImageView>& view, Move&& move) {
    // The count is read before the move, so a frame shown during the move itself also ends the
    // wait. The move has to lead to a frame, since the loop below has no other way out.
    const int shown = view->shownFrameCount();
    move();
    while (view->shownFrameCount() == shown)
        foundation::dispatch::settle();
}

// A look of the packaged content, or none (the identity table the editor opens with).
ImagePtr photoEditBenchLook(bool withLook) {
    // The null image makes the callers' "if (auto look = ...)" skip setting a look.
    if (!withLook) return nullptr;
    return platform::graphics::ImageCodec::decodeFile(
               foundation::Bundle::main().pathForResource("lookup03", "png", "content/filters/1"))
        .image;
}

// Untimed warm-up moves, then the timed ones, with the passes each frame drew.
template <class View, class Move>
void timeTuneFrames(benchmark::State& state, const View& view, const Move& move) {
    for (int i = 0; i < TuneBenchMoves::kWarmUp; ++i)
        tuneToFrame(view, move);
    // Read after the warm-up, so its passes stay out of the average: 180 passes over 60 timed
    // moves would report 3.
    const auto passes = platform::gl::FilterContext::passesDrawn();
    for (auto _ : state)
        tuneToFrame(view, move);
    state.counters["passes_per_frame"] =
        double(platform::gl::FilterContext::passesDrawn() - passes) / double(state.iterations());
}

// The full path of a slider move: the value is set on the tune view's slider and its action is
// called, and the time ends when the editor's image view has shown a new frame.
void tuneSliderToFrame(benchmark::State& state, bool withLook) {
    PhotoEditBenchSandbox sandbox;
    OpenEditor open(photoEditBenchPhoto());
    if (auto look = photoEditBenchLook(withLook)) open.editor->peAllEditManager->changeLookupImage(look);
    auto tune = open.editor->tuneView;
    tune->tabToolPressed(TuneKindBrightness);
    auto view = open.editor->vrZoomableView->getGPUImageView();
    TuneBenchMoves moves;
    auto move = [&] {
        // The value has to be set before the action is called, so that the action finds the new
        // position.
        tune->sliderTune->setValue(moves.next());
        tune->sliderTuneAction();
    };
    timeTuneFrames(state, view, move);
}

// The same moves without the tune view: each value is written into the editor's own parameters and
// handed to the chain, so the difference from tuneSliderToFrame is what the screen adds.
void tuneBarePreview(benchmark::State& state, bool withLook) {
    PhotoEditBenchSandbox sandbox;
    OpenEditor open(photoEditBenchPhoto());
    auto& chain = *open.editor->peAllEditManager;
    if (auto look = photoEditBenchLook(withLook)) {
        // The look is stored in the editor's parameters, the same object every move passes to
        // apply(), so it stays in force for all the timed frames.
        open.editor->editParams.look = look;
        chain.setParams(open.editor->editParams);
    }
    auto view = open.editor->vrZoomableView->getGPUImageView();
    TuneBenchMoves moves;
    auto& params = open.editor->editParams;
    auto move = [&] {
        // The slider's position becomes the parameter by hand here: 13 gives 0.065 and 91 gives
        // 0.455.
        params.setTuneValue(tintora::TuneKindBrightness, float(moves.next() / 200));
        chain.apply(params);
    };
    timeTuneFrames(state, view, move);
}

void BM_TuneSliderToFrame(benchmark::State& state) {
    tuneSliderToFrame(state, false);
}
void BM_TuneBarePreview(benchmark::State& state) {
    tuneBarePreview(state, false);
}
void BM_TuneSliderToFrameWithLook(benchmark::State& state) {
    tuneSliderToFrame(state, true);
}
void BM_TuneBarePreviewWithLook(benchmark::State& state) {
    tuneBarePreview(state, true);
}

void BM_FifteenPreviews(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    OpenEditor open(photoEditBenchPhoto());
    // The fifteen tables are decoded before the timing starts, so the loop measures the previews
    // and not the PNG reads. lookup01 lands at index 0, hence the f - 1 below.
    std::vector<ImagePtr> looks;
    for (int f = 1; f < 16; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "lookup%02d", f);
        auto decoded = platform::graphics::ImageCodec::decodeFile(
            foundation::Bundle::main().pathForResource(name, "png", "content/filters/0"));
        looks.push_back(decoded.image);
    }
    auto panel = open.editor->viewPhotoFilter;
    for (auto _ : state) {
        // The tasks hold this counter by reference, so the iteration must not end before all
        // fifteen have counted themselves; f is captured by value because it changes while they
        // run. A task counts only after its preview is made.
        std::atomic<int> done{0};
        for (int f = 1; f < 16; ++f)
            foundation::dispatch::global(foundation::dispatch::Priority::High).async([&, f] {
                benchmark::DoNotOptimize(panel->getThumbnailForFilterIndex(f, 0, looks[std::size_t(f - 1)]));
                ++done;
            });
        // The main thread only yields here and runs neither its loop nor its queue, so the
        // previews have to be finished by the pool alone.
        while (done.load() < 15)
            std::this_thread::yield();
    }
}

// The editor with two stickers and a text on its canvas, shared by the three final-render cases.
// The stickers are kept as members so that the Cairo case can paint the very same images.
struct RenderScene {
    std::unique_ptr<OpenEditor> open;
    ImagePtr stickerA = photoEditBenchSticker(300, 150, 40), stickerB = photoEditBenchSticker(200, 200, 160);
    RenderScene() {
        open = std::make_unique<OpenEditor>(photoEditBenchPhoto());
        auto& editor = *open->editor;
        for (const auto& image : {stickerA, stickerB}) {
            auto info = std::make_shared<VRNArtworkInfo>();
            info->imgArtwork = image;
            editor.selectedArtworkInfo(info);
            // Each sticker is given a second of loop time to settle before the next one is added.
            OpenEditor::settle(1.0);
        }
        editor.btnNewTextPressedOnStylePanel();
        OpenEditor::settle(0.5);
        // The canvas gets the full 2048 photo, the same image the Cairo case paints as its
        // background.
        editor.vrZoomableView->updateCanvasWithImage(photoEditBenchPhoto());
    }
};

// Every final-render case draws a few times before it is timed. The process's first 2048²
// buffers fault their pages in (the first is mapped fresh; once it is freed the allocator
// serves the next from its heap, grown afresh) and the text's first glyphs at print size are
// rasterised: costs of the process, not of the render, that would otherwise fall on
// whichever case happens to run first.
template <class Render> void finalRenderWarmUp(Render&& render) {
    for (int i = 0; i < 3; ++i)
        render();
}

void BM_FinalRender(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    RenderScene scene;
    auto& zoomable = *scene.open->editor->vrZoomableView;
    finalRenderWarmUp([&] { benchmark::DoNotOptimize(zoomable.getCanvasViewForPrinting({2048, 2048})); });
    for (auto _ : state)
        benchmark::DoNotOptimize(zoomable.getCanvasViewForPrinting({2048, 2048}));
}

// The same canvas composed through the view renderer (every view's backing bitmap, then a
// copy out), as the final render was made before it drew the photo straight.
void BM_FinalRenderThroughViewRenderer(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    RenderScene scene;
    auto& zoomable = *scene.open->editor->vrZoomableView;
    auto render = [&] {
        // The output size is worked out from the canvas's size on screen and the print box, and
        // the view is built anew for each render, so its construction is part of the time.
        const auto canvas = zoomable.viewImgContainer->frame().size;
        const auto out = CanvasViewToSave::outputSizeForBox({2048, 2048}, canvas);
        auto view = CanvasViewToSave::initWithFrame(platform::ui::Rect(0, 0, out.width, out.height));
        view->setOriginalImage(zoomable.imgViewZoomable->image());
        view->insertStickersAndTextFrom(*zoomable.viewImgContainer);
        // The layout is brought up to date before the snapshot. At scale 1.0 a point is one pixel,
        // so the view's size is also the bitmap's.
        view->layoutIfNeeded();
        benchmark::DoNotOptimize(platform::ui::ViewRenderer::snapshot(*view, 1.0));
    };
    finalRenderWarmUp(render);
    for (auto _ : state)
        render();
}

// Copies an image into a new Cairo surface, which the caller owns and has to destroy. The bytes go
// over unconverted: the composite is timed, not looked at.
cairo_surface_t* photoEditSurfaceOf(const ImagePtr& image) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image->pixelWidth());
    auto* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image->pixelWidth(), image->pixelHeight());
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // so that it does not go on using an older state of the surface.
    cairo_surface_flush(surface);
    auto* dst = cairo_image_surface_get_data(surface);
    for (int y = 0; y < image->pixelHeight(); ++y)
        std::memcpy(dst + std::size_t(y) * stride, image->pixelAt(0, y),
                    std::size_t(image->pixelWidth()) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The yardstick for the final render: photo, two stickers and one line of text painted with plain
// Cairo calls. The placements are fixed numbers and are not read from the scene. A new output
// surface is made in each render, so its allocation is timed too.
void BM_FinalRenderCairo(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    RenderScene scene;
    auto* photo = photoEditSurfaceOf(photoEditBenchPhoto());
    auto* a = photoEditSurfaceOf(scene.stickerA);
    auto* b = photoEditSurfaceOf(scene.stickerB);
    auto render = [&] {
        auto* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2048, 2048);
        auto* cr = cairo_create(out);
        cairo_set_source_surface(cr, photo, 0, 0);
        cairo_paint(cr);
        cairo_save(cr);
        // The origin moves to the picture's centre, and the offset of -150, -75 is half of the 300
        // x 150 sticker, so it turns and grows about its own middle; at 2.5 it covers 750 x 375
        // pixels.
        cairo_translate(cr, 1024, 1024);
        cairo_rotate(cr, 0.5);
        cairo_scale(cr, 2.5, 2.5);
        // Cairo fixes a source to the transform in force when it is set, so this has to follow the
        // translate, rotate and scale.
        cairo_set_source_surface(cr, a, -150, -75);
        cairo_paint(cr);
        // Without the restore the second sticker's transform would be applied on top of this one's
        // rotation and scale.
        cairo_restore(cr);
        cairo_save(cr);
        // Without a rotation, 200 x 200 at 2.5 is 500 x 500 around (600, 1400): x from 350 to 850
        // and y from 1150 to 1650.
        cairo_translate(cr, 600, 1400);
        cairo_scale(cr, 2.5, 2.5);
        cairo_set_source_surface(cr, b, -100, -100);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 120);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 200, 1000);
        cairo_show_text(cr, "DOUBLE TAP TO CHANGE TEXT");
        cairo_surface_flush(out);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
        cairo_destroy(cr);
        cairo_surface_destroy(out);
    };
    finalRenderWarmUp(render);
    for (auto _ : state)
        render();
    cairo_surface_destroy(photo);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
}

// Every save gets a newly opened editor, so none starts from the state the last one left. Opening
// and closing are done with the timer paused.
void BM_SaveTapToSheet(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    for (auto _ : state) {
        state.PauseTiming();
        auto open = std::make_unique<OpenEditor>(photoEditBenchPhoto());
        state.ResumeTiming();
        open->editor->btnSavePressed();
        // Steps of 0.05 s of loop time, up to 200 of them (10 s), so a sheet that never appears
        // ends the wait. The small step keeps the loop from running far past the moment the sheet
        // is presented.
        for (int i = 0; i < 200 && !open->editor->presentedViewController(); ++i)
            OpenEditor::settle(0.05);
        state.PauseTiming();
        if (!open->editor->presentedViewController()) state.SkipWithError("no post-save sheet");
        open.reset();
        // The timer has to be running again when the iteration ends, so this pause is closed even
        // though nothing more is measured.
        state.ResumeTiming();
    }
}

// The first two numbers in statm are the total and the resident size, both in pages: 25,600
// resident pages of 4,096 bytes are 100 MB. If the file cannot be read, both stay 0 and so does
// the answer.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The process's memory with the allocator's free pages handed back first (malloc_trim), so a
// reading is what is held, not what earlier cases left resident in the arenas; and the bytes
// the allocator has handed out (mallinfo2), which free pages never blur.
struct PhotoEditMemory {
    double resident = 0, heap = 0;
    static PhotoEditMemory now() {
        // Queued work may still hold or release memory, so it is finished before the trim and both
        // readings.
        foundation::dispatch::settle();
        malloc_trim(0);
        const auto info = mallinfo2();
        // Large blocks that the allocator maps on their own are counted in hblkhd and not in
        // uordblks, so the sum is needed to see big image buffers.
        return {residentMegabytes(), double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0)};
    }
};

void BM_EditorMemory(benchmark::State& state) {
    PhotoEditBenchSandbox sandbox;
    (void)photoEditBenchPhoto();
    for (auto _ : state) {
        // The baseline is taken with the photo already made, so its buffer cancels out of every
        // difference below.
        const auto home = PhotoEditMemory::now();
        PhotoEditMemory open;
        {
            OpenEditor editor(photoEditBenchPhoto());
            open = PhotoEditMemory::now();
        }
        // Read before PhotoEditMemory::now(), which trims the heap and would hide the free pages
        // this figure is meant to include.
        const double untrimmedAfterFirst = residentMegabytes();
        // The twenty cycles are compared with the state after one editor has come and gone, so
        // that what is set up once at the first opening does not count as growth.
        const auto afterFirst = PhotoEditMemory::now();
        const auto glBefore = platform::gpu::GlName::liveCount();
        const int texturesBefore = platform::gl::FilterContext::shared().liveTextureCount();
        for (int i = 0; i < 20; ++i) {
            OpenEditor editor(photoEditBenchPhoto());
        }
        const double untrimmedAfterTwenty = residentMegabytes();
        const auto afterTwenty = PhotoEditMemory::now();
        // Both counts become double before the subtraction, so a fall shows as a negative number
        // even if the counter is unsigned.
        state.counters["twenty_cycles_gl_objects"] =
            double(platform::gpu::GlName::liveCount()) - double(glBefore);
        state.counters["twenty_cycles_textures"] =
            platform::gl::FilterContext::shared().liveTextureCount() - texturesBefore;
        state.counters["editor_MB_above_home"] = open.resident - home.resident;
        state.counters["closed_MB_above_home"] = afterFirst.resident - home.resident;
        state.counters["closed_heap_MB_above_home"] = afterFirst.heap - home.heap;
        state.counters["editor_heap_MB_above_home"] = open.heap - home.heap;
        // The twenty_cycles figures are totals over all the cycles: 40 MB would be 2 MB for each
        // editor opened and closed.
        state.counters["twenty_cycles_MB"] = afterTwenty.resident - afterFirst.resident;
        state.counters["twenty_cycles_heap_MB"] = afterTwenty.heap - afterFirst.heap;
        state.counters["twenty_cycles_untrimmed_MB"] = untrimmedAfterTwenty - untrimmedAfterFirst;
    }
}

} // namespace

// The names pair up by the part before the slash, "ours" against a "peer". Each repetition calls
// the function again, so it has its own sandbox, editor and warm-up; with 5 + 60 moves it passes
// through the 28 positions a little over twice.
BENCHMARK(BM_TuneSliderToFrame)
    ->Name("tune_slider_to_frame_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TuneBarePreview)
    ->Name("tune_slider_to_frame_2048/peer-bare-chain-preview")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TuneSliderToFrameWithLook)
    ->Name("tune_slider_to_frame_2048_look/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TuneBarePreviewWithLook)
    ->Name("tune_slider_to_frame_2048_look/peer-bare-chain-preview")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FifteenPreviews)
    ->Name("category_previews_15/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_FinalRender)
    ->Name("final_render_2048_text_two_stickers/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FinalRenderThroughViewRenderer)
    ->Name("final_render_2048_text_two_stickers/peer-through-view-renderer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_FinalRenderCairo)
    ->Name("final_render_2048_text_two_stickers/peer-cairo-composite")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveTapToSheet)->Name("save_tap_to_sheet/ours")->Unit(benchmark::kMillisecond)->Iterations(5);
// A single iteration, since the twenty cycles are inside the body and a second pass would
// overwrite the counters, with a baseline taken after editors had already been opened.
BENCHMARK(BM_EditorMemory)->Name("editor_memory_2048/ours")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
