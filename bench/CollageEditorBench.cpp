// The collage editor's heavy steps, each side on one thread:
// - the save render of a 3 × 3 grid at 2048² (nine 1024-px photos, border and padding set,
//   rendered to an image, no encode) against ImageMagick's convert doing the same crops and
//   placements onto the background from PPM files (its start-up measured and subtracted) and
//   against an OpenCV loop (crop to the cell, INTER_LINEAR resize, copyTo into a filled
//   canvas). The PSNR between our render and the OpenCV one is printed: below 30 dB the two
//   did different work and their ratio means nothing;
// - the resume load of nine photos from 12 MP JPEGs, fitted into 1024², against OpenCV's
//   reduced imread and an INTER_AREA resize of the same files;
// - the peak memory the render adds;
// - the canvas views drawn at the output size (what the render stands in for on grids).
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.
// COLLAGE_BENCH_DUMP=<folder> writes our render, the OpenCV one and the views' one there as
// PNG files.

#include "collage/COLDataController.h"
#include "collage/COLEditingViewController.h"
#include "collage/COLResizeableView.h"
#include "collage/COLViewBorder.h"
#include "collage/CollageScenes.h"
#include "collage/LayoutManager.h"
#include "collage/ResizeableGrideView.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/UserPreference.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tintora;
namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace ph = platform::photos;
using platform::graphics::ImagePtr;

// The longer side of each photo, in pixels. A cell of the 2048-pixel render is at most about 683
// pixels wide.
constexpr int kCollagePhotoSide = 1024;
constexpr int kCollageCells = 9;

// One folder serves the whole process: the editor's sandbox, the files for convert and the JPEG
// library are subfolders of it.
fs::path collageBenchScratch() {
    static fs::path root;
    if (root.empty()) {
        // The array is writable because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/collage-editor-bench-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
    }
    return root;
}

// The packaged sample photos, fitted to 1024 px on their longer side (BGR).
const std::vector<cv::Mat>& collageBenchPhotos() {
    static std::vector<cv::Mat> photos;
    // Only a filled list is kept. If no sample could be read, the list stays empty and the next
    // call tries again, so callers have to check for an empty result.
    if (!photos.empty()) return photos;
    std::vector<cv::Mat> samples;
    for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg"}) {
        cv::Mat m =
            cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" + name, cv::IMREAD_COLOR);
        // imread returns an empty matrix for a file it cannot read. Such a sample is left out, and
        // the others are repeated to fill the nine places.
        if (!m.empty()) samples.push_back(m);
    }
    if (samples.empty()) return photos;
    for (int i = 0; i < kCollageCells; ++i) {
        const cv::Mat& s = samples[static_cast<std::size_t>(i) % samples.size()];
        // The factor brings the longer side to 1024 and keeps the proportions: a 600 × 400 sample
        // gets f of about 1.707 and becomes 1024 × 683. Area averaging is used for shrinking and
        // cubic interpolation for enlarging.
        const double f = double(kCollagePhotoSide) / std::max(s.cols, s.rows);
        cv::Mat fitted;
        cv::resize(s, fitted, cv::Size(int(std::lround(s.cols * f)), int(std::lround(s.rows * f))), 0, 0,
                   f < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
        // Mirror every other copy so no two cells show the same pixels.
        if (i % 2) cv::flip(fitted, fitted, 1);
        photos.push_back(fitted);
    }
    return photos;
}

// The pixels are copied into a vector that is handed over to the image, so the image does not
// depend on the matrix. Reading total() * 4 bytes in one run needs rows without gaps, which a
// newly allocated cvtColor result has.
ImagePtr collageBenchImage(const cv::Mat& bgr) {
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    std::vector<std::uint8_t> px(bgra.data, bgra.data + bgra.total() * 4);
    return platform::graphics::Image::create(bgra.cols, bgra.rows, std::move(px));
}

