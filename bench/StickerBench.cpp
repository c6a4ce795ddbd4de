// Stickers, phone profile:
// - final_render_ten_stickers/ours: the final picture of a 2048 x 1536 photo with ten packaged
//   stickers (five colourable, filled with a pattern swatch; turned, scaled, some faded),
//   rebuilt at output size and drawn, against peer-opencv: the same layers composed with
//   OpenCV (each plain sticker one warpAffine from its picture, each colourable one filled
//   at output size and then turned by warpAffine, each blended over the photo). Budget 1.5x.
// - recolour_1024/ours: a new swatch on a 1024-px colourable sticker, up to its content
//   drawn, against peer-cpu-loop: the tiled swatch times the sticker's alpha in a plain
//   loop. Budget 1.2x.
// - picker_first_page: from presenting the sticker chooser (a new one, caches empty) until
//   every visible cell of its first page (the 24 packaged stickers) shows its picture.
//   Budget 80 ms.
// - picker_three_packs_memory: the chooser with three packs after every cell of every page
//   was shown once: the bytes of the pictures its cells and the image cache hold (counter
//   "MB", budget 64).
// Medians of 9 where timed, one thread.

#include "content/ArtworkDataController.h"
#include "content/ArtworksContainerView.h"
#include "content/ArtworksController.h"
#include "content/ShopInfoCenter.h"
#include "content/VRNArtWorkViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "projects/services/CanvasViewToSave.h"
#include "ui/ImageEffects.h"
#include "ui/ResizeableContainerView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace graphics = platform::graphics;
using tintora::ArtworksContainerView;
using tintora::ArtworksController;

// The photo and kCanvas have the same 4:3 shape, so one factor takes screen points to photo pixels
// on both axes: 2048 / 375 = 1536 / 281.25 = 5.4613.
constexpr int kPhotoWidth = 2048, kPhotoHeight = 1536;
// The on-screen canvas of a 4:3 photo on a phone.
const ui::Size kCanvas{375, 281.25};

// Gives null when the file can't be decoded; the callers here use the picture without a check, so
// the packaged files must exist.
graphics::ImagePtr stickerBenchDecode(const fs::path& path) {
    auto decoded = graphics::ImageCodec::decodeFile(path.string(), 1.0);
    return decoded ? decoded.image : nullptr;
}

fs::path stickerBenchResources() {
    return fs::path(TINTORA_RESOURCES_DIR);
}

// The number n is the file name. TenStickers passes its loop index, so it needs 0, 2, 4, 6 and 8
// in Birthday and 1, 3, 5, 7 and 9 in Doodles; the recolouring uses Doodles 3.
graphics::ImagePtr packagedSticker(bool colourable, int n) {
    return colourable ? stickerBenchDecode(stickerBenchResources() / "content" / "artworks" / "Doodles" /
                                           (std::to_string(n) + ".png"))
                      : stickerBenchDecode(stickerBenchResources() / "artworks" / "Birthday" /
                                           (std::to_string(n) + ".png"));
}

graphics::ImagePtr swatchTile() {
    return tintora::ImageEffects::vrn_imageWithName("text_color_gold", platform::foundation::Bundle::main());
}

// A photo-like gradient.
graphics::ImagePtr stickerBenchPhoto() {
    auto pixels = graphics::Image::allocatePixels(kPhotoWidth, kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint8_t* row = pixels.get() + std::size_t(y) * kPhotoWidth * 4;
        for (int x = 0; x < kPhotoWidth; ++x) {
            // The cast keeps the low 8 bits, so the ramp wraps round instead of stopping at white:
            // at x = 1600, y = 0 the value 11200 >> 4 = 700 is stored as 188.
            row[x * 4 + 0] = std::uint8_t((x * 7 + y) >> 4);
            row[x * 4 + 1] = std::uint8_t((y * 5 + x) >> 5);
            row[x * 4 + 2] = std::uint8_t((x ^ y) >> 3);
            // An opaque photo is valid premultiplied data as it stands, which blendOver expects of
            // its target.
            row[x * 4 + 3] = 255;
        }
    }
    return graphics::Image::adopt(kPhotoWidth, kPhotoHeight, std::move(pixels));
}

