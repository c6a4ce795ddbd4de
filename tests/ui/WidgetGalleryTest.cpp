// Renders every widget of the toolkit on one screen (a test fixture, not an app screen),
// saves the screenshot in a test sandbox, and checks each widget draws something.

#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "ui/ColorCollectionView.h"
#include "ui/ColorPickerView.h"
#include "ui/QuenbyTabToolbar.h"
#include "ui/ResizeableContainerView.h"
#include "ui/SquareButton.h"
#include "ui/UISliderWithLabel.h"
#include "ui/VRLoadingAnimationView.h"
#include "ui/VRNDesignableButton.h"
#include "ui/VRNDesignableView.h"
#include "ui/VRNSlider.h"
#include "ui/VRNTabToolbar.h"
#include "ui/VRToolBar.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace uitest;
using namespace tintora;
namespace fs = std::filesystem;

namespace {

// How far the pixel at (x, y) is from `expected`: the largest difference of red, green, blue
// (0-255), or 255 when the pixel is not opaque.
int distance(const platform::graphics::ImagePtr& image, int x, int y, const Color& expected) {
    const std::uint8_t* p = image->pixelAt(x, y);
    if (p[3] != 255) return 255;
    // Pixel bytes run blue, green, red, alpha, so the wanted values are listed in that order.
    // Adding 0.5 rounds to the nearest step: 0.85 gives 216.75 and becomes 217.
    const int want[3] = {int(expected.blue * 255 + 0.5), int(expected.green * 255 + 0.5),
                         int(expected.red * 255 + 0.5)};
    // For a wanted {0, 102, 255} and a pixel {5, 100, 250} the differences are 5, 2 and 5, and 5
    // is returned.
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(p[c] - want[c]));
    return worst;
}

// Compares all four bytes exactly, alpha included, with no tolerance. Both points must lie inside
// the image, as the coordinates are not checked here.
bool sameColour(const platform::graphics::ImagePtr& image, int x1, int y1, int x2, int y2) {
    const std::uint8_t* a = image->pixelAt(x1, y1);
    const std::uint8_t* b = image->pixelAt(x2, y2);
    return std::equal(a, a + 4, b);
}

} // namespace

