// Text items on the photo editor's canvas, phone profile at 3x:
// - font_tap/ours: a font tap on a five-line item, up to its new container drawn (the
//   content view rasterised at 3x), the budget is a 16 ms median;
// - final_render_five_items/ours: the photo editor's final render of a canvas holding five
//   items (no photo): their copies made at output size and drawn into 2048x1536, against
//   peer-pango-cairo: the same strings in the same fonts, sizes and places drawn with bare
//   Pango/Cairo calls into a new 2048x1536 surface (budget: 1.5x the peer);
// - label_bitmaps_twenty_items: the bytes of the rasterised label bitmaps of twenty items
//   (counter "MB", budget 64).
// Medians of 9, one thread.

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "projects/services/CanvasViewToSave.h"
#include "text/StyleController.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;
using tintora::StyleController;
using tintora::StyleInfoModelPtr;

const char* const kFiveLines = "SUMMER\nNIGHTS IN\nLISBON\nWITH GOOD\nFRIENDS";

void setUpCanvas() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::graphics::Font::registerFontsInFolder(
        (std::filesystem::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
    auto profile = ui::DeviceProfile::phone();
    profile.scale = 3;
    ui::DeviceProfile::setCurrent(profile);
    auto& store = StyleController::sharedInstance();
    store.setCanvasSize({375, 250});
    store.setCanvasMaskSize({375, 250});
}

// A new item with `text` in `style`, added as a user adds one: with the last item added (its
// text changed from the default) chosen. Null when the canvas refused it.
StyleInfoModelPtr addItem(const std::string& text, std::int64_t style,
                          const StyleInfoModelPtr& previous = nullptr) {
    auto& store = StyleController::sharedInstance();
    auto item = store.addNewButtonPressed(previous ? previous->viewStyleContainer : nullptr);
    if (item) item = store.updateStyleContainerViewBy(item->uniqueIdentifier, text, false, 1);
    if (item) item = store.updateStyleContainerViewBy(item->uniqueIdentifier, style, true);
    tintora::ResizeableContainerView::deselectAllContainerView();
    return item;
}

void BM_FontTap(benchmark::State& state) {
    setUpCanvas();
    auto& store = StyleController::sharedInstance();
    store.resetStyleContainer();
    auto item = addItem(kFiveLines, 0);
    if (!item) {
        state.SkipWithError("the canvas refused a text item");
        return;
    }
    std::int64_t style = 1;
    double pixels = 0;
    for (auto _ : state) {
        item = store.updateStyleContainerViewBy(item->uniqueIdentifier, style, true);
        auto drawn = ui::ViewRenderer::snapshot(*item->viewStyleContainer->contentView, 3);
        benchmark::DoNotOptimize(drawn);
        if (drawn) pixels = double(drawn->pixelWidth()) * drawn->pixelHeight();
        style = style % 4 + 1;
    }
    // The pixels the new content is rasterised into (it is laid out at the visible canvas's
    // pixel size and shown at 1/scale).
    state.counters["Mpx"] = pixels / 1e6;
    store.resetStyleContainer();
}
// The text's own share of a font tap: the new layout, its label views and the container,
// without drawing them.
void BM_FontTapRebuild(benchmark::State& state) {
    setUpCanvas();
    auto& store = StyleController::sharedInstance();
    store.resetStyleContainer();
    auto item = addItem(kFiveLines, 0);
    if (!item) {
        state.SkipWithError("the canvas refused a text item");
        return;
    }
    std::int64_t style = 1;
    for (auto _ : state) {
        item = store.updateStyleContainerViewBy(item->uniqueIdentifier, style, true);
        benchmark::DoNotOptimize(item);
        style = style % 4 + 1;
    }
    store.resetStyleContainer();
}
BENCHMARK(BM_FontTapRebuild)
    ->Name("font_tap_rebuild_only/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_FontTap)
    ->Name("font_tap/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Five items laid out once on a 4:3 canvas; each run makes their output copies and draws them.
struct FiveItems {
    std::shared_ptr<ui::View> canvas = ui::View::create(ui::Rect(0, 0, 375, 281.25));
    FiveItems() {
        setUpCanvas();
        StyleController::sharedInstance().resetStyleContainer();
        const char* texts[] = {"HELLO\nSUMMER", "GOOD\nVIBES", "LISBON\n2026", "COFFEE\nFIRST",
                               "WEEKEND\nMODE"};
        StyleInfoModelPtr item;
        for (int i = 0; i < 5; ++i) {
            item = addItem(texts[i], i % 4, item);
            if (!item) return;
            item->viewStyleContainer->setCenter({60.0 + 60 * i, 50.0 + 35 * i});
            canvas->addSubview(item->viewStyleContainer);
            ++count;
        }
    }
    int count = 0;
    std::shared_ptr<tintora::CanvasViewToSave> copies() const {
        auto out = tintora::CanvasViewToSave::initWithFrame(ui::Rect(0, 0, 2048, 1536));
        out->insertStickersAndTextFrom(*canvas);
        return out;
    }
};

const FiveItems& fiveItems() {
    static FiveItems items;
    return items;
}

void BM_FinalRenderOurs(benchmark::State& state) {
    const auto& five = fiveItems();
    if (five.count != 5) {
        state.SkipWithError("the canvas refused a text item");
        return;
    }
    for (auto _ : state) {
        auto canvas = five.copies();
        auto picture = canvas->imageFromCanvasForRect(canvas->bounds());
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_FinalRenderOurs)
    ->Name("final_render_five_items/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The strings of the copies with their fonts, sizes and places, measured once.
struct PlacedString {
    std::string text, family;
    double size = 0, x = 0, y = 0;
};

void BM_FinalRenderPeer(benchmark::State& state) {
    const auto& five = fiveItems();
    if (five.count != 5) {
        state.SkipWithError("the canvas refused a text item");
        return;
    }
    std::vector<PlacedString> strings;
    auto canvas = five.copies();
    canvas->layoutIfNeeded();
    for (const auto& content : canvas->subviews())
        for (const auto& line : content->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(line)) {
                const auto origin = label->convertPointTo({0, 0}, canvas.get());
                strings.push_back({label->text(), label->font().familyName(), label->font().pointSize(),
                                   origin.x, origin.y});
            }
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2048, 1536);
        cairo_t* cr = cairo_create(surface);
        for (const auto& s : strings) {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            PangoFontDescription* d = pango_font_description_from_string(s.family.c_str());
            pango_font_description_set_absolute_size(d, s.size * PANGO_SCALE);
            pango_layout_set_font_description(layout, d);
            pango_layout_set_text(layout, s.text.c_str(), -1);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, s.x, s.y);
            pango_cairo_show_layout(cr, layout);
            pango_font_description_free(d);
            g_object_unref(layout);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_FinalRenderPeer)
    ->Name("final_render_five_items/peer-pango-cairo")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Twenty items on the canvas, each label rasterised at 3x as the screen shows it.
void BM_LabelBitmaps(benchmark::State& state) {
    setUpCanvas();
    auto& store = StyleController::sharedInstance();
    store.resetStyleContainer();
    StyleInfoModelPtr item;
    for (int i = 0; i < 20; ++i)
        if (!(item = addItem(kFiveLines, i % 4, item))) {
            state.SkipWithError("the canvas refused a text item");
            return;
        }
    double bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& item : store.allModels())
            for (const auto& label : item->viewStyleContainer->contentView->subviews()) {
                auto bitmap = ui::ViewRenderer::snapshot(*label, 3 * item->viewStyleContainer->scale);
                if (bitmap) bytes += double(bitmap->byteCount());
            }
    }
    state.counters["MB"] = bytes / (1 << 20);
    store.resetStyleContainer();
}
BENCHMARK(BM_LabelBitmaps)->Name("label_bitmaps_twenty_items")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