// Called by each fixture's constructor, so the profile and canvas sizes are set whichever
// benchmark a filter picks first. Later calls return at once. The flag has no lock, so the calls
// must stay on one thread.
void setUpStickerCanvas() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    auto& store = ArtworksController::sharedInstance();
    store.setCanvasSize(kCanvas);
    store.setCanvasMaskSize(kCanvas);
}

// Ten stickers on the on-screen canvas, as the user left them.
struct TenStickers {
    // Measured in screen points, not photo pixels. The app's render reads the stickers from this
    // view, while the peer scales the recorded layers up itself.
    std::shared_ptr<ui::View> canvas = ui::View::create(ui::Rect(0, 0, kCanvas.width, kCanvas.height));
    graphics::ImagePtr photo = stickerBenchPhoto();
    graphics::ImagePtr tile = swatchTile();
    // What the peer needs to draw one sticker, read back from the app's own views, so that both
    // renders get the same geometry.
    struct Layer {
        graphics::ImagePtr image;
        bool colourable = false;
        ui::Point center;
        ui::Size size; // content size on screen
        double turn = 0, opacity = 1;
    };
    std::vector<Layer> layers;

    TenStickers() {
        setUpStickerCanvas();
        auto& store = ArtworksController::sharedInstance();
        // The store is shared by the process, so stickers already in it are dropped before the ten
        // are added.
        store.removeAllArtworksModel();
        for (int i = 0; i < 10; ++i) {
            // Odd numbers are colourable, which gives five of each kind in alternation.
            const bool colourable = i % 2 == 1;
            auto model = store.addNewArtworkWithImage(packagedSticker(colourable, i), colourable);
            auto container = model->artworksContainerView;
            // The turns run from -60 degrees for the first sticker to 93 for the last, in steps of
            // 17, converted to radians.
            container->flCurrentRotation = (i * 17 - 60) * M_PI / 180;
            container->setScaleOfContent(0.6 + 0.07 * i);
            // The centres stay on the 375 x 281.25 canvas: x goes from 40 to 328 and y from 50 to
            // 150. Larger stickers can still reach over its edge.
            container->setCenter({40.0 + 32 * i, 50.0 + 20 * (i % 6)});
            if (colourable) {
                model->colorSelected = graphics::Color::pattern(tile);
                container->changeArtworkColor(model->colorSelected);
            }
            // Stickers 0, 3, 6 and 9 are faded. The model and the view get the same value, and the
            // layer recorded below takes the model's.
            model->flOpacity = i % 3 == 0 ? 0.7 : 1.0;
            container->contentView->setAlpha(model->flOpacity);
            container->addToParentView(canvas);
            // Recorded only after scale, centre and turn are set. atan2(b, a) gets the angle from
            // the transform whatever its uniform scale, because the scale cancels out: 0.5 and
            // -0.866 give -60 degrees, and so do 1 and -1.732.
            layers.push_back({model->imgArtwork, colourable, container->center(),
                              container->contentView->frame().size,
                              double(float(std::atan2(container->transform().b, container->transform().a))),
                              model->flOpacity});
        }
        tintora::ResizeableContainerView::deselectAllContainerView();
    }
};

// Built on first use and shared by both final-render benchmarks. They call it before their loops,
// so decoding and placing the stickers is not timed.
TenStickers& tenStickers() {
    static TenStickers stickers;
    return stickers;
}

