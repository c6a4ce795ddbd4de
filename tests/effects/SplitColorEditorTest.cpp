/*
 * Drives the split colour screen from the outside: a synthetic photo and mask go into a project
 * model, the screen is pushed on the navigation stack, and time is advanced by hand between
 * touches and direct calls. Results are read back from the model, the controls, the on-screen
 * state of animated views and the canvas's counters. Tests about tabs, picking, reset, saving and
 * leaving start from open(), which lets one second pass so the opening has ended and touches work.
 * The two tests about the opening itself use make() and push by hand, so they see the screen while
 * it is still locked.
 */
#include "EditorFixture.h"

#include "effects/editors/MaskEditingVC.h"
#include "effects/editors/SplitColorVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "routing/PickerMedia.h"

#include <cmath>

namespace effectstest {

namespace ui = platform::ui;
using platform::foundation::RunLoop;

class SplitColorEditorTest : public EditorFixture {
protected:
    // The width divides by three, so the dark band of the mask covers columns 40 to 79 exactly.
    static constexpr int W = 120, H = 90;
    static Bytes photo(int w = W, int h = H) {
        Bytes v;
        // The remainders keep the sums inside a byte at any size: 60 + 99 = 159 and 90 + 99 = 189.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v.insert(v.end(), {std::uint8_t(60 + x % 100), std::uint8_t(90 + y % 100), 150, 255});
        return v;
    }
    // Subject dark: the middle third of the columns.
    static Bytes mask(int w = W, int h = H) {
        Bytes v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Integer division sets the edges: a width of 80 gives columns 26 to 52, and 384
                // gives 128 to 255.
                const std::uint8_t m = (x >= w / 3 && x < 2 * w / 3) ? 0 : 255;
                v.insert(v.end(), {m, m, m, 255});
            }
        return v;
    }
    // The screen is returned before it is pushed, so a test can still change the model its canvas
    // will be built from.
    std::shared_ptr<SplitColorVC> make() {
        auto vc = ui::make<SplitColorVC>();
        vc->projectModel = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
        return vc;
    }
    std::shared_ptr<SplitColorVC> open() {
        auto vc = make();
        push(vc);
        // The opening takes about half a second, so after one second the spread stands at 0.3 and
        // touches are on.
        advance(1);
        return vc;
    }
    static std::string label(const std::shared_ptr<SplitColorVC>& vc) {
        return vc->sliderWithLabel->sliderValue->text();
    }
    // A failed assertion here leaves only this helper, not the calling test. The waits of 0.02 s
    // let the press and release be handled, yet are short enough to catch a 0.3 s fade near its
    // start.
    void tapTab(const std::shared_ptr<SplitColorVC>& vc, const ui::TabBarItemPtr& item) {
        auto button = vc->bottomTabBar->buttonForItem(item);
        ASSERT_TRUE(button);
        touchDown(button);
        advance(0.02);
        touchUp(button);
        advance(0.02);
    }
};

TEST_F(SplitColorEditorTest, TheOpeningGrowsTheSpreadToAThirdOfAUnitWithTouchesOff) {
    auto vc = make();
    nav->pushViewController(vc, false);
    harness->settle();
    harness->window().layoutIfNeeded();
    EXPECT_FALSE(vc->view()->userInteractionEnabled);
    std::vector<int> labels;
    const double start = RunLoop::main().now();
    // A negative value means still locked. The loop ends at the first unlocked step, or after 240
    // steps, which is one second.
    double unlockedAt = -1;
    for (int i = 0; i < 240 && unlockedAt < 0; ++i) {
        // Each step is a quarter of a 60 Hz frame, so no label value can pass unseen between two
        // samples.
        harness->advance(1.0 / 240);
        // Only changes are recorded, so the size of the list counts the distinct labels. The empty
        // check must come first because back() needs an element.
        if (labels.empty() || std::to_string(labels.back()) != label(vc))
            labels.push_back(std::stoi(label(vc)));
        if (vc->view()->userInteractionEnabled) unlockedAt = RunLoop::main().now() - start;
    }
    // 0.6 per second at 60 frames a second: 30 steps of one percent, then touches are back.
    EXPECT_NEAR(unlockedAt, 31.0 / 60, 1.5 / 60);
    EXPECT_EQ(labels.size(), 31u); // "0", then 1 … 30
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
    EXPECT_EQ(labels.back(), 30);
    // The model stores the spread negated, so a slider at 0.3 is a radius of -0.3.
    EXPECT_NEAR(std::abs(vc->projectModel->radius), 0.3, 1e-6);
    EXPECT_FLOAT_EQ(vc->projectModel->blendValue, 1);
    // Coming back to the screen does not replay it.
    vc->sliderWithLabelValueChanged(0.1f);
    auto other = ui::make<ui::ViewController>();
    push(other);
    nav->popViewController(false);
    // Two seconds are longer than the whole opening; a replay would have moved the radius from 0.1
    // back to 0.3 by now.
    advance(2);
    EXPECT_NEAR(std::abs(vc->projectModel->radius), 0.1, 1e-6);
}