// The first matrix only wraps the image's own pixels, with rows taken as tightly packed. The cast
// is needed because cv::Mat takes a non-const pointer, but the pixels are only read. The returned
// matrix owns its data and may outlive the image.
cv::Mat collageBenchMat(const ImagePtr& image) {
    cv::Mat bgra(image->pixelHeight(), image->pixelWidth(), CV_8UC4,
                 const_cast<std::uint8_t*>(image->data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// One cell as both peers place it, in output pixels: the visible cell rectangle and the
// part of the photo (in its own pixels) that shows there.
struct CollageBenchCell {
    // The cell is in whole output pixels, while the source keeps its fractions; each peer rounds
    // it when it crops.
    cv::Rect cell;
    cv::Rect2d source;
};

// The collage editor on a phone screen with nine photos on a 3 × 3 grid, border 30,
// padding 20 and background swatch 2.
struct CollageBenchEditor {
    // open() sets up the shared state and the editor, cells() reads the geometry from the open
    // editor, and close() lets go of both. Anything needed from the editor must be taken before
    // close().
    ui::WindowPtr window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::ApplicationDelegate> delegate;
    std::shared_ptr<COLEditingViewController> editor;
    // A copy of the chosen background colour, so the peers fill their canvas with the same colour
    // as the editor.
    platform::graphics::Color background;

    // Returns true only when nine photos were found and the grid canvas has nine cells. Callers
    // skip their measurement otherwise, since the peers would then be given different work.
    bool open() {
        platform::foundation::Sandbox::setRoot(collageBenchScratch() / "sandbox");
        // Reports 2^40 bytes, or 1 TiB, as free, so the disk of the machine running the benchmark
        // does not influence the editor.
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 40);
        // These objects are shared across the process and several cases open an editor one after
        // the other, so each opening starts by clearing what the last one left.
        platform::foundation::UserDefaults::resetStandard();
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        UserPreference::resetDefaultPreference();
        platform::foundation::RunLoop::main().useVirtualClock(0);
        ui::AnimationEngine::shared().reset();
        ui::Application::shared().resetForTesting();
        ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
        COLDataController::resetForTesting();
        LayoutManager::resetForTesting();
        CollageScenes::registerAll();

        const auto& photos = collageBenchPhotos();
        if (photos.size() != kCollageCells) return false;
        // The document is given its photos, cell count, template type and layout before the
        // project is created and the editor is opened on it.
        auto doc = COLDataController::shared();
        for (int i = 0; i < kCollageCells; ++i)
            doc->addImagePropertyWithURL("p" + std::to_string(i),
                                         collageBenchImage(photos[static_cast<std::size_t>(i)]));
        doc->setSelectedLayoutType(kCollageCells);
        doc->setSelTemplateType(CollageTemplateTypeGrid);
        doc->setSelectedLayoutNo(0);
        ProjectManager::shared().createProjectForType(ProjectTypeCollage);

        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        nav = ui::NavigationController::create(ui::make<ui::ViewController>());
        window->setRootViewController(nav);
        delegate = std::make_shared<ui::ApplicationDelegate>();
        delegate->window = window;
        ui::Application::shared().setDelegate(delegate);
        editor = ui::make<COLEditingViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        nav->pushViewController(editor, false);
        // Half a second of virtual time lets work scheduled by the opening run before the layout
        // is replaced. No real waiting is involved.
        platform::foundation::RunLoop::main().advance(0.5);

        // Replaces the selected layout with an even grid in percent of the canvas. Cell 7 lies in
        // column 1 and row 2, so it starts at about (33.3, 66.7).
        auto grid = std::make_shared<LayoutInfo>();
        for (int i = 0; i < kCollageCells; ++i)
            grid->addFrameInfo(ui::Rect(100.0 / 3 * (i % 3), 100.0 / 3 * (i / 3), 100.0 / 3, 100.0 / 3));
        doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(grid);
        // The canvas is built again for the 3 × 3 grid in the editor's own container.
        editor->canvasController()->setCanvasView(editor->viewMainLayoutContainer);
        // The index and the colour are set together and must name the same swatch, so the colour
        // is taken from the picker's own list at that index.
        auto values = std::make_shared<COLViewBorderValue>();
        values->border = 30;
        values->padding = 20;
        values->colorIndex = 2;
        values->color = editor->viewBorder->colColorPicker->arrCellColor.at(2);
        background = values->color;
        editor->viewBorder->setBorderValues(values);
        // Gives the new border and padding time to take effect before the cells are counted here
        // and measured by cells().
        platform::foundation::RunLoop::main().advance(0.5);
        // The grid pointer is tested first, so the count is not asked of a canvas that was never
        // made.
        const bool ok = editor->canvasController()->viewResizeAbleGrid &&
                        editor->canvasController()->viewResizeAbleGrid->getNumberOfCells() == kCollageCells;
        if (!ok)
            std::fprintf(stderr, "collage bench: %d photos, grid canvas %s with %d cells, editor view %s\n",
                         int(doc->getMediaPropertyCount()),
                         editor->canvasController()->viewResizeAbleGrid ? "present" : "absent",
                         editor->canvasController()->viewResizeAbleGrid
                             ? int(editor->canvasController()->viewResizeAbleGrid->getNumberOfCells())
                             : 0,
                         editor->isViewLoaded() ? "loaded" : "not loaded");
        return ok;
    }

    // Where each photo shows in the 2048² render, read from the canvas as it stands.
    std::vector<CollageBenchCell> cells(int outputSide) const {
        std::vector<CollageBenchCell> out;
        auto container = editor->viewContainerShadow;
        // Output pixels per point of the container. A container 320 points wide would give 6.4 for
        // a 2048-pixel output.
        const double k = outputSide / container->bounds().width();
        auto doc = COLDataController::shared();
        for (int i = 0; i < kCollageCells; ++i) {
            // Cell i is paired with photo i, which relies on the canvas placing the photos in the
            // order open() added them.
            auto& cell =
                editor->canvasController()->viewResizeAbleGrid->mArrAllCells[static_cast<std::size_t>(i)];
            // The parent view bounds the visible part of the cell, while the image view's
            // rectangle covers the whole photo. Both are converted to container coordinates so
            // that they can be subtracted below.
            auto* clip = cell->imgView->superview();
            const auto c = clip->convertRectTo(clip->bounds(), container.get());
            const auto shown = cell->imgView->convertRectTo(cell->imgView->bounds(), container.get());
            const auto& photo = collageBenchPhotos()[static_cast<std::size_t>(i)];
            CollageBenchCell bc;
            bc.cell = cv::Rect(int(std::lround(c.x() * k)), int(std::lround(c.y() * k)),
                               int(std::lround(c.width() * k)), int(std::lround(c.height() * k)));
            // Photo pixels per point, for each axis. If a photo 1024 pixels wide is shown 128
            // points wide, sx is 8, and a cell that begins 10 points inside the photo's left edge
            // has its source at x = 80.
            const double sx = photo.cols / shown.width(), sy = photo.rows / shown.height();
            bc.source = cv::Rect2d((c.x() - shown.x()) * sx, (c.y() - shown.y()) * sy, c.width() * sx,
                                   c.height() * sy);
            out.push_back(bc);
        }
        return out;
    }

    // Lets go of the editor before the navigation controller and the window that show it, then
    // clears the shared state that open() set up. cells() cannot be called afterwards because it
    // reads the editor.
    void close() {
        editor.reset();
        nav.reset();
        window.reset();
        ui::Application::shared().resetForTesting();
        COLDataController::resetForTesting();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
    }
};

// Crops, scales and places each photo in cell order on a filled canvas. Filling the canvas is part
// of the work, so it is timed as well.
cv::Mat collageBenchOpenCvRender(const std::vector<CollageBenchCell>& cells, const cv::Scalar& background,
                                 int side) {
    cv::Mat canvas(side, side, CV_8UC3, background);
    const auto& photos = collageBenchPhotos();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& c = cells[i];
        // Rounding can push the crop a pixel past the photo's edge, and OpenCV throws on a region
        // outside the matrix, so the rectangle is cut to the photo.
        const cv::Rect src = cv::Rect(int(std::lround(c.source.x)), int(std::lround(c.source.y)),
                                      int(std::lround(c.source.width)), int(std::lround(c.source.height))) &
                             cv::Rect(0, 0, photos[i].cols, photos[i].rows);
        cv::Mat part;
        cv::resize(photos[i](src), part, c.cell.size(), 0, 0, cv::INTER_LINEAR);
        // The region shares the canvas's memory. For a cell that lies within the canvas it has the
        // same size and type as the part, so copyTo writes in place instead of allocating.
        part.copyTo(canvas(c.cell & cv::Rect(0, 0, side, side)));
    }
    return canvas;
}

// OpenCV matrices here are in blue, green, red order, so the channels are swapped round. Channels
// from 0 to 1 become 0 to 255: 0.5 gives 127.5, rounded to 128.
cv::Scalar collageBenchScalar(const platform::graphics::Color& c) {
    return cv::Scalar(std::lround(c.blue * 255), std::lround(c.green * 255), std::lround(c.red * 255));
}

void BM_CollageRenderOurs(benchmark::State& state) {
    CollageBenchEditor e;
    if (!e.open()) {
        state.SkipWithError("the collage editor did not come up with nine cells");
        return;
    }
    // Declared outside the loop so that the last render is still there for the comparisons, which
    // run after timing has ended.
    ImagePtr image;
    for (auto _ : state) {
        image = e.editor->getImageForSave();
        benchmark::DoNotOptimize(image.get());
    }
    if (image) {
        // Our render against the OpenCV loop over the same cells.
        const cv::Mat ours = collageBenchMat(image);
        // The cells are measured at the width the render really has, so both pictures share one
        // scale.
        const cv::Mat peer = collageBenchOpenCvRender(e.cells(image->pixelWidth()),
                                                      collageBenchScalar(e.background), image->pixelWidth());
        // cv::PSNR needs matrices of equal size. A mismatch is reported as 0 dB, which falls under
        // the limit of 30 and so marks the ratio as void.
        const double psnr = ours.size() == peer.size() ? cv::PSNR(ours, peer) : 0;
        if (const char* dump = std::getenv("COLLAGE_BENCH_DUMP")) {
            cv::imwrite(std::string(dump) + "/ours.png", ours);
            cv::imwrite(std::string(dump) + "/opencv.png", peer);
        }
        // And against the canvas views drawn at the output size, which the render stands in for.
        const ImagePtr drawn = e.editor->renderCanvasFromViews();
        const cv::Mat views = drawn ? collageBenchMat(drawn) : cv::Mat();
        // If the views gave no image, the matrix is empty, its size differs from the render's and
        // the value becomes 0.
        const double psnrViews = views.size() == ours.size() ? cv::PSNR(ours, views) : 0;
        if (const char* dump = std::getenv("COLLAGE_BENCH_DUMP"))
            cv::imwrite(std::string(dump) + "/views.png", views);
        state.counters["psnr_vs_opencv_db"] = psnr;
        state.counters["psnr_vs_views_db"] = psnrViews;
        state.counters["width"] = image->pixelWidth();
        std::printf(
            "collage render: %d x %d, PSNR against the OpenCV loop %.1f dB%s, against the canvas views "
            "%.1f dB\n",
            image->pixelWidth(), image->pixelHeight(), psnr,
            psnr < 30 ? " (below 30 dB: the ratio is void)" : "", psnrViews);
    }
    e.close();
}

// The canvas views drawn at the output size: what the save render replaced for grid
// canvases (shape canvases still take this road).
void BM_CollageRenderFromViews(benchmark::State& state) {
    CollageBenchEditor e;
    if (!e.open()) {
        state.SkipWithError("the collage editor did not come up with nine cells");
        return;
    }
    for (auto _ : state) {
        // The screen is drawn between two saves, so the views' bitmaps are not still at the
        // output density from the last render.
        state.PauseTiming();
        // Marking the whole window makes renderDirty draw all of it. This happens while the timer
        // is paused, so only the render at output size is measured.
        e.window->addDirtyRect(e.window->bounds());
        e.window->renderDirty();
        state.ResumeTiming();
        auto image = e.editor->renderCanvasFromViews();
        benchmark::DoNotOptimize(image.get());
    }
    e.close();
}

void BM_CollageRenderOpenCv(benchmark::State& state) {
    CollageBenchEditor e;
    if (!e.open()) {
        state.SkipWithError("the collage editor did not come up with nine cells");
        return;
    }
    // The geometry and the colour are plain values, so the editor can be closed before timing, and
    // the loop works only on them and the cached photos.
    const auto cells = e.cells(2048);
    const auto background = collageBenchScalar(e.background);
    e.close();
    // Holds OpenCV to one thread for a like comparison. The setting is global and stays in force
    // for later cases.
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat out = collageBenchOpenCvRender(cells, background, 2048);
        benchmark::DoNotOptimize(out.data);
    }
}