void BM_FinalRenderOurs(benchmark::State& state) {
    auto& ten = tenStickers();
    for (auto _ : state) {
        // A new view for each iteration, so the time covers building it, taking over the stickers
        // and drawing the picture, not a redraw of something already prepared.
        auto view = tintora::CanvasViewToSave::initWithFrame(ui::Rect(0, 0, kPhotoWidth, kPhotoHeight));
        view->setOriginalImage(ten.photo);
        view->insertStickersAndTextFrom(*ten.canvas);
        auto picture = view->imageFromCanvasForRect(view->bounds());
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_FinalRenderOurs)
    ->Name("final_render_ten_stickers/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Wraps the picture's pixels without copying. The picture must not be null, must outlive the Mat
// and must not be written through it, as the const_cast hides that it is const. The stride is
// passed because rows may be padded.
cv::Mat matOf(const graphics::ImagePtr& image) {
    return cv::Mat(image->pixelHeight(), image->pixelWidth(), CV_8UC4,
                   const_cast<std::uint8_t*>(image->data()), std::size_t(image->stride()));
}

// Premultiplied "over" of `layer` (placed at `origin` in dst) with an opacity.
void blendOver(cv::Mat& dst, const cv::Mat& layer, cv::Point origin, double opacity) {
    // Clips the layer to the target. The origin may be negative: at x = -10 the area starts at
    // column 0, and the source pointer below skips the layer's first 10 pixels. A layer wholly
    // outside gives an empty area, and nothing is drawn.
    const cv::Rect area = cv::Rect(origin, layer.size()) & cv::Rect(0, 0, dst.cols, dst.rows);
    // Opacity in 256ths, so full opacity is 256 and the shift by 8 returns the source value
    // unchanged. 0.7 becomes 179.
    const int o = int(std::lround(opacity * 256));
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* s = layer.ptr<std::uint8_t>(y - origin.y) + (area.x - origin.x) * 4;
        std::uint8_t* d = dst.ptr<std::uint8_t>(y) + area.x * 4;
        for (int x = 0; x < area.width; ++x, s += 4, d += 4) {
            // Worked through for an opaque pixel at opacity 0.7: a = 255 * 179 >> 8 = 178 and keep
            // = 77. A source value of 200 over 100 gives 139 + 30 = 169. The sum can't pass 255 as
            // long as the layer is premultiplied, since a colour value is then never above its
            // alpha, so no clamp is needed.
            const int a = (s[3] * o) >> 8;
            // Skips fully transparent pixels, such as the corners a turned sticker leaves in its
            // box.
            if (!a) continue;
            const int keep = 255 - a;
            for (int c = 0; c < 4; ++c)
                d[c] = std::uint8_t(((s[c] * o) >> 8) + (d[c] * keep + 127) / 255);
        }
    }
}

void BM_FinalRenderPeer(benchmark::State& state) {
    auto& ten = tenStickers();
    const double k = kPhotoWidth / kCanvas.width;
    const cv::Mat photo = matOf(ten.photo);
    const cv::Mat tile = matOf(ten.tile);
    for (auto _ : state) {
        // photo shares its memory with the fixture, and blendOver writes to its target, so each
        // iteration draws on its own copy. The copying is part of the measured time.
        cv::Mat out = photo.clone();
        for (const auto& l : ten.layers) {
            const double w = k * l.size.width, h = k * l.size.height;
            const double cx = k * l.center.x, cy = k * l.center.y;
            const double c = std::cos(l.turn), s = std::sin(l.turn);
            // Half the width of the upright box round the turned sticker, plus a pixel for the
            // interpolated edge. For 100 x 50 turned by 30 degrees that is 43.3 + 12.5 + 1 = 56.8,
            // and the box below becomes 114 + 1 = 115 wide.
            const double reachX = std::abs(w * c) / 2 + std::abs(h * s) / 2 + 1;
            const double reachY = std::abs(w * s) / 2 + std::abs(h * c) / 2 + 1;
            // floor, not a plain cast, because the origin can be negative: -3.4 has to become -4,
            // while a cast would give -3 and cut into the sticker.
            const cv::Point origin(int(std::floor(cx - reachX)), int(std::floor(cy - reachY)));
            const cv::Size box(int(std::ceil(2 * reachX)) + 1, int(std::ceil(2 * reachY)) + 1);
            cv::Mat source = matOf(l.image);
            double sx = w / source.cols, sy = h / source.rows;
            if (l.colourable) {
                // The fill at output size: the swatch tiled, through the sticker's alpha.
                cv::Mat alpha;
                // The whole sticker is resized, but only its alpha is used below; the colour comes
                // from the swatch.
                cv::resize(source, alpha, cv::Size(int(std::lround(w)), int(std::lround(h))), 0, 0,
                           cv::INTER_LINEAR);
                cv::Mat fill(alpha.size(), CV_8UC4);
                for (int y = 0; y < fill.rows; ++y) {
                    const std::uint8_t* a = alpha.ptr<std::uint8_t>(y);
                    // The swatch repeats from the fill's top left corner, one swatch pixel to one
                    // output pixel. The warp comes afterwards, so the pattern turns with the
                    // sticker.
                    const std::uint8_t* t = tile.ptr<std::uint8_t>(y % tile.rows);
                    std::uint8_t* f = fill.ptr<std::uint8_t>(y);
                    for (int x = 0; x < fill.cols; ++x) {
                        const std::uint8_t* p = t + (x % tile.cols) * 4;
                        // All four swatch channels are multiplied by the sticker's alpha, which
                        // keeps the result premultiplied. Adding 127 rounds the division to
                        // nearest: 200 at alpha 128 gives 25727 / 255 = 100.
                        const int av = a[x * 4 + 3];
                        for (int ch = 0; ch < 4; ++ch)
                            f[x * 4 + ch] = std::uint8_t((p[ch] * av + 127) / 255);
                    }
                }
                // Only the Mat header is reassigned. The sticker's picture is untouched, and the
                // fill's pixels live on after this block through OpenCV's reference count.
                source = fill;
                // The fill already has its output size, so the warp must only turn and move it;
                // keeping the old factors would scale it twice.
                sx = sy = 1;
            }
            // Source pixel -> output: scale, centre on the origin, turn, move to the box.
            cv::Mat m = (cv::Mat_<double>(2, 3) << c * sx, -s * sy, 0, s * sx, c * sy, 0);
            // Half the scaled size, so the translation below sends the source's centre to the
            // sticker's centre within the box. It is taken from the source itself because a fill
            // has whole-pixel sides: a width of 100.4 is filled at 100, and its half is 50.
            const double hx = source.cols * sx / 2, hy = source.rows * sy / 2;
            m.at<double>(0, 2) = cx - origin.x - (c * hx - s * hy);
            m.at<double>(1, 2) = cy - origin.y - (s * hx + c * hy);
            cv::Mat layer;
            // warpAffine takes the source-to-output matrix and inverts it itself. Box pixels that
            // no source pixel reaches become fully transparent, so blendOver leaves the photo as
            // it is there.
            cv::warpAffine(source, layer, m, box, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(0, 0, 0, 0));
            blendOver(out, layer, origin, l.opacity);
        }
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_FinalRenderPeer)
    ->Name("final_render_ten_stickers/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// ---- recolouring

struct BigColourable {
    graphics::ImagePtr image;
    // Two swatches to switch between, so that each iteration really changes the colour.
    graphics::ImagePtr tiles[2];
    std::shared_ptr<ArtworksContainerView> sticker;
    BigColourable() {
        setUpStickerCanvas();
        // Exactly 1024 x 1024, which the peer loop depends on: it reads 1024 alpha values from
        // each of 1024 rows without checking the size.
        image = graphics::ImageUtils::resize(packagedSticker(true, 3), 1024, 1024);
        tiles[0] = swatchTile();
        tiles[1] = tintora::ImageEffects::vrn_imageWithName("text_color_marble",
                                                            platform::foundation::Bundle::main());
        sticker = ArtworksContainerView::initWithStickerImage(image, {1024, 1024}, true);
    }
};

BigColourable& bigColourable() {
    static BigColourable sticker;
    return sticker;
}

void BM_RecolourOurs(benchmark::State& state) {
    auto& big = bigColourable();
    // The reference is held across all iterations, so recolouring has to keep the same content
    // view and not put another in its place.
    auto& content = *big.sticker->contentView;
    // One surface for the whole run, so its allocation is not timed; it is cleared before each
    // drawing instead.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 1024);
    int turn = 0;
    for (auto _ : state) {
        // The index goes 0, 1, 0, 1, so the colour set is not the one the sticker already has.
        big.sticker->changeArtworkColor(graphics::Color::pattern(big.tiles[turn++ % 2]));
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // CLEAR wiped the last iteration's picture. Back to OVER before drawing, as content
        // painted with CLEAR would erase pixels instead of adding them.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        ui::ViewRenderer::renderRoot(cr, content, 1.0, false);
        cairo_destroy(cr);
        // Cairo may hold back drawing, so a surface must be flushed before its pixels are read
        // directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RecolourOurs)
    ->Name("recolour_1024/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_RecolourPeer(benchmark::State& state) {
    auto& big = bigColourable();
    // Allocated once and fully overwritten by each iteration, so no clearing is needed.
    std::vector<std::uint8_t> out(1024 * 1024 * 4);
    int turn = 0;
    for (auto _ : state) {
        const auto& tile = *big.tiles[turn++ % 2];
        const int tw = tile.pixelWidth(), th = tile.pixelHeight();
        for (int y = 0; y < 1024; ++y) {
            const std::uint8_t* a = big.image->pixelAt(0, y);
            std::uint8_t* d = out.data() + std::size_t(y) * 1024 * 4;
            for (int x = 0; x < 1024; ++x) {
                // The swatch is tiled by the remainder of the position, from the top left corner:
                // with a 64-pixel tile, x = 130 reads column 2.
                const std::uint8_t* p = tile.pixelAt(x % tw, y % th);
                const int av = a[x * 4 + 3];
                for (int c = 0; c < 4; ++c)
                    d[x * 4 + c] = std::uint8_t((p[c] * av + 127) / 255);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RecolourPeer)
    ->Name("recolour_1024/peer-cpu-loop")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// ---- the chooser

using StickerClock = std::chrono::steady_clock;

double stickerMillisecondsSince(StickerClock::time_point start) {
    return std::chrono::duration<double, std::milli>(StickerClock::now() - start).count();
}

// False for a grid with no visible cells. Before its first layout a grid has none, and "all of
// them show a picture" would be true at once and end the wait too early. A missing cell or one of
// another class counts as not ready too.
bool visibleCellsShowPictures(tintora::VRNArtWorkCollectionView& grid) {
    auto visible = grid.indexPathsForVisibleItems();
    if (visible.empty()) return false;
    for (const auto& ip : visible) {
        auto cell =
            std::dynamic_pointer_cast<tintora::ArtWorkCollectionViewCell>(grid.cellForItemAtIndexPath(ip));
        if (!cell || !cell->imgView || !cell->imgView->image()) return false;
    }
    return true;
}

struct ChooserHost {
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    ChooserHost() {
        setUpStickerCanvas();
        // The loop runs on real time, so its delays pass at the rate the benchmark's steady clock
        // measures.
        platform::foundation::RunLoop::main().useRealClock();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Draws the empty window once here, so the first chooser is not charged for the window's
        // own first frame.
        window->renderDirty();
        // The bundled snapshot's sticker packs are answered from the packaged folders, as
        // the app does offline.
        platform::net::WebImageManager::shared().addEmbeddedSource(
            tintora::ShopInfoCenter::shared().baseURLForKey("artworks"),
            stickerBenchResources() / "content" / "artworks");
    }
    // One pass of the app's loop. Due work runs before layout and drawing, so a picture delivered
    // in this pass is also drawn in it.
    void turn() {
        platform::foundation::RunLoop::main().runDue();
        window->layoutIfNeededRecursive();
        window->renderDirty();
    }
    // Runs the loop until `done` or 10 s.
    template <class F> void runUntil(F&& done) {
        // The condition is tested before the first turn, so a wait already satisfied costs
        // nothing. Running out of time ends it just as quietly as success does; it then shows as a
        // time near 10,000 ms.
        const auto start = StickerClock::now();
        while (!done() && stickerMillisecondsSince(start) < 10'000) {
            turn();
            // Leaves the processor to threads that load pictures. It also limits how finely the
            // wait is measured, to about 0.2 ms plus the length of a turn.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

ChooserHost& chooserHost() {
    static ChooserHost host;
    return host;
}

// A new chooser, with no pictures in memory, presented until its first page's visible cells
// show their pictures; the iteration's time is that wait.
std::shared_ptr<tintora::VRNArtWorkViewController> presentFreshChooser(ChooserHost& host,
                                                                       benchmark::State& state) {
    // The old chooser and the pictures in memory go before the clock starts, so the clean-up is
    // not timed and no picture is left over from the iteration before.
    tintora::VRNArtWorkViewController::resetSharedInstance();
    platform::net::WebImageManager::shared().clearMemory();
    const auto start = StickerClock::now();
    auto picker = tintora::VRNArtWorkViewController::sharedInstance();
    picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    host.root->presentViewController(picker, false);
    host.window->layoutIfNeededRecursive();
    host.window->renderDirty();
    // The page may have no grid yet, so the pointer is tested before the cells are looked at.
    host.runUntil(
        [&] { return picker->gridForPage(0) && visibleCellsShowPictures(*picker->gridForPage(0)); });
    // In seconds, hence the division by 1000. The benchmarks calling this must be registered with
    // UseManualTime() and call it once per iteration.
    state.SetIterationTime(stickerMillisecondsSince(start) / 1000);
    return picker;
}

void BM_PickerFirstPage(benchmark::State& state) {
    auto& host = chooserHost();
    tintora::ArtworkDataController::sharedInstance().resetForTesting();
    std::size_t shown = 0;
    for (auto _ : state) {
        auto picker = presentFreshChooser(host, state);
        shown = picker->gridForPage(0) ? picker->gridForPage(0)->indexPathsForVisibleItems().size() : 0;
        // Dismissed after the time was set, so closing is not counted. The turn lets the dismissal
        // finish before the next chooser is presented on the same root.
        picker->dismissViewController(false);
        host.turn();
    }
    state.counters["cells"] = double(shown);
    tintora::VRNArtWorkViewController::resetSharedInstance();
}
// One opening per repetition, nine repetitions: the whole function runs again for each, so the
// packs are reset each time too.
BENCHMARK(BM_PickerFirstPage)
    ->Name("picker_first_page")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The chooser opened with the packaged pack and N catalogue packs of 8 stickers each: from
// presenting it until the first page's visible cells show their pictures (the grids made:
// counter "grids"; cells made: "cells").
void BM_PickerManyPacks(benchmark::State& state) {
    auto& host = chooserHost();
    auto& packs = tintora::ArtworkDataController::sharedInstance();
    packs.resetForTesting();
    std::string items;
    // Writes the catalogue as JSON text, with a comma before each entry but the first. For two
    // packs: {"category": "Pack0", "items": 8}, {"category": "Pack1", "items": 8}.
    for (long i = 0; i < state.range(0); ++i)
        items +=
            std::string(i ? ", " : "") + R"({"category": "Pack)" + std::to_string(i) + R"(", "items": 8})";
    packs.applyNodeValue(*platform::foundation::Json::parse(R"({"items": [)" + items + "]}"));
    // One more than the catalogue's packs, for the packaged one: 1000 give 1001. Without the check
    // a refused catalogue would be timed as a chooser with hardly any pages.
    if (packs.getArkworkPackCount() != std::size_t(state.range(0)) + 1) {
        state.SkipWithError("the packs were not taken");
        return;
    }
    std::size_t grids = 0, cells = 0;
    for (auto _ : state) {
        auto picker = presentFreshChooser(host, state);
        // Counted after the first page is ready, to show how many grids and cells the opening made
        // for that number of packs.
        grids = picker->arrViews.size();
        cells = 0;
        for (const auto& grid : picker->arrViews)
            cells += grid->visibleCells().size();
        picker->dismissViewController(false);
        host.turn();
    }
    state.counters["grids"] = double(grids);
    state.counters["cells"] = double(cells);
    tintora::VRNArtWorkViewController::resetSharedInstance();
    packs.resetForTesting();
}
// Two sizes a factor of ten apart, so the two times show how the opening grows with the number of
// packs.
BENCHMARK(BM_PickerManyPacks)
    ->Name("picker_open_packs")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_PickerThreePacksMemory(benchmark::State& state) {
    auto& host = chooserHost();
    auto& packs = tintora::ArtworkDataController::sharedInstance();
    packs.resetForTesting();
    double bytes = 0;
    for (auto _ : state) {
        tintora::VRNArtWorkViewController::resetSharedInstance();
        platform::net::WebImageManager::shared().clearMemory();
        auto picker = tintora::VRNArtWorkViewController::sharedInstance();
        picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
        host.root->presentViewController(picker, false);
        // The chooser is already open with the packaged pack alone when the two others arrive, so
        // this also goes through its update while on screen.
        host.turn();
        packs.applyNodeValue(*platform::foundation::Json::parse(
            R"({"items": [{"category": "Party", "items": 12}, {"category": "Doodles", "colorable": true,
                          "items": 16}]})"));
        host.turn();
        // Every page in turn, each grid scrolled through to its end and back.
        const long pages = long(packs.getArkworkPackCount());
        for (long page = 0; page < pages; ++page) {
            picker->tabToolPressed(page);
            auto shown = picker->gridForPage(page);
            if (!shown) {
                state.SkipWithError("no grid on the page of the tab pressed");
                return;
            }
            // Waits before the content size is read below, as the grid must have been laid out and
            // filled for that.
            host.runUntil([&] { return visibleCellsShowPictures(*shown); });
            auto& grid = *shown;
            // The furthest useful scroll offset: a 400-point grid with 1000 points of content
            // gives 600. When everything fits, the difference is negative and 0 is used. The
            // half-height steps make neighbouring positions overlap, so no row is passed over
            // between them.
            const double end = std::max(0.0, grid.contentSize().height - grid.bounds().height());
            for (double y = 0; y <= end + 1; y += grid.bounds().height() / 2) {
                grid.setContentOffset({0, std::min(y, end)}, false);
                host.runUntil([&] { return visibleCellsShowPictures(grid); });
            }
            grid.setContentOffset({0, 0}, false);
            host.runUntil([&] { return visibleCellsShowPictures(grid); });
        }
        // What the cells and the image cache hold, each picture once.
        std::set<const graphics::Image*> held;
        bytes = 0;
        // A cell and the cache can hold the same picture object, so pictures are told apart by
        // address and a repeat adds nothing. Null is passed over, which lets both loops below hand
        // in whatever they find.
        auto count = [&](const graphics::ImagePtr& image) {
            if (image && held.insert(image.get()).second) bytes += double(image->byteCount());
        };
        for (const auto& grid : picker->arrViews)
            for (const auto& cell : grid->visibleCells())
                if (auto artwork = std::dynamic_pointer_cast<tintora::ArtWorkCollectionViewCell>(cell))
                    count(artwork->imgView->image());
        // Asks the cache for each sticker of each pack by its address; one that is not in memory
        // comes back null and adds nothing.
        for (long page = 0; page < pages; ++page)
            for (long n = 0; n < long(packs.numberOfFilesInCategory(std::size_t(page))); ++n)
                count(platform::net::WebImageManager::shared().imageFromMemoryCache(
                    picker->getArtworkImageURLofCategory(page, n)));
        // Only after the count, since closing the chooser could release pictures that belong in
        // it.
        picker->dismissViewController(false);
        host.turn();
    }
    // Divided by 1,048,576, so the budget of 64 stands for 67,108,864 bytes.
    state.counters["MB"] = bytes / (1 << 20);
    packs.resetForTesting();
    tintora::VRNArtWorkViewController::resetSharedInstance();
}
// A single pass, as the result is the "MB" counter; the time reported beside it includes the waits
// and the scrolling.
BENCHMARK(BM_PickerThreePacksMemory)
    ->Name("picker_three_packs_memory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