TEST_F(SplitColorEditorTest, ACanvasThatCannotBeBuiltStillFreesTheScreen) {
    auto vc = make();
    // One pixel beyond the device's limit makes the texture fail while the image in memory stays
    // valid.
    const int tooWide = res().device->maxTextureSize() + 1;
    vc->projectModel->originalImageModel->image = Image::create(tooWide, 1, solid(tooWide, 1, 0, 0, 0, 255));
    nav->pushViewController(vc, false);
    harness->settle();
    harness->window().layoutIfNeeded();
    ASSERT_TRUE(vc->canvasContainerView->splitColorMetalCanvasView);
    // The canvas object exists even when its textures do not; this flag is what tells the two
    // cases apart.
    EXPECT_FALSE(vc->canvasContainerView->splitColorMetalCanvasView->isReadyToDraw);
    EXPECT_FALSE(vc->view()->userInteractionEnabled);
    // No frame can be drawn here, so the unlocking must come from time passing and not from a
    // finished render.
    harness->advance(3.0);
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
}

TEST_F(SplitColorEditorTest, TabsSwitchTheSliderAndTheRaysList) {
    auto vc = open();
    ASSERT_EQ(vc->bottomTabBar->selectedItem(), vc->spreadTabBarItem);
    auto canvas = vc->canvasContainerView->splitColorMetalCanvasView;
    // The selected tab again: nothing.
    vc->animateBottomViews = false;
    tapTab(vc, vc->spreadTabBarItem);
    // The flag was cleared by hand before the tap, so finding it still clear shows that the tap on
    // the selected tab was ignored.
    EXPECT_FALSE(vc->animateBottomViews);
    EXPECT_EQ(vc->currentMode, CurrentMode::spread);

    tapTab(vc, vc->angleTabBarItem);
    EXPECT_EQ(vc->currentMode, CurrentMode::angle);
    EXPECT_EQ(label(vc), "0\u00B0");
    vc->sliderWithLabelValueChanged(0.5f);
    EXPECT_EQ(label(vc), "180\u00B0");
    // The slider covers a full turn: 0.5 reads as 180 degrees on the label and is kept as pi
    // radians in the model.
    EXPECT_NEAR(vc->projectModel->offsetAngle, M_PI, 1e-6);
    tapTab(vc, vc->colorTabBarItem);
    EXPECT_EQ(vc->sliderWithLabel->alpha(), 1); // no fade between slider tabs
    vc->sliderWithLabelValueChanged(0.5f);
    EXPECT_EQ(label(vc), "50");

    // Entering rays: the list replaces the slider and its cells pop in from a fifth.
    tapTab(vc, vc->raysTabBarItem);
    EXPECT_TRUE(vc->sliderWithLabel->isHidden());
    EXPECT_FALSE(vc->raysCollectionView->isHidden());
    auto cell = std::dynamic_pointer_cast<RaysCVCell>(find("ray4"));
    ASSERT_TRUE(cell);
    // The presentation holds the value on screen during an animation, and transform.a is its
    // horizontal scale, which climbs from 0.2 to 1.
    EXPECT_LT(cell->presentation().transform.a, 1.0);
    advance(0.35);
    EXPECT_NEAR(cell->presentation().transform.a, 1.0, 1e-6);
    auto previous = std::dynamic_pointer_cast<RaysCVCell>(find("ray2"));
    ASSERT_TRUE(previous);
    // A new model has two rays, so this cell carries the selection border before any choice is
    // made.
    EXPECT_EQ(previous->imageView->borderWidth(), 1.5);
    const int before = canvas->renderCount;
    tap("ray4");
    EXPECT_EQ(vc->projectModel->totalSplit, 4);
    EXPECT_EQ(cell->imageView->borderWidth(), 1.5);
    EXPECT_EQ(cell->imageView->borderColor(), platform::graphics::Color::white());
    EXPECT_EQ(previous->imageView->borderWidth(), 0);
    EXPECT_NEAR(cell->transform().a, 1.0, 1e-9); // a choice does not reload the list
    advance(0.5);
    // Centred as far as the list scrolls: wholly on screen.
    auto frame = cell->convertRectTo(cell->bounds(), nullptr);
    // Both rectangles are converted to the same target, otherwise their edges could not be
    // compared.
    auto list = vc->raysCollectionView->convertRectTo(vc->raysCollectionView->bounds(), nullptr);
    EXPECT_GE(frame.minX(), list.minX());
    EXPECT_LE(frame.maxX(), list.maxX());
    EXPECT_GT(canvas->renderCount, before);

    // Back to a slider tab: the slider fades in over 0.3 s.
    tapTab(vc, vc->spreadTabBarItem);
    EXPECT_FALSE(vc->sliderWithLabel->isHidden());
    EXPECT_LT(vc->sliderWithLabel->presentation().alpha, 0.5);
    advance(0.35);
    EXPECT_NEAR(vc->sliderWithLabel->presentation().alpha, 1.0, 1e-6);
    // The slider is shared by three tabs, so it must take up the spread again after showing the
    // angle and the colour.
    EXPECT_EQ(label(vc), "30");
}