// convert's command line for the same crops and placements from PPM files.
struct CollageBenchConvert {
    // Stays false until both command lines are complete. The full command does the nine
    // placements, and the other one writes a single pixel to measure what starting convert costs.
    bool ok = false;
    std::string full, noop;
};

const CollageBenchConvert& collageBenchConvert() {
    static CollageBenchConvert c;
    static bool made = false;
    // The first attempt settles the result, including a failed one, so later calls neither look
    // for the program again nor rewrite the input files.
    if (made) return c;
    made = true;
    if (std::system("command -v convert > /dev/null 2>&1") != 0) return c;
    CollageBenchEditor e;
    if (!e.open()) return c;
    const auto cells = e.cells(2048);
    const auto bg = e.background;
    e.close();
    const fs::path dir = collageBenchScratch() / "convert";
    fs::create_directories(dir);
    const auto& photos = collageBenchPhotos();
    char colour[16];
    // Gives the #RRGGBB form that convert reads, with red first, unlike the OpenCV scalar. The
    // seven characters and the terminator fit in the buffer.
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", int(std::lround(bg.red * 255)),
                  int(std::lround(bg.green * 255)), int(std::lround(bg.blue * 255)));
    std::string cmd = "MAGICK_THREAD_LIMIT=1 convert -size 2048x2048 'xc:" + std::string(colour) + "'";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const fs::path in = dir / ("p" + std::to_string(i) + ".ppm");
        // The inputs are written here, outside the timed part. PPM is uncompressed, so convert
        // spends little time on decoding.
        cv::imwrite(in.string(), photos[i]);
        const auto& s = cells[i].source;
        const auto& d = cells[i].cell;
        // The parentheses limit the crop and resize to one photo. +repage drops the offset that
        // the crop leaves behind, the exclamation mark forces the exact cell size whatever the
        // proportions, and Triangle is the filter closest to OpenCV's linear one. -geometry then
        // places the result on the canvas built so far.
        cmd += " \\( " + in.string() + " -crop " + std::to_string(std::lround(s.width)) + "x" +
               std::to_string(std::lround(s.height)) + "+" + std::to_string(std::lround(s.x)) + "+" +
               std::to_string(std::lround(s.y)) + " +repage -filter Triangle -resize " +
               std::to_string(d.width) + "x" + std::to_string(d.height) + "! \\) -geometry +" +
               std::to_string(d.x) + "+" + std::to_string(d.y) + " -composite";
    }
    c.full = cmd + " " + (dir / "out.ppm").string();
    c.noop = "MAGICK_THREAD_LIMIT=1 convert -size 1x1 xc:white " + (dir / "noop.ppm").string();
    c.ok = true;
    return c;
}

