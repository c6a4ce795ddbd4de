// The photo editor's filter chain: its topology, the preview and the full-size render
// against the CPU chain, what is shown when, and that it frees what it made.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/VRNFilterManager.h"
#include "photoeditor/VRZoomableImageView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Screen.h"
#include "tests/support/FilterReference.h"
#include "tests/support/PhotoEditReference.h"
#include "tests/support/platform/RealTimeBound.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include <cstdio>

namespace tintora {
namespace {

namespace gl = platform::gl;
using platform::graphics::ImagePtr;

ImagePtr packagedLook(int category, int filter) {
    char name[16];
    std::snprintf(name, sizeof name, "lookup%02d", filter);
    auto path = platform::foundation::Bundle::main().pathForResource(
        name, "png", "content/filters/" + std::to_string(category));
    auto decoded = platform::graphics::ImageCodec::decodeFile(path);
    return decoded ? decoded.image : nullptr;
}

// One setting of every tool, off its default, as the editor's panels would set it.
PhotoEditParams busyParams() {
    PhotoEditParams p;
    p.tunes = Tune::CreateTunes();
    p.setTuneValue(TuneKindBrightness, 0.04f);
    p.setTuneValue(TuneKindSaturation, 1.2f);
    p.setTuneValue(TuneKindContrast, 1.1f);
    p.setTuneValue(TuneKindHue, 12);
    p.setTuneValue(TuneKindSharpen, 0.3f);
    p.setTuneValue(TuneKindWarmify, 5600);
    p.setTuneValue(TuneKindTint, 12);
    p.setTuneValue(TuneKindRGB, 1.05f);
    p.setTuneValue(TuneKindShadow, 0.3f);
    p.setTuneValue(TuneKindHighlights, 0.8f);
    p.setTuneValue(TuneKindExposure, 0.1f);
    p.curves[PhotoEditParams::CurveComposite] = {{0, 0}, {0.25, 0.2}, {0.5, 0.5}, {0.75, 0.82}, {1, 1}};
    p.curves[PhotoEditParams::CurveRed] = {{0, 0.03}, {0.5, 0.53}, {1, 1}};
    p.vignette = {{0.45, 0.5}, 0, 0.3, 0.1, -0.5};
    p.lensBlur = {20, {0.5, 0.45}, 0.25, 0.12, {{0.5, 0.45}, 0, 0.25, 0, -0.3}};
    return p;
}

class PEAllEditManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl::FilterContext::shared().isAvailable())
            GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    // A view of `w` x `h` points at scale 2.
    static std::shared_ptr<gl::FilterImageView> view(double w, double h) {
        auto v = gl::FilterImageView::create({{0, 0}, {w, h}});
        v->contentScaleFactor = 2;
        return v;
    }
};

