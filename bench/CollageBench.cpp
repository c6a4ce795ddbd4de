// Collage: merging a downloaded layout pack (a 1 MB list of 200 shapes: read, checked,
// parsed and merged) next to libplist's own parse of the same bytes; one edge-drag step
// on a 3 × 3 grid with the photos re-fitted and the changed area redrawn; a full redraw
// of a nine-cell masked shape canvas; and the document's set-up with five recorded packs.

#include "collage/COLCanvasController.h"
#include "collage/COLDataController.h"
#include "collage/CollageTemplateValidator.h"
#include "collage/MainShapeView.h"
#include "collage/ParseCollageTemplates.h"
#include "collage/ResizeableGrideView.h"
#include "projects/services/UserPreference.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace tintora;
using namespace platform::ui;
using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::graphics::Color;

namespace fs = std::filesystem;

// The folder is made once per process and shared by later calls, while the preferences, the
// document context and the clock are reset on each call. A benchmark therefore starts without the
// settings an earlier one left behind.
void useScratchSandbox() {
    static fs::path root;
    if (root.empty()) {
        char tmpl[] = "/tmp/collage-bench-XXXXXX";
        // mkdtemp writes the chosen name over the six X characters, so the template has to be a
        // writable array. A failure stops the program before an empty root can be used.
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
    }
    platform::foundation::Sandbox::setRoot(root);
    platform::foundation::UserDefaults::resetStandard();
    vrnkit::VRKeyedContext::sharedInstance().reset();
    UserPreference::resetDefaultPreference();
    platform::foundation::RunLoop::main().useVirtualClock(0);
    DeviceProfile::setCurrent(DeviceProfile::phone());
}

// A shape list of `shapes` shapes of 1 to 9 cells, each cell a polygon of `sides` lines.
Value shapeList(int shapes, int sides) {
    // The seed is fixed and mt19937's sequence is set by the C++ standard, so equal arguments give
    // the same list on each call and in each run.
    std::mt19937 rng(7);
    Dictionary all;
    for (int k = 1; k <= shapes; ++k) {
        Array cells;
        int count = 1 + static_cast<int>(rng() % 9);
        for (int c = 0; c < count; ++c) {
            Array outline;
            for (int s = 0; s < sides; ++s) {
                // The corners lie on a circle of radius 40 around (50, 50), and side s joins
                // corner s to the next one. With four sides, side 1 runs from about (50, 90) to
                // (10, 50). The shared angle makes each line start where the one before it ended.
                double a0 = 6.283185 * s / sides, a1 = 6.283185 * (s + 1) / sides;
                Value start, end, element;
                start["x"] = 50 + 40 * std::cos(a0);
                start["y"] = 50 + 40 * std::sin(a0);
                end["x"] = 50 + 40 * std::cos(a1);
                end["y"] = 50 + 40 * std::sin(a1);
                Array points;
                points.push_back(start);
                points.push_back(end);
                element["lineinfo"] = points;
                outline.push_back(element);
            }
            cells.push_back(
                Dictionary{{"cellinfo", outline},
                           {"PaddingInfo", Dictionary{{"cellAlignment", "ShapeCellAlignmentCenter"}}}});
        }
        all["shape-" + std::to_string(k)] = cells;
    }
    return Dictionary{{"collage-shape-templates", all}};
}

// The bytes are built on the first call and kept for the whole process. Both pack benchmarks fetch
// them before their timed loop, so building the list and writing it out is not measured, and both
// read identical input.
const Data& megabytePack() {
    static Data bytes = [] {
        Data d = *platform::foundation::PropertyList::write(shapeList(200, 3));
        return d;
    }();
    return bytes;
}