// Returns the elapsed wall time in seconds, including the shell's start, or -1 when the command
// does not exit with 0.
double collageBenchRun(const std::string& cmd) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

void BM_CollageRenderConvert(benchmark::State& state) {
    const auto& c = collageBenchConvert();
    if (!c.ok) {
        state.SkipWithError("ImageMagick convert is not installed");
        return;
    }
    for (auto _ : state) {
        // The start-up is measured in each round just before the full command, so both run under
        // similar conditions.
        const double startup = collageBenchRun(c.noop);
        const double full = collageBenchRun(c.full);
        if (startup < 0 || full < 0) {
            state.SkipWithError("convert failed");
            return;
        }
        // If the two take 0.04 s and 0.90 s, 0.86 s is recorded. Noise could make the difference
        // negative, so it is held at zero or above.
        state.SetIterationTime(std::max(0.0, full - startup));
    }
}

// ---- resume load

// Nine 12 MP JPEGs in a photo library folder.
const fs::path& collageBenchLibrary() {
    // The path is set only after the files have been written. An empty path therefore tells both
    // resume cases that there were no sample photos.
    static fs::path lib;
    if (!lib.empty()) return lib;
    const fs::path dir = collageBenchScratch() / "library";
    fs::create_directories(dir);
    const auto& photos = collageBenchPhotos();
    if (photos.empty()) return lib;
    for (int i = 0; i < kCollageCells; ++i) {
        cv::Mat big;
        // 4000 × 3000 is 12 million pixels. The photo is stretched to that size whatever its
        // proportions, which does not affect the comparison because both sides read the same
        // files.
        cv::resize(photos[static_cast<std::size_t>(i)], big, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
        cv::imwrite((dir / ("photo" + std::to_string(i) + ".jpg")).string(), big,
                    {cv::IMWRITE_JPEG_QUALITY, 90});
    }
    lib = dir;
    return lib;
}

void BM_CollageResumeOurs(benchmark::State& state) {
    const auto& lib = collageBenchLibrary();
    if (lib.empty()) {
        state.SkipWithError("no sample photos");
        return;
    }
    platform::foundation::RunLoop::main().useVirtualClock(0);
    auto& library = ph::PhotoLibrary::shared();
    // The folder and the permission are in place before the library looks for changes, and the
    // assets are fetched only after that.
    library.setRootPath(lib);
    library.setAuthorizationStatus(ph::AuthorizationStatus::Authorized);
    library.checkForChanges();
    std::vector<std::string> ids;
    for (const auto& a : library.fetchAssets())
        ids.push_back(a->localIdentifier());
    // Both sides must load nine files, so a library listing any other number ends the case before
    // timing.
    if (ids.size() != kCollageCells) {
        state.SkipWithError("the library does not list the nine photos");
        return;
    }
    // As the resume asks: exact, high quality, network allowed; one at a time on this thread.
    ph::ImageRequestOptions options;
    // A synchronous request keeps the whole load inside the timed loop. The handler also writes to
    // a local variable by reference, so it has to run before this function returns.
    options.synchronous = true;
    options.deliveryMode = ph::ImageRequestDeliveryMode::HighQualityFormat;
    options.resizeMode = ph::ImageRequestResizeMode::Exact;
    options.networkAccessAllowed = true;
    int width = 0;
    for (auto _ : state) {
        // As the resume does: one library query for every photo.
        const auto assets = library.fetchAssetsWithLocalIdentifiers(ids);
        for (std::size_t i = 0; i < assets.count(); ++i) {
            auto asset = assets.objectAtIndex(i);
            ph::ImageManager::defaultManager().requestImageForAsset(
                asset, {1024, 1024}, ph::ContentMode::AspectFit, options,
                [&width](ImagePtr image, const ph::ImageRequestInfo&) {
                    // A failed load leaves the width as it was, so a counter of 0 means that no
                    // photo was loaded at all.
                    if (image) width = image->pixelWidth();
                    benchmark::DoNotOptimize(image.get());
                });
        }
    }
    state.counters["width"] = width;
    // Takes the folder away from the shared library and resets the run loop, so later cases do not
    // start with them.
    library.setRootPath({});
    platform::foundation::RunLoop::main().reset();
}

void BM_CollageResumeOpenCv(benchmark::State& state) {
    const auto& lib = collageBenchLibrary();
    if (lib.empty()) {
        state.SkipWithError("no sample photos");
        return;
    }
    cv::setNumThreads(1);
    int width = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCollageCells; ++i) {
            // The reduced read decodes at half size, so 4000 × 3000 becomes 2000 × 1500, still
            // larger than the target. f is then min(0.512, 0.683) = 0.512, which gives 1024 × 768.
            cv::Mat m = cv::imread((lib / ("photo" + std::to_string(i) + ".jpg")).string(),
                                   cv::IMREAD_REDUCED_COLOR_2);
            const double f = std::min(1024.0 / m.cols, 1024.0 / m.rows);
            cv::Mat out;
            cv::resize(m, out, cv::Size(int(m.cols * f), int(m.rows * f)), 0, 0, cv::INTER_AREA);
            width = out.cols;
            benchmark::DoNotOptimize(out.data);
        }
    }
    state.counters["width"] = width;
}

