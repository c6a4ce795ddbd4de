// The final picture draws the photo straight from its pixels; it must stay the very
// picture the view renderer gives for the same canvas, overlays and all.

#include "projects/services/CanvasViewToSave.h"

#include "text/StyleController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace tintora;
namespace ui = platform::ui;
using platform::graphics::ImagePtr;

// Builds an opaque photo whose colour depends on the position, so a shift, flip or wrong crop
// changes the bytes. Red grows with x and green with y: at x = 80 of 160, red is 80 * 255 / 160 =
// 127. As x stays below w, the quotient stays below 255. The exclusive or in blue varies from
// pixel to pixel, which shows differences in sampling that a smooth ramp could hide.
ImagePtr canvasSaveGradientPhoto(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x ^ y) & 0xff);
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Draws the same canvas along two paths, imageFromCanvasForRect and the general view renderer, and
// allows no difference in any byte. A change to the scaling, blending or rounding of one path has
// to be matched in the other.
TEST(CanvasViewToSave, DirectPictureEqualsTheViewRenderersPixelForPixel) {
    struct Case {
        const char* name;
        int photoW, photoH;
        ui::Rect canvas;
        bool rotatePhotoView; // the photo's view no longer plain: the renderer draws it
        ui::ContentMode mode = ui::ContentMode::ScaleAspectFill;
    };
    // The second case scales by the larger ratio, 131 / 140, which makes the photo about 281 wide
    // and crops some 108 columns to reach 173. The last scales by 150 / 300, so the photo is 70
    // high and leaves bands of 40 above and below.
    const Case cases[] = {
        {"same size", 160, 120, ui::Rect(0, 0, 160, 120), false},
        {"aspect fill scales and crops", 300, 140, ui::Rect(0, 0, 173, 131), false},
        {"photo view turned", 200, 200, ui::Rect(0, 0, 150, 150), true},
        {"aspect fit leaves clear bands", 300, 140, ui::Rect(0, 0, 150, 150), false,
         ui::ContentMode::ScaleAspectFit},
    };
    for (const auto& c : cases) {
        auto view = CanvasViewToSave::initWithFrame(c.canvas);
        view->setOriginalImage(canvasSaveGradientPhoto(c.photoW, c.photoH));
        view->imgViewBackgroundImage->contentMode = c.mode;
        if (c.rotatePhotoView) view->imgViewBackgroundImage->setTransform(ui::AffineTransform::rotation(0.2));
        // The turn and the alpha of 0.7 give the sticker slanted, blended edges, where two ways of
        // drawing would differ first.
        auto sticker = ui::View::create(ui::Rect(0, 0, 50, 30));
        sticker->setBackgroundColor(ui::Color(0.9, 0.2, 0.1, 1));
        sticker->setTransform(ui::AffineTransform::rotation(0.6));
        sticker->setAlpha(0.7);
        sticker->setCenter({c.canvas.width() * 0.6, c.canvas.height() * 0.4});
        view->addSubview(sticker);
        // The fractional origin makes the edges cover pixels only in part, so their rounding is
        // compared as well.
        auto label = ui::View::create(ui::Rect(10.5, 20.25, 40, 12));
        label->setBackgroundColor(ui::Color(1, 1, 1, 0.5));
        view->addSubview(label);

        auto direct = view->imageFromCanvasForRect(view->bounds());
        // Scale 1.0 gives one pixel per point, the size the direct picture is expected to have.
        auto rendered = ui::ViewRenderer::snapshot(*view, 1.0);
        ASSERT_TRUE(direct && rendered) << c.name;
        ASSERT_EQ(direct->pixelWidth(), rendered->pixelWidth()) << c.name;
        ASSERT_EQ(direct->pixelHeight(), rendered->pixelHeight()) << c.name;
        // Counts rows, not pixels. The size checks above must stop the test first, since memcmp
        // reads the direct picture's row length from both images.
        int differing = 0;
        for (int y = 0; y < direct->pixelHeight(); ++y)
            differing += std::memcmp(direct->pixelAt(0, y), rendered->pixelAt(0, y),
                                     std::size_t(direct->pixelWidth()) * 4) != 0;
        EXPECT_EQ(differing, 0) << c.name << ": rows that differ";
    }
}

// The ink (dark pixels) of a picture: its bounding box in pixels.
struct Ink {
    // The start values are an empty box turned inside out, so the first dark pixel sets all four
    // sides. A maxX still at -1 means that no ink was found, and the sizes and centres must not be
    // used then.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    // The sides are inclusive, hence the 1: ink from column 10 to 19 is 10 wide with its middle at
    // 15.
    double width() const { return maxX - minX + 1; }
    double height() const { return maxY - minY + 1; }
    double midX() const { return (minX + maxX + 1) / 2.0; }
    double midY() const { return (minY + maxY + 1) / 2.0; }
};
Ink inkOf(const ImagePtr& image) {
    Ink ink;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const std::uint8_t* p = image->pixelAt(x, y);
            // A pixel counts as ink when at least one colour channel is below 128. Alpha is not
            // looked at, so the ground must be opaque and light, as the white photo and the white
            // source view are.
            if (std::min({p[0], p[1], p[2]}) >= 128) continue;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

ImagePtr whitePhoto(int w, int h) {
    return platform::graphics::Image::create(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255));
}

