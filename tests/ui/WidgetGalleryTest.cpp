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

#include <filesystem>
#include <fstream>

using namespace uitest;
using namespace tintora;
namespace fs = std::filesystem;

TEST_F(WidgetTest, GalleryScreenshotShowsEveryWidget) {
    platform_test::TempDir sandbox("widget-gallery");
    platform::foundation::Sandbox::setRoot(sandbox.path());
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

    advance(0.5);
    window->layoutIfNeededRecursive();
    auto shot = window->renderImage();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(isNonBlank(shot));
    const fs::path file = platform::foundation::Sandbox::tmp() / "widget-gallery.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(platform::graphics::ImageCodec::pngData(shot).data()),
               std::streamsize(platform::graphics::ImageCodec::pngData(shot).size()));
    EXPECT_GT(fs::file_size(file), 1000u);

    for (ViewPtr v : std::vector<ViewPtr>{tabs, light, container, button, square, slider, labelled, strip,
                                          loading, picker, bar})
        EXPECT_TRUE(isNonBlank(v->snapshotImage(1.0))) << v->className();
    ResizeableContainerView::resetForTesting();
}