TEST_F(PEAllEditManagerTest, ChainRunsLookupThenTheThirteenFiltersInOrder) {
    PEAllEditManager m;
    const auto& f = m.filters();
    // Group members in the group's own order.
    const std::vector<std::shared_ptr<gl::FilterTarget>> members = {
        f.hueFilter,      f.saturationFilter, f.brightnessFilter,  f.contrastFilter, f.shadowFilter,
        f.exposureFilter, f.warmifyFilter,    f.rgbFilter,         f.sharpenFilter,  f.toneCurveFilter,
        f.vignetteFilter, f.blurFilter,       f.blurVignetteFilter};
    ASSERT_EQ(f.groupFilter->filterCount(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(f.groupFilter->filterAtIndex(i), members[i]) << i;
    EXPECT_NE(f.vignetteFilter, f.blurVignetteFilter);
    // Processing order: each filter's one target is the next.
    const std::vector<std::shared_ptr<gl::FilterOutput>> order = {
        f.brightnessFilter, f.saturationFilter, f.hueFilter,      f.warmifyFilter,
        f.exposureFilter,   f.shadowFilter,     f.rgbFilter,      f.sharpenFilter,
        f.contrastFilter,   f.toneCurveFilter,  f.vignetteFilter, f.blurFilter};
    const std::vector<std::shared_ptr<gl::FilterTarget>> next = {
        f.saturationFilter, f.hueFilter,      f.warmifyFilter, f.exposureFilter,
        f.shadowFilter,     f.rgbFilter,      f.sharpenFilter, f.contrastFilter,
        f.toneCurveFilter,  f.vignetteFilter, f.blurFilter,    f.blurVignetteFilter};
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto targets = order[i]->targets();
        ASSERT_EQ(targets.size(), 1u) << i;
        EXPECT_EQ(targets[0].first, next[i]) << i;
    }
    ASSERT_EQ(f.lookupFilter->targets().size(), 1u);
    EXPECT_EQ(f.lookupFilter->targets()[0].first, f.groupFilter);
    ASSERT_EQ(f.groupFilter->initialFilters().size(), 1u);
    EXPECT_EQ(f.groupFilter->initialFilters()[0], f.brightnessFilter);
    EXPECT_EQ(f.groupFilter->terminalFilter(), f.blurVignetteFilter);

    auto v = view(100, 80);
    m.setEditingImage(filterref::testPattern(40, 30));
    m.changeLookupImage(filterref::identityLookupImage());
    m.setGpuImageView(v);
    ASSERT_EQ(f.blurVignetteFilter->targets().size(), 1u);
    EXPECT_EQ(f.blurVignetteFilter->targets()[0].first, v);
    // Photo at input 0, table at input 1.
    EXPECT_EQ(f.stillImage->targets()[0].second, 0);
    EXPECT_EQ(f.lookupImage->targets()[0].second, 1);
}

TEST_F(PEAllEditManagerTest, FullSizeRenderMatchesTheCpuChain) {
    const int w = 2048, h = 1536;
    const auto photo = filterref::photoLike(w, h);
    const auto look = packagedLook(3, 2);
    ASSERT_TRUE(look);
    PEAllEditManager m;
    m.setEditingImage(photo);
    m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
    auto v = view(187.5, 150);
    m.setGpuImageView(v);
    m.setParams(PhotoEditParams{}); // the tools' defaults: the lens blur off

    // Defaults and the identity table give the photo back.
    auto plain = m.getEditedImage();
    ASSERT_TRUE(plain);
    EXPECT_LE(filterref::compare(plain, photo).maximum, 2);

    // A look, every tune off its default, bent curves, vignette and lens blur; asked for
    // before any apply, then again after one: the same image, the photo's size.
    auto settings = busyParams();
    settings.look = look;
    m.setParams(settings);
    auto edited = m.getEditedImage();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->pixelWidth(), w);
    EXPECT_EQ(edited->pixelHeight(), h);
    auto expected = filterref::toImage(
        filterref::photoEditChain(filterref::fromImage(photo), filterref::fromImage(look), settings));
    // Both round to 8 bits where a pass ends; where they round a level apart (a value
    // within a hair of half a level), the sharpening and the curves after it widen the gap.
    auto diff = filterref::compare(edited, expected);
    EXPECT_LE(diff.mean, 0.5);
    EXPECT_GE(diff.withinFraction(3), 0.999);
    EXPECT_LE(diff.maximum, 8);

    m.apply(settings);
    EXPECT_EQ(filterref::compare(m.getEditedImage(), edited).maximum, 0);
}

TEST_F(PEAllEditManagerTest, TheIdentityTableIsSkippedAndAnyOtherTableStillApplies) {
    const auto photo = filterref::photoLike(320, 240);
    const auto look = packagedLook(3, 2);
    const auto identity = VRNFilterManager::fallbackLookupImage();
    ASSERT_TRUE(look && identity);
    // The same levels fetched as another image (filter 0 of a category) count as identity.
    std::vector<std::uint8_t> copy(identity->data(),
                                   identity->data() + std::size_t(identity->stride()) * 512);
    const auto fetchedIdentity = platform::graphics::Image::create(512, 512, std::move(copy));
    PEAllEditManager m;
    m.setEditingImage(photo);
    m.setGpuImageView(view(80, 60));
    m.setParams(PhotoEditParams{}); // the tools' defaults: the lens blur off
    const auto withLook = [&] {
        m.changeLookupImage(look);
        return m.getEditedImage();
    }();
    ASSERT_TRUE(withLook);
    EXPECT_GT(filterref::compare(withLook, photo).maximum, 10);
    // Back and forth: the photo comes back exactly, and the look applies again after it.
    struct Step {
        const char* name;
        ImagePtr table;
        bool identity;
    };
    for (const Step& step :
         {Step{"packaged identity", identity, true}, Step{"look", look, false},
          Step{"fetched identity", fetchedIdentity, true}, Step{"look again", look, false}}) {
        m.changeLookupImage(step.table);
        EXPECT_EQ(m.skipsLookup(), step.identity) << step.name;
        m.applyAllFiltersToEditingImage();
        auto out = m.getEditedImage();
        ASSERT_TRUE(out) << step.name;
        EXPECT_EQ(filterref::compare(out, step.identity ? photo : withLook).maximum, 0) << step.name;
    }
}