TEST_F(SplitColorEditorTest, ANewPhotoStartsOverAndAFailedOneKeepsTheOld) {
    auto vc = open();
    tapTab(vc, vc->raysTabBarItem);
    tap("ray5");
    // The stub answers at the size of the photo it receives, so an 80 x 60 pick gets an 80 x 60
    // mask.
    vc->maskGenerator->setSegmentation([](const ImagePtr& p) {
        return Image::create(p->pixelWidth(), p->pixelHeight(), mask(p->pixelWidth(), p->pixelHeight()));
    });
    // Face required: a photo without one is refused with the alert; the old photo stays.
    auto old = vc->projectModel;
    vc->didFinishPickingWithMedia({PickerMedia::initWithImage(image(80, 60, photo(80, 60)))});
    advance(1);
    EXPECT_FALSE(vc->progressHUD());
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
    EXPECT_EQ(vc->projectModel, old);
    ASSERT_TRUE(alertOnScreen());
    chooseAlertAction("Ok");
    // A photo with a face: its own mask, two rays, the spread tab at 0, the opening again.
    auto decoded = platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) +
                                                              "/SamplePhotos/astronaut.png");
    ASSERT_TRUE(decoded);
    auto astronaut = platform::graphics::ImageUtils::resize(decoded.image, 384, 384);
    vc->didFinishPickingWithMedia({PickerMedia::initWithImage(astronaut)});
    // Waiting in small steps, for at most one second, stops right after the model is swapped. A
    // single long wait would run past the new opening and miss the locked touches checked below.
    for (int i = 0; i < 100 && vc->projectModel == old; ++i)
        harness->advance(0.01);
    ASSERT_NE(vc->projectModel, old);
    EXPECT_FALSE(vc->progressHUD());
    EXPECT_EQ(vc->projectModel->totalSplit, 2);
    // The index counts from zero, so item 1 is the cell for two rays.
    EXPECT_EQ(vc->raysCollectionView->selectedIndex->item, 1);
    EXPECT_EQ(vc->currentMode, CurrentMode::spread);
    EXPECT_EQ(vc->bottomTabBar->selectedItem(), vc->spreadTabBarItem);
    EXPECT_FALSE(vc->sliderWithLabel->isHidden());
    EXPECT_EQ(vc->canvasContainerView->splitColorMetalCanvasView->canvas->width(), 384);
    EXPECT_FALSE(vc->view()->userInteractionEnabled); // the opening runs again
    advance(1);
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
    EXPECT_NEAR(std::abs(vc->projectModel->radius), 0.3, 1e-6);
    // A cancelled pick only gives the touches back.
    vc->view()->userInteractionEnabled = false;
    // An empty list is a cancelled pick. Touches were switched off by hand just before, so their
    // return can be seen.
    vc->didFinishPickingWithMedia({});
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
}