void BM_PackMerge(benchmark::State& state) {
    const Data& bytes = megabytePack();
    // The packaged shapes are parsed once, outside the loop. What is timed is the pack's own
    // reading, check and parse, plus both additions to the store.
    auto base = ParseCollageTemplates::readShapes(shapeList(20, 4), "packaged");
    for (auto _ : state) {
        auto root = platform::foundation::PropertyList::read(bytes);
        std::string reason;
        // The order of the tests matters: root is dereferenced only after a successful read, and
        // the validator sees only a dictionary. If any test fails, the pack is not added below.
        bool ok = root && root->isDictionary() && CollageTemplateValidator::validateShapeFile(*root, &reason);
        // A new store for each round keeps the merged shapes from piling up, so the last round
        // does the same work as the first.
        CollageShapeTemplate store;
        store.addShapesForCollageTemplate(base);
        if (ok) store.addDownloadedShapesForCollageTemplate(ParseCollageTemplates::readShapes(*root, "pack"));
        benchmark::DoNotOptimize(store.getShapeCount());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PackMerge)->Unit(benchmark::kMillisecond);

void BM_LibplistParseOfTheSamePack(benchmark::State& state) {
    const Data& bytes = megabytePack();
    for (auto _ : state) {
        // The parse allocates a tree that the caller must free. Freeing it inside the loop keeps
        // memory flat over many rounds, and its cost counts towards the measured time.
        plist_t root = nullptr;
        plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                       &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(BM_LibplistParseOfTheSamePack)->Unit(benchmark::kMillisecond);

// Makes an opaque test picture whose second and third bytes depend on the seed, so the photos
// differ from each other. With seed 3, row 200 gets (200 + 120) & 0xFF = 64 in the second byte and
// 75 in the third.
platform::graphics::ImagePtr photo(int w, int h, int seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>((y + seed * 40) & 0xFF);
            p[2] = static_cast<std::uint8_t>(seed * 25);
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Keeps the window, the canvas container and its controller together, so a benchmark can edit
// through the controller and draw through the window.
struct CanvasScreen {
    WindowPtr window;
    ViewPtr container;
    std::shared_ptr<COLCanvasController> canvas;
};

// The document gets its photos and layout before the controller is created from it. The layout has
// nine cells whatever the number of photos, so callers pass 9 to fill it.
CanvasScreen canvasScreen(int photos) {
    useScratchSandbox();
    AnimationEngine::shared().reset();
    COLDataController::resetForTesting();
    auto doc = COLDataController::shared();
    for (int i = 0; i < photos; ++i)
        doc->addImagePropertyWithURL("p" + std::to_string(i), photo(1024, 768, i));
    doc->setSelectedLayoutType(photos);
    auto layout = std::make_shared<LayoutInfo>();
    // Frames are percentages of the canvas: i % 3 picks the column and i / 3 the row. Cell 5
    // starts at about (66.7, 33.3).
    for (int i = 0; i < 9; ++i)
        layout->addFrameInfo(
            platform::graphics::Rect(100.0 / 3 * (i % 3), 100.0 / 3 * (i / 3), 100.0 / 3, 100.0 / 3));
    doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(layout);
    CanvasScreen s;
    s.window = Window::create(platform::graphics::Rect(0, 0, 375, 667));
    s.container = View::create(platform::graphics::Rect(0, 146, 375, 375));
    s.container->setBackgroundColor(Color::white());
    s.window->addSubview(s.container);
    s.window->makeKeyAndVisible();
    s.canvas = COLCanvasController::create(doc);
    s.canvas->setCanvasView(s.container);
    // The first draw happens here, so its cost stays out of the loops that use this screen.
    s.window->renderDirty();
    return s;
}

void BM_GridEdgeDragStep(benchmark::State& state) {
    CanvasScreen s = canvasScreen(9);
    auto grid = s.canvas->viewResizeAbleGrid;
    // A third of the 375-point container is 125, so x = 130 is 5 points past the first vertical
    // grid line, and y = 60 is in the top row. This one touch starts the drag that the loop
    // continues.
    grid->updateCellTouchedPartInPanningStartForTouchPoint({130, 60});
    // Without a grabbed line the steps would move nothing. The error set here also keeps the timed
    // loop from running.
    if (grid->mArrCellToProcess.empty()) state.SkipWithError("no line grabbed");
    double step = 3;
    for (auto _ : state) {
        // The translation alternates between -3 and 3, so each step asks for a change, yet the
        // line does not wander off however many rounds are run.
        step = -step;
        grid->changeCellsFrameForPanningTranslation({step, 0}, {130, 60});
        // Moves the virtual clock on by 20 ms, so work due by then runs before the frame is drawn
        // and is part of the step's time.
        platform::foundation::RunLoop::main().advance(0.02);
        benchmark::DoNotOptimize(s.window->renderDirty());
    }
    COLDataController::resetForTesting();
}
BENCHMARK(BM_GridEdgeDragStep)->Unit(benchmark::kMillisecond);

void BM_ShapeCanvasFullRedraw(benchmark::State& state) {
    CanvasScreen s = canvasScreen(9);
    // This is the same shared document that canvasScreen filled, so the changes below act on the
    // canvas already on screen.
    auto doc = COLDataController::shared();
    doc->toggleResizableAndShapeView(CollageTemplateTypeShape);
    doc->addShapeViewCellsForIndex(doc->getCollageShapeTemplates()->getIndexForShapeNo(1, 9));
    doc->changeLayoutBorderForSliderValue(28.5, false);
    doc->changeLayoutPaddingForSliderValue(50, false);
    // Draws the switch to shapes and the new border and padding before timing starts, leaving only
    // the repeated redraw in the loop.
    s.window->renderDirty();
    for (auto _ : state) {
        // Once a frame is drawn nothing is left dirty, so the whole window is marked again in each
        // round to force a full redraw.
        s.window->addDirtyRect(s.window->bounds());
        benchmark::DoNotOptimize(s.window->renderDirty());
    }
    COLDataController::resetForTesting();
}
BENCHMARK(BM_ShapeCanvasFullRedraw)->Unit(benchmark::kMillisecond);

void BM_DocumentSetUpWithFivePacks(benchmark::State& state) {
    useScratchSandbox();
    auto pref = UserPreference::defaultPreference();
    Array packs;
    for (int i = 0; i < 5; ++i)
        packs.push_back(Dictionary{{"layoutFolder", "pack" + std::to_string(i)},
                                   {"layoutFile", "layouts.plist"},
                                   {"coreLayoutDictionary", shapeList(12, 8)}});
    pref->updateDownloadedLayoutsWith(packs);
    pref->save();
    for (auto _ : state) {
        // Dropping the shared document makes the next shared() call build a new one, and that
        // set-up is what is timed.
        COLDataController::resetForTesting();
        benchmark::DoNotOptimize(COLDataController::shared()->getCollageShapeTemplates()->getShapeCount());
    }
    COLDataController::resetForTesting();
}
BENCHMARK(BM_DocumentSetUpWithFivePacks)->Unit(benchmark::kMillisecond);

// The same set-up as the first after a launch: the preference record read anew, so the
// recorded packs' archive is decoded too (later set-ups reuse the decoded list).
void BM_DocumentSetUpWithFivePacksFirstAfterLaunch(benchmark::State& state) {
    useScratchSandbox();
    auto pref = UserPreference::defaultPreference();
    Array packs;
    for (int i = 0; i < 5; ++i)
        packs.push_back(Dictionary{{"layoutFolder", "pack" + std::to_string(i)},
                                   {"layoutFile", "layouts.plist"},
                                   {"coreLayoutDictionary", shapeList(12, 8)}});
    pref->updateDownloadedLayoutsWith(packs);
    // The loop discards the preference object in each round, so the packs must be saved first for
    // the newly read record to contain them.
    pref->save();
    for (auto _ : state) {
        COLDataController::resetForTesting();
        // Both shared objects are dropped before the document is asked for, so its set-up cannot
        // use a preference record from the previous round.
        UserPreference::resetDefaultPreference();
        benchmark::DoNotOptimize(COLDataController::shared()->getCollageShapeTemplates()->getShapeCount());
    }
    COLDataController::resetForTesting();
}
BENCHMARK(BM_DocumentSetUpWithFivePacksFirstAfterLaunch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