// Builds the screen first, then lets the clock run and lays the views out, and only then takes
// pictures; the later pixel checks use the widgets' own snapshots rather than the full screenshot.
TEST_F(WidgetTest, GalleryScreenshotShowsEveryWidget) {
    platform_test::TempDir sandbox("widget-gallery");
    // The root has to be set before Sandbox::tmp() is asked for a folder, so that the picture
    // lands in the temporary directory.
    platform::foundation::Sandbox::setRoot(sandbox.path());
    // The reset is a static call, so what it clears belongs to the class and could carry over
    // between tests.
    ResizeableContainerView::resetForTesting();

    auto screen = View::create(window->bounds());
    screen->setBackgroundColor(Color::white(0.2));
    window->addSubview(screen);

    auto tabs = VRNTabToolbar::initWithToolInfo({"Blur", "Transition", "Vignette"});
    tabs->updateToolBarSize(375, 40);
    tabs->setFrame(Rect(0, 10, 375, 40));
    screen->addSubview(tabs);
    tabs->selectDefaultTool(1);
    auto light = VRNTabToolbar::initWithToolInfo<QuenbyTabToolbar>({"Font", "Colour", "Shadow"});
    light->updateToolBarSize(375, 40);
    light->setFrame(Rect(0, 55, 375, 40));
    screen->addSubview(light);
    light->selectDefaultTool(0);

    auto content = VRNDesignableView::create(Rect(0, 0, 100, 50));
    content->setGradientColorFrom(Color(1, 0.4, 0));
    content->setGradientColorTo(Color(0.2, 0.2, 1));
    content->setGradientColorTypeVertical(true);
    auto container = ResizeableContainerView::initWithContentView(content);
    container->setCenter(Point{110, 160});
    container->addToParentView(screen);

    auto button = VRNDesignableButton::create(Rect(230, 120, 120, 44));
    button->setGradientColorFrom(Color(0, 0.7, 0.4));
    button->setGradientColorTo(Color(0, 0.3, 0.8));
    button->setCornerRadius(10);
    button->setTitle("Designable");
    screen->addSubview(button);
    auto square = SquareButton::create(Rect(260, 170, 60, 40));
    square->setBackgroundColor(Color(0.9, 0.9, 0.2));
    square->setTitle("Sq");
    square->setTitleColor(Color::black());
    screen->addSubview(square);

    auto slider = VRNSlider::create(Rect(20, 240, 335, 31));
    slider->setValue(0.6);
    screen->addSubview(slider);
    auto labelled = UISliderWithLabel::create(Rect(20, 275, 335, 40));
    labelled->setValue(0.257f, true, false);
    screen->addSubview(labelled);

    auto strip = ColorCollectionView::initWithFrame(Rect(0, 320, 375, 60));
    screen->addSubview(strip);

    auto loading = VRLoadingAnimationView::initWithFrame(Rect(300, 390, 60, 60), 1,
                                                         {Color::white(), Color(1, 0, 0)}, Size{60, 60});
    screen->addSubview(loading);
    loading->setupAnimation();

    auto picker = ColorPickerView::create(Rect(0, 390, 290, 170));
    screen->addSubview(picker);

    auto bar = VRToolBar::initWithFrame(Rect(0, 587, 375, 80));
    screen->addSubview(bar);

    // Half a second gives the tab selections time to settle before the layout pass and the
    // picture.
    advance(0.5);
    window->layoutIfNeededRecursive();
    auto shot = window->renderImage();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(isNonBlank(shot));
    const fs::path file = platform::foundation::Sandbox::tmp() / "widget-gallery.png";
    // Data and size come from two separate encodings; the buffer of the first lives until the end
    // of the full statement, so the pointer stays valid during the write. The stream closes at the
    // same point, and the size check can then read a complete file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(platform::graphics::ImageCodec::pngData(shot).data()),
               std::streamsize(platform::graphics::ImageCodec::pngData(shot).size()));
    EXPECT_GT(fs::file_size(file), 1000u);

    // The widgets are also pictured one by one, since a blank one would go unnoticed in a
    // screenshot filled by the others.
    for (ViewPtr v : std::vector<ViewPtr>{tabs, light, container, button, square, slider, labelled, strip,
                                          loading, picker, bar})
        EXPECT_TRUE(isNonBlank(v->snapshotImage(1.0))) << v->className();

    // What each widget draws, not only that it draws. The designable view's gradient runs left
    // to right when its (inversely named) vertical flag is set; the button's keeps the default
    // top-to-bottom direction and its rounded corner lets the screen show through.
    const auto gradient = content->snapshotImage(1.0);
    ASSERT_TRUE(gradient);
    const int gw = gradient->pixelWidth(), gh = gradient->pixelHeight();
    // An edge pixel need not hold the exact end colour. With a width of 100 the blue rises by
    // about 2.55 a pixel, so 12 allows for a few pixels of drift yet still tells the two ends
    // apart.
    EXPECT_LE(distance(gradient, 0, gh / 2, Color(1, 0.4, 0)), 12);
    EXPECT_LE(distance(gradient, gw - 1, gh / 2, Color(0.2, 0.2, 1)), 12);
    EXPECT_TRUE(sameColour(gradient, gw / 2, 0, gw / 2, gh - 1)) << "one colour down each column";

    const auto designable = button->snapshotImage(1.0);
    ASSERT_TRUE(designable);
    const int bw = designable->pixelWidth(), bh = designable->pixelHeight();
    EXPECT_LE(distance(designable, bw / 2, 0, Color(0, 0.7, 0.4)), 12);
    EXPECT_LE(distance(designable, bw / 2, bh - 1, Color(0, 0.3, 0.8)), 12);
    // Both points have 12 pixels between them and their side, more than the corner radius of 10,
    // and lie 8 below the middle.
    EXPECT_TRUE(sameColour(designable, 12, bh / 2 + 8, bw - 13, bh / 2 + 8)) << "one colour along each row";
    EXPECT_LT(designable->pixelAt(0, 0)[3], 255) << "the rounded corner is cut away";

    const auto sq = square->snapshotImage(1.0);
    ASSERT_TRUE(sq);
    // Sampled near the left edge, away from the title; a flat fill needs a tolerance of just 3.
    EXPECT_LE(distance(sq, 2, sq->pixelHeight() / 2, Color(0.9, 0.9, 0.2)), 3);

    // The slider's track is filled up to the thumb at 60 % and unfilled after it.
    const auto track = slider->snapshotImage(1.0);
    ASSERT_TRUE(track);
    // On a picture 335 wide the samples fall at 33, 134, 268 and 318, while a thumb at 60 % sits
    // near 201. The wide space between 134 and 268 keeps the thumb out of the comparisons.
    const int ty = track->pixelHeight() / 2, tw = track->pixelWidth();
    EXPECT_TRUE(sameColour(track, tw / 10, ty, tw * 4 / 10, ty));
    EXPECT_TRUE(sameColour(track, tw * 8 / 10, ty, tw * 95 / 100, ty));
    EXPECT_FALSE(sameColour(track, tw * 4 / 10, ty, tw * 8 / 10, ty));

    // The colour strip and the picker show many colours, not one repeated.
    EXPECT_GE(platform_test::distinctColours(strip->snapshotImage(1.0), 3), 6);
    EXPECT_GE(platform_test::distinctColours(picker->snapshotImage(1.0), 3), 30);
    ResizeableContainerView::resetForTesting();
}