// ---- memory

long collageBenchStatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// The peak the render adds over what the open editor already holds (the kernel's
// high-water mark is reset first, so earlier cases do not count).
void BM_CollageRenderPeakMemory(benchmark::State& state) {
    CollageBenchEditor e;
    if (!e.open()) {
        state.SkipWithError("the collage editor did not come up with nine cells");
        return;
    }
    double addedMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the memory in use is read on the next line.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = collageBenchStatusKilobytes("VmRSS");
        state.ResumeTiming();
        auto image = e.editor->getImageForSave();
        benchmark::DoNotOptimize(image.get());
        state.PauseTiming();
        // Takes the peak since the reset less the memory held before the save, and keeps the
        // largest over the rounds. A rise of 30720 kB gives 30 MiB.
        addedMiB = std::max(addedMiB, (collageBenchStatusKilobytes("VmHWM") - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_added_MiB"] = addedMiB;
    std::printf("collage render: peak memory added %.1f MiB (goal at most 48 MB)\n", addedMiB);
    e.close();
}

} // namespace

BENCHMARK(BM_CollageRenderOurs)
    ->Name("collage_render_9_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollageRenderFromViews)
    ->Name("collage_render_views_9_2048/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollageRenderOpenCv)
    ->Name("collage_render_9_2048/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// Manual time makes the library use the difference passed to SetIterationTime instead of its own
// clock. One iteration per repetition is enough, since each starts two processes.
BENCHMARK(BM_CollageRenderConvert)
    ->Name("collage_render_9_2048/peer-imagemagick")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollageResumeOurs)
    ->Name("collage_resume_9_12mp/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollageResumeOpenCv)
    ->Name("collage_resume_9_12mp/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// A single save is made, so the counter shows the peak of one render from a newly opened editor.
BENCHMARK(BM_CollageRenderPeakMemory)
    ->Name("collage_render_9_2048_memory/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