// Lays out a text item on a small canvas, has it redrawn on an output of up to 2048 pixels, and
// compares the ink with the small canvas rendered at the same scale. The boxes are compared
// instead of the bytes, because the two texts are rasterised differently.
TEST(CanvasViewToSave, TextIsRedrawnAtTheOutputSizeWithItsTurnForEveryCanvasShape) {
    platform::graphics::Font::registerFontsInFolder(
        (std::filesystem::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
    struct Case {
        const char* name;
        ui::Size canvas;
        int outW, outH;
        double degrees;
    };
    // The longer side fills the 2048 box: 360 x 270 is enlarged by 2048 / 360, about 5.69, which
    // gives 2048 x 1536.
    const Case cases[] = {
        {"square", {300, 300}, 2048, 2048, 0}, {"square turned", {300, 300}, 2048, 2048, 90},
        {"4:3", {360, 270}, 2048, 1536, 0},    {"4:3 turned", {360, 270}, 2048, 1536, 30},
        {"3:4", {270, 360}, 1536, 2048, -90},  {"3:4 small turn", {270, 360}, 1536, 2048, 12},
    };
    auto& store = StyleController::sharedInstance();
    for (const auto& c : cases) {
        // The style store is shared, so the previous case's item and canvas size would otherwise
        // carry over.
        store.resetStyleContainer();
        store.setCanvasSize(c.canvas);
        store.setCanvasMaskSize(c.canvas);
        auto source = ui::View::create(ui::Rect(ui::Point{}, c.canvas));
        source->setBackgroundColor(ui::Color::white());
        auto item = store.addNewButtonPressed(nullptr);
        item = store.updateStyleContainerViewBy(item->uniqueIdentifier, "WIDE TEXT", false, 1);
        ASSERT_TRUE(item) << c.name;
        auto container = item->viewStyleContainer;
        container->setTransform(ui::AffineTransform::rotation(c.degrees * M_PI / 180));
        // Off centre, and differently on each axis, so that text simply centred or with x and y
        // exchanged misses its place. On 360 x 270 this is (162, 148.5).
        container->setCenter({c.canvas.width * 0.45, c.canvas.height * 0.55});
        source->addSubview(container);
        ResizeableContainerView::deselectAllContainerView();
        source->layoutIfNeeded();

        const ui::Size out = CanvasViewToSave::outputSizeForBox({2048, 2048}, c.canvas);
        ASSERT_EQ(out.width, c.outW) << c.name;
        ASSERT_EQ(out.height, c.outH) << c.name;
        // One factor serves both axes because the output keeps the canvas's proportions, as the
        // size checks above confirm.
        const double k = out.width / c.canvas.width;
        auto view = CanvasViewToSave::initWithFrame(ui::Rect(ui::Point{}, out));
        view->setOriginalImage(whitePhoto(c.outW, c.outH));
        view->insertStickersAndTextFrom(*source);
        auto picture = view->imageFromCanvasForRect(view->bounds());
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->pixelWidth(), c.outW) << c.name;
        EXPECT_EQ(picture->pixelHeight(), c.outH) << c.name;

        // What the screen shows, rasterised at the output's scale: the text must land at the same
        // place, with the same turn and extent (a copy enlarged from the screen, left unturned or
        // sized by the wrong axis all move these).
        // Only the text: the container's frame and handles are not part of the picture.
        for (const auto& part : container->subviews())
            if (part != container->contentView) part->setHidden(true);
        // The frame and handles are removed only now, after the picture was made, so the picture
        // had to leave them out by itself.
        container->setBorderWidth(0);
        const Ink drawn = inkOf(picture), shown = inkOf(ui::ViewRenderer::snapshot(*source, k));
        // An empty box would give meaningless widths below, so both pictures must have ink first.
        ASSERT_GE(drawn.maxX, 0) << c.name << ": no text drawn";
        ASSERT_GE(shown.maxX, 0) << c.name;
        // The margin is a share of the text's size plus 4 pixels for edges: for text 1000 pixels
        // wide, the middle may be off by 24 and the width by 44.
        EXPECT_NEAR(drawn.midX(), shown.midX(), 0.02 * shown.width() + 4) << c.name;
        EXPECT_NEAR(drawn.midY(), shown.midY(), 0.02 * shown.height() + 4) << c.name;
        EXPECT_NEAR(drawn.width(), shown.width(), 0.04 * shown.width() + 4) << c.name;
        EXPECT_NEAR(drawn.height(), shown.height(), 0.04 * shown.height() + 4) << c.name;
        // Sharp, not enlarged: edge pixels are mostly fully dark or fully light.
        int between = 0, dark = 0;
        // Only the ink's box is scanned. A glyph drawn at full size has mid-grey pixels just along
        // its outline, while one enlarged more than five times would spread each edge over several
        // pixels and raise their count. Green alone is enough for judging the grey level.
        for (int y = drawn.minY; y <= drawn.maxY; ++y)
            for (int x = drawn.minX; x <= drawn.maxX; ++x) {
                const int v = picture->pixelAt(x, y)[1];
                dark += v < 64;
                between += v >= 64 && v < 192;
            }
        EXPECT_LT(between, dark / 2) << c.name << ": text drawn soft, as if scaled up";
    }
    // Leaves the shared store empty for the tests that run after this one in the same process.
    store.resetStyleContainer();
}

} // namespace