TEST_F(PEAllEditManagerTest, PreviewAtAQuarterMatchesTheFullRenderReducedByArea) {
    const int w = 2048, h = 1536;
    const auto photo = filterref::photoLike(w, h);
    PEAllEditManager m;
    m.setEditingImage(photo);
    m.changeLookupImage(packagedLook(4, 2));
    auto v = view(256, 192); // 512 x 384 pixels: a quarter of the photo
    m.setGpuImageView(v);
    m.apply(busyParams());
    platform::foundation::dispatch::settle();
    auto preview = v->image();
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->pixelWidth(), 512);
    ASSERT_EQ(preview->pixelHeight(), 384);
    auto reduced = platform::graphics::ImageUtils::resize(m.getEditedImage(), 512, 384);
    auto diff = filterref::compare(preview, reduced);
    EXPECT_LE(diff.mean, 1.5);
    EXPECT_GE(diff.withinFraction(4), 0.99);
}

TEST_F(PEAllEditManagerTest, ShownFrameFollowsApplyOnlyAtThePreviewSize) {
    // A photo of scale 2: its pixels, not its points, size the filters and the render.
    auto photo = filterref::photoLike(400, 300)->withScale(2.0);
    PEAllEditManager m;
    m.setEditingImage(photo);
    EXPECT_EQ(m.szStillImage.width, 400);
    EXPECT_EQ(m.szStillImage.height, 300);
    m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
    auto v = view(50, 40); // 100 x 80 pixels
    m.setGpuImageView(v);
    m.applyAllFiltersToEditingImage();
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(v->image());
    EXPECT_EQ(v->image()->pixelWidth(), 100);
    EXPECT_EQ(v->image()->pixelHeight(), 75);
    auto shown = v->image();

    // A new table without an apply leaves the frame; the full-size render is not shown;
    // the next apply (a slider move) renders at the preview size again.
    m.changeLookupImage(packagedLook(1, 1));
    platform::foundation::dispatch::settle();
    EXPECT_EQ(v->image(), shown);
    auto full = m.getEditedImage();
    EXPECT_EQ(full->pixelWidth(), 400);
    platform::foundation::dispatch::settle();
    EXPECT_EQ(v->image(), shown);
    EXPECT_EQ(v->shownFrameCount(), 1);
    PhotoEditParams brighter;
    brighter.setTuneValue(TuneKindBrightness, 0.1f);
    m.apply(brighter);
    platform::foundation::dispatch::settle();
    EXPECT_EQ(v->shownFrameCount(), 2);
    EXPECT_EQ(v->image()->pixelWidth(), 100);
    EXPECT_EQ(m.filters().stillImage->renderWidth(), 100);
    // The new table shows now: black and white.
    const std::uint8_t* p = v->image()->pixelAt(50, 40);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

// Preview runs start from the looked-up photo of the run before while the photo, the table
// and the preview size stay: such a run draws fewer passes and shows what a new chain with
// the same settings shows; a new table, photo or size is looked up again.
TEST_F(PEAllEditManagerTest, PreviewRunsReuseTheLookedUpPhotoOnlyWhileItStillHolds) {
    const auto photo = filterref::photoLike(320, 240), pattern = filterref::testPattern(320, 240);
    // Two real looks: the identity table is not looked up at all.
    const auto firstTable = packagedLook(3, 2), greyTable = packagedLook(1, 1);
    ASSERT_TRUE(firstTable && greyTable);
    const auto bend = [](PEAllEditManager& m, double mid) {
        PhotoEditParams p;
        p.curves[PhotoEditParams::CurveGreen] = {{0, 0}, {0.5, mid}, {1, 1}};
        m.setParams(p);
    };
    const auto freshPreview = [&](const ImagePtr& image, const ImagePtr& table, double side, double mid) {
        PEAllEditManager fresh;
        fresh.setEditingImage(image);
        fresh.changeLookupImage(table);
        bend(fresh, mid);
        auto v = view(side, side);
        fresh.setGpuImageView(v);
        fresh.applyAllFiltersToEditingImage();
        platform::foundation::dispatch::settle();
        return v->image();
    };
    PEAllEditManager m;
    m.setEditingImage(photo);
    m.changeLookupImage(firstTable);
    auto v = view(80, 80);
    m.setGpuImageView(v);
    bend(m, 0.6);
    EXPECT_FALSE(m.hasLookedUpPreview());
    const auto passes = [&] {
        const auto before = gl::FilterContext::passesDrawn();
        m.applyAllFiltersToEditingImage();
        platform::foundation::dispatch::settle();
        return gl::FilterContext::passesDrawn() - before;
    };
    const auto lookedUp = passes();
    EXPECT_TRUE(m.hasLookedUpPreview());

    bend(m, 0.7);
    EXPECT_LT(passes(), lookedUp);
    EXPECT_EQ(filterref::compare(v->image(), freshPreview(photo, firstTable, 80, 0.7)).maximum, 0);

    struct Change {
        const char* what;
        std::function<void()> apply;
        ImagePtr image, table;
        double side;
    };
    const Change changes[] = {
        {"table", [&] { m.changeLookupImage(greyTable); }, photo, greyTable, 80},
        {"photo", [&] { m.setEditingImage(pattern); }, pattern, greyTable, 80},
        {"size",
         [&] {
             v->setFrame({{0, 0}, {60, 60}});
         },
         pattern, greyTable, 60},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_EQ(passes(), lookedUp);
        EXPECT_EQ(filterref::compare(v->image(), freshPreview(change.image, change.table, change.side, 0.7))
                      .maximum,
                  0);
    }
}

TEST_F(PEAllEditManagerTest, AbsentImagesKeepThePreviousSourcesAndAreLogged) {
    std::vector<std::string> lines;
    platform::foundation::log::setSink(
        [&](platform::foundation::log::Level, const std::string& line) { lines.push_back(line); });
    PEAllEditManager m;
    m.setEditingImage(nullptr);
    m.changeLookupImage(nullptr);
    EXPECT_EQ(m.getEditedImage(), nullptr);
    const auto photo = filterref::testPattern(64, 48);
    m.setEditingImage(photo);
    m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
    auto source = m.filters().stillImage;
    m.setEditingImage(nullptr);
    m.changeLookupImage(nullptr);
    platform::foundation::log::setSink({});
    EXPECT_EQ(m.filters().stillImage, source);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_LE(filterref::compare(m.getEditedImage(), photo).maximum, 1);
}

TEST_F(PEAllEditManagerTest, BlurVignetteDarkensAfterTheBlurSoItsEdgeIsNotBlurred) {
    // Flat grey: the blur changes nothing, so any softening of the darkening would show.
    // On a checkerboard the darkening is the vignette's own smoothstep, exactly.
    const int w = 256, h = 192;
    auto board = filterref::checkerboard(w, h, 8, 60, 190);
    PEAllEditManager m;
    m.setEditingImage(board);
    m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
    PhotoEditParams c;
    c.lensBlur = {12, {0.5, 0.5}, 0.2, 0.1, {{0.5, 0.5}, 0, 0.15, 0, -0.5}};
    m.setParams(c);
    auto out = m.getEditedImage();
    auto expected = filterref::toImage(filterref::photoEditChain(
        filterref::fromImage(board), filterref::fromImage(VRNFilterManager::fallbackLookupImage()), c));
    EXPECT_LE(filterref::compare(out, expected).maximum, 3);
    // Darkening applied before the blur would be smeared: compare with that order.
    auto sharp = filterref::fromImage(board);
    auto darkFirst = filterref::vignette(sharp, filterref::vignetteOf(c.lensBlur.darkening, w, h));
    const filterref::SelectiveBlur s = filterref::selectiveBlurOf(c.lensBlur, w, h);
    auto wrongOrder =
        filterref::toImage(filterref::selectiveMix(darkFirst, filterref::gaussianBlur(darkFirst, 12), s));
    EXPECT_GT(filterref::compare(out, wrongOrder).maximum, 10);
}

// On the editor's canvas the live view lies over the still photo. A photo whose fitted
// height is not a whole number of pixels must still leave no edge row partly uncovered:
// with lens blur and its darkening on, such a row shows the undarkened photo through.
TEST_F(PEAllEditManagerTest, CanvasEdgeRowsShowOnlyTheDarkenedPreview) {
    const double scale = platform::ui::Screen::main().scale();
    // Photos that fit to 250.625 and 249.83 points tall: neither lands on a whole pixel.
    for (const auto& [photoWidth, photoHeight] : {std::pair{600, 401}, std::pair{1501, 1000}}) {
        SCOPED_TRACE(photoWidth);
        const auto photo = filterref::checkerboard(photoWidth, photoHeight, 1, 200, 200);
        auto canvas = VRZoomableImageView::create({{0, 0}, {375, 667}});
        canvas->setupCanvasforFrame({{0, 44}, {375, 462}}, photo);
        PEAllEditManager m;
        m.setEditingImage(photo);
        m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
        m.setGpuImageView(canvas->gpuImageView);
        PhotoEditParams params;
        params.lensBlur.radius = 35;
        params.lensBlur.point = {0.5, 0.5};
        params.lensBlur.circleRadius = 0.2;
        params.lensBlur.sharpRadius = 0.1;
        params.lensBlur.darkening = {{0.5, 0.5}, 0, 0.1, 0, -0.5};
        m.apply(params);
        platform::foundation::dispatch::settle();
        ASSERT_TRUE(canvas->gpuImageView->image());
        const auto shot = canvas->snapshotImage(scale);
        ASSERT_TRUE(shot);
        const auto frame = canvas->viewImgContainer->frame();
        const int top = static_cast<int>(std::floor(frame.y() * scale));
        const int bottom = static_cast<int>(std::ceil(frame.maxY() * scale)) - 1;
        int worst = 0;
        for (int x = 2; x < shot->pixelWidth() - 2; ++x)
            for (const auto& [edge, inner] : {std::pair{top, top + 1}, std::pair{bottom, bottom - 1}})
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(
                        worst, std::abs(int(shot->pixelAt(x, edge)[ch]) - int(shot->pixelAt(x, inner)[ch])));
        // The darkening is full this far out: the rows next to the edge are its level.
        EXPECT_LT(shot->pixelAt(4, top + 1)[1], 120);
        EXPECT_LE(worst, 2);
    }
}

TEST_F(PEAllEditManagerTest, TwentyManagersLeaveTheLiveTexturesAsTheyWere) {
    auto& context = gl::FilterContext::shared();
    const auto photo = filterref::photoLike(300, 200);
    auto cycle = [&] {
        PEAllEditManager m;
        m.setEditingImage(photo);
        m.changeLookupImage(VRNFilterManager::fallbackLookupImage());
        auto v = view(60, 40);
        m.setGpuImageView(v);
        m.apply(busyParams());
        EXPECT_TRUE(m.getEditedImage());
    };
    cycle(); // programs and caches warm
    // What the warm-up started on other queues (shown frames, shared lookup tables) finishes
    // before the count is taken, so the count holds only what outlives a manager.
    for (int round = 0; round < 3; ++round) {
        platform::foundation::dispatch::settle();
        context.run([] {});
        context.purgeFramebufferCache();
    }
    const int before = context.liveTextureCount();
    for (int i = 0; i < 20; ++i)
        cycle();
    // A frame shown on the main queue hands its last reference back to the GL thread, which
    // may queue more disposals: drain both queues in turn until nothing more is released.
    // Work in flight on the pool may hand frames back later still; the bound only stops a
    // real leak from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(10);
    while (context.liveTextureCount() != before && std::chrono::steady_clock::now() < deadline) {
        platform::foundation::dispatch::settle();
        context.run([] {}); // the disposals queued on the GL thread have run
        context.purgeFramebufferCache();
        std::this_thread::yield();
    }
    EXPECT_EQ(context.liveTextureCount(), before);
}

} // namespace
} // namespace tintora