TEST_F(SplitColorEditorTest, ResetControlsReturnsToTwoRaysAndTheSpreadTabAtZero) {
    auto vc = open();
    tapTab(vc, vc->raysTabBarItem);
    tap("ray5");
    // The fresh model has two rays and no spread, while the list and the tab bar still stand where
    // the taps left them.
    vc->projectModel = SplitColorProjectModel::create(image(W, H, photo()), image(W, H, mask()));
    vc->resetControls();
    EXPECT_EQ(vc->raysCollectionView->selectedIndex->item, 1);
    EXPECT_EQ(vc->currentMode, CurrentMode::spread);
    EXPECT_EQ(vc->bottomTabBar->selectedItem(), vc->spreadTabBarItem);
    EXPECT_TRUE(vc->raysCollectionView->isHidden());
    EXPECT_FALSE(vc->sliderWithLabel->isHidden());
    EXPECT_EQ(vc->sliderWithLabel->slider->value(), 0);
    EXPECT_EQ(label(vc), "0");
}

TEST_F(SplitColorEditorTest, SavesTheOpaqueFrameTheScreenShowsAndTheMaskEditorRoundTrip) {
    auto vc = open();
    auto compare = find("btnComparePressed");
    touchDown(compare);
    advance(0.1);
    auto compareView = vc->canvasContainerView->compareImageView.lock();
    ASSERT_TRUE(compareView);
    EXPECT_FALSE(compareView->isHidden());
    // Saving starts while the compare button is still held, so the save itself has to hide the
    // compare picture.
    vc->saveBtnPressed();
    EXPECT_TRUE(compareView->isHidden());
    touchUp(compare);
    finishSave();
    ASSERT_EQ(albumImages().size(), 1u);
    auto handed = TintoraShareManager::sharedInstance().shareableImage();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->pixelWidth(), W);
    EXPECT_TRUE(allOpaque(handed));
    advance(2); // the display link has shown the last frame
    auto shown = vc->canvasContainerView->containerView->snapshotImage(1.0);
    ASSERT_TRUE(shown);
    // One level of difference per byte is allowed for rounding between the saved picture and the
    // composed view.
    EXPECT_LE(maxDifference(handed, shown), 1);

    auto oldMask = vc->projectModel->maskImage;
    tap("btnMaskPressed");
    auto editor = std::dynamic_pointer_cast<MaskEditingVC>(topPresented());
    ASSERT_TRUE(editor);
    // The editor must receive the very same mask object, not merely an equal one.
    EXPECT_EQ(editor->mask, oldMask);
    editor->crossBtnPressed();
    advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<MaskEditingVC>(topPresented()));
    EXPECT_EQ(vc->projectModel->maskImage, oldMask); // the cross keeps the mask
    auto canvas = vc->canvasContainerView->splitColorMetalCanvasView;
    const int before = canvas->renderCount;
    vc->didFinishMaskEditing(
        res().makeTexture(image(W, H, solid(W, H, 255, 255, 255, 255)))); // no subject left
    advance(1.5);
    EXPECT_NE(vc->projectModel->maskImage, oldMask);
    EXPECT_GT(canvas->renderCount, before);
    // The bytes are kept in one variable so that both iterators below belong to the same
    // container. With no subject the cut-out is zero in colour and alpha alike.
    const auto masked = vc->projectModel->maskedImageModel->picture()->pixels();
    EXPECT_TRUE(std::all_of(masked.begin(), masked.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(SplitColorEditorTest, BackAsksFirstCancelStaysDiscardLeaves) {
    auto vc = open();
    tap("btnBackPressed");
    chooseAlertAction("Cancel");
    EXPECT_EQ(nav->topViewController(), vc);
    // The question has to appear again after a cancel, so the second press repeats the whole path
    // before leaving.
    tap("btnBackPressed");
    chooseAlertAction("Discard");
    EXPECT_EQ(nav->topViewController(), home);
}

} // namespace effectstest
