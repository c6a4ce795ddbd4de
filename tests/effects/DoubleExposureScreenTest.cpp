// The double-exposure screen by touch and by its delegate calls: replacing the photo or the
// overlay, comparing, the mask editor, leaving, and every path that gives touches back.

#include "tests/effects/DoubleExposureFixture.h"

#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/EffectEditorKit.h"
#include "effects/editors/EffectsScenes.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlName.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/platform/TempDir.h"

#include <functional>

namespace dexptest {

using tintora::DoubleExpoVC;
using tintora::PickerMedia;

// Runs the whole screen inside a navigation stack in the fixture's window. The inherited model and
// container stay null because showContainer is not called here; tests reach the placement through
// placementOf and the screen's own projectModel instead of placement().
class DoubleExposureScreen : public DoubleExposureFixture {
protected:
    void SetUp() override {
        DoubleExposureFixture::SetUp();
        // Without this the set-up would carry on after the base class has skipped, and build a
        // screen with no GPU device.
        if (IsSkipped()) return;
        // The temporary root and the fresh defaults come before any screen exists, so that what
        // one test stores does not shape the next one's screen.
        platform::foundation::Sandbox::setRoot(m_sandbox.path());
        platform::foundation::UserDefaults::resetStandard();
        // The scenes must be registered before makeScreen asks the storyboard for one by
        // identifier.
        tintora::EffectsScenes::registerAll();
        root = platform::ui::ViewController::create();
        nav = platform::ui::make<platform::ui::NavigationController>(root);
        window->setRootViewController(nav);
        advance(0.5);
        screen = makeScreen();
        ASSERT_TRUE(screen);
        // makeScreen returns early when there is no packaged overlay, leaving the screen without
        // its test model and with its view not yet loaded. This check stops the set-up there.
        ASSERT_TRUE(screen->selectedOverlay()) << "the packaged overlay image_1.jpg";
        nav->pushViewController(screen, false);
        advance(0.1);
        window->layoutIfNeededRecursive();
        // Two seconds outlast the opening cross-fade, so each test starts with touches on; the
        // tests below allow 1.6 seconds for a fade.
        advance(2.0);
        ASSERT_TRUE(screen->canvasContainerView->doubleExpoMetalCanvasView)
            << screen->canvasContainerView->frame().size.width << " " << screen->isViewLoaded() << " "
            << (screen->projectModel && screen->projectModel->isComplete());
    }
    // The screen as the router hands it over, its view loaded.
    std::shared_ptr<DoubleExpoVC> makeScreen() {
        auto board = platform::ui::Storyboard::storyboardWithName(DoubleExpoVC::kStoryboardName);
        auto s = std::dynamic_pointer_cast<DoubleExpoVC>(
            board->instantiateViewControllerWithIdentifier(DoubleExpoVC::kSceneIdentifier));
        if (!s || !s->selectedOverlay()) return s;
        // The synthetic model is put in before the view loads, so the screen opens on the 200 by
        // 150 photo. Later tests recognise that photo by its width.
        s->projectModel = std::make_shared<DoubleExpoModel>(photo(), mask(), overlay());
        // A fixed segmentation: the subject block light (raw masks mark the subject light).
        s->maskGenerator->setSegmentation([](const ImagePtr& image) -> ImagePtr {
            return platform::graphics::ImageUtils::greyCopy(image);
        });
        // No content server here: the remote rows keep their placeholders.
        s->loadViewIfNeeded();
        s->overlayCollectionView->mainBaseProvider = [] { return std::string(); };
        return s;
    }
    void TearDown() override {
        // The test's own references go first, the screen before the stack that may still hold it,
        // and only then does the base class take down its part.
        screen.reset();
        nav.reset();
        root.reset();
        DoubleExposureFixture::TearDown();
    }
    static ImagePtr astronaut() {
        // Gives null when the bundle lacks the picture. Tests that need a replacement to succeed
        // use this one, since photo() ends in the face alert.
        auto path = platform::foundation::Bundle::main().pathForResource("astronaut", "png");
        return path.empty() ? nullptr : platform::graphics::ImageCodec::decodeFile(path).image;
    }
    // What the screen presents (a screen in a navigation stack presents from the stack).
    platform::ui::ViewControllerPtr presented() {
        auto p = screen->presentedViewController();
        return p ? p : nav->presentedViewController();
    }
    std::shared_ptr<platform::ui::AlertController> alert() {
        // Null both when nothing is presented and when what is presented is not an alert, so one
        // check covers the two.
        return std::dynamic_pointer_cast<platform::ui::AlertController>(presented());
    }
    bool touchable() { return screen->view()->userInteractionEnabled; }
    tintora::TransformationModel& placementOf(DoubleExpoVC& s) {
        return *s.projectModel->overlayImageModel->transformation;
    }

    // Declared first, so it is destroyed last of these members, after TearDown has already
    // released the screen.
    platform_test::TempDir m_sandbox{"tintora-dexp"};
    platform::ui::ViewControllerPtr root;
    std::shared_ptr<platform::ui::NavigationController> nav;
    std::shared_ptr<DoubleExpoVC> screen;
};

TEST_F(DoubleExposureScreen, OpensWithTheOverlayAtEightyAndTheStripOnThePackagedOverlay) {
    EXPECT_EQ(screen->uiSliderWithLabel->sliderValue->text(), "80");
    // The strip has more rows than the screen has overlay images. Row 0 is what a pick from the
    // library selects, and row 1 holds the packaged overlay.
    EXPECT_EQ(screen->overlayCollectionView->collectionViewNumberOfItemsInSection(nullptr, 0), 31);
    ASSERT_TRUE(screen->overlayCollectionView->lastSelectedCell);
    EXPECT_EQ(screen->overlayCollectionView->lastSelectedCell->row(), 1);
    EXPECT_TRUE(touchable());
    EXPECT_EQ(screen->overlayImages.size(), 26u);
    EXPECT_FALSE(screen->overlayImages[0]);
}

// The height in points of the light glyph a top-bar button draws.
double glyphHeight(platform::ui::Button& button) {
    // The snapshot has two pixels to a point, hence the halving at the end: lit rows 10 to 49 are
    // 40 pixels, or 20 points.
    auto shot = button.snapshotImage(2.0);
    if (!shot) return 0;
    // These starting values describe an empty span. If no pixel passes the test, bottom stays
    // below top and the result is 0, the same as for a missing snapshot.
    int top = shot->pixelHeight(), bottom = -1;
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x)
            if (shot->pixelAt(x, y)[3] > 128 && shot->pixelAt(x, y)[1] > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : (bottom - top + 1) / 2.0;
}

TEST_F(DoubleExposureScreen, TopBarIconsAreDrawnAsLargeAsTheOtherEditors) {
    // The other effect editors' bar: the same three actions, icon for icon.
    auto other = tintora::EffectEditorKit::topBar([] {}, [] {}, [] {});
    // The reference bar is in no window, so it is laid out by hand before its buttons are drawn.
    other.layout(375, 0);
    const std::pair<std::shared_ptr<platform::ui::Button>, std::shared_ptr<platform::ui::Button>> pairs[] = {
        {screen->backButton, other.back},
        {screen->saveButton, other.save},
        {screen->shareButton, other.share}};
    for (const auto& [mine, theirs] : pairs) {
        SCOPED_TRACE(mine->accessibilityIdentifier);
        const double reference = glyphHeight(*theirs);
        // A blank reference would measure 0 and let a blank button match it, so the reference must
        // first prove to be a real glyph.
        ASSERT_GT(reference, 10);
        // The tolerance is relative: a 20 point reference accepts 14 to 26 points.
        EXPECT_NEAR(glyphHeight(*mine), reference, reference * 0.3);
    }
}

TEST_F(DoubleExposureScreen, AFacelessPhotoKeepsTheCurrentOneWithTheFaceAlert) {
    auto before = screen->projectModel;
    // The pick itself does not say what it is for; this mode, set beforehand, decides whether the
    // photo or the overlay is replaced.
    screen->pickerShouldReplace = DoubleExpoVC::ReplaceMode::originalImage;
    screen->didFinishPickingWithMedia({PickerMedia::initWithImage(photo())});
    advance(1.0);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Please select an image with Face");
    // Compares the pointers, so even an equal but newly built model would fail.
    EXPECT_EQ(screen->projectModel, before);
    EXPECT_TRUE(touchable());
    EXPECT_FALSE(screen->progressHUD()->superview());
}

TEST_F(DoubleExposureScreen, ANewPhotoResetsThePlacementAndOpacity) {
    auto face = astronaut();
    ASSERT_TRUE(face);
    // Placement and opacity are moved off their defaults first, otherwise the reset checked below
    // could not be told from nothing having happened.
    placementOf(*screen).translation = {0.3, 0.2};
    placementOf(*screen).scale = {2, 2};
    screen->sliderWithLabelValueChanged(0.3f);
    screen->pickerShouldReplace = DoubleExpoVC::ReplaceMode::originalImage;
    screen->didFinishPickingWithMedia({PickerMedia::initWithImage(face)});
    // The segmentation runs on its own queue: wait for it, then for the main queue.
    for (int i = 0; i < 50 && screen->projectModel->originalImage()->pixelWidth() == kW; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.01);
    }
    ASSERT_NE(screen->projectModel->originalImage()->pixelWidth(), kW);
    EXPECT_FALSE(touchable()); // the cross-fade runs
    advance(1.6);
    EXPECT_TRUE(touchable());
    EXPECT_EQ(placementOf(*screen).translation, (platform::graphics::Size{0, 0}));
    EXPECT_EQ(placementOf(*screen).scale, (platform::graphics::Size{1, 1}));
    // The default opacity of 0.8 is the 80 shown by the slider label; both are checked because the
    // model and the control are reset separately.
    EXPECT_FLOAT_EQ(screen->projectModel->overlayImageModel->opacity, 0.8f);
    EXPECT_EQ(screen->uiSliderWithLabel->sliderValue->text(), "80");
}

TEST_F(DoubleExposureScreen, ANewOverlayKeepsPlacementAndOpacityAndTakesItsAspect) {
    // Set once for both cases, so the second pick also proves that the first left these values
    // alone.
    placementOf(*screen).translation = {0.2, -0.1};
    placementOf(*screen).rotation = 0.5;
    screen->sliderWithLabelValueChanged(0.4f);
    struct Case {
        const char* name;
        std::function<void(const ImagePtr&)> pick;
        int selectedRow;
    } cases[] = {
        {"from the strip", [&](const ImagePtr& img) { screen->didSelectOverlay(5, img); }, 1},
        {"from the library",
         [&](const ImagePtr& img) {
             screen->pickerShouldReplace = DoubleExpoVC::ReplaceMode::overlayImage;
             screen->didFinishPickingWithMedia({PickerMedia::initWithImage(img)});
         },
         0},
    };
    // Each case gets its own width, 300 and then 100 + 300 / 2 = 250, so the second cannot pass on
    // the picture left by the first. Over a height of 100 the expected aspects are 3 and 2.5.
    int w = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = overlay(w, 100);
        c.pick(img);
        advance(0.1);
        EXPECT_EQ(screen->projectModel->overlayImageModel->image->pixelWidth(), w);
        EXPECT_EQ(placementOf(*screen).translation, (platform::graphics::Size{0.2, -0.1}));
        EXPECT_DOUBLE_EQ(placementOf(*screen).rotation, 0.5);
        EXPECT_FLOAT_EQ(screen->projectModel->overlayImageModel->opacity, 0.4f);
        // The selection frame has to follow the new overlay's shape, although the user's
        // translation, rotation and opacity carry over.
        const auto bounds = screen->canvasContainerView->selectionRectView->bounds();
        EXPECT_NEAR(bounds.size.width / bounds.size.height, w / 100.0, 1e-9);
        // Only 0.1 seconds have passed, so an overlay swap must not block touches for a cross-fade
        // as a new photo does.
        EXPECT_TRUE(touchable());
        if (c.selectedRow == 0) {
            EXPECT_EQ(screen->overlayCollectionView->lastSelectedCell->row(), 0);
        }
        w = 100 + w / 2;
    }
}

TEST_F(DoubleExposureScreen, EveryPathThatStopsTouchesStartsThemAgain) {
    auto& centre = platform::foundation::NotificationCenter::defaultCenter();
    // The cases run in order on one screen and pass their state on, so moving or inserting one can
    // change what the later ones exercise. The wait is the longest virtual time, in seconds, that
    // a case may stay busy.
    struct Case {
        const char* name;
        std::function<void()> act;
        double wait;
    } cases[] = {
        {"cancelled pick", [&] { screen->didFinishPickingWithMedia({}); }, 0.1},
        {"empty item", [&] { screen->didFinishPickingWithMedia({nullptr}); }, 0.1},
        {"not an image",
         [&] {
             // The item itself exists here and carries a null video asset, whereas the case above
             // passes a null item.
             screen->didFinishPickingWithMedia({std::make_shared<PickerMedia>(
                 PickerMedia::Asset(PickerMedia::VideoAssetPtr()), std::nullopt, std::nullopt)});
         },
         0.1},
        {"mask error",
         [&] {
             screen->pickerShouldReplace = DoubleExpoVC::ReplaceMode::originalImage;
             screen->didFinishPickingWithMedia({PickerMedia::initWithImage(photo())});
         },
         1.0},
        {"no mask at all",
         [&] {
             // This replaces the generator's function for good, so later cases on this screen get
             // no mask either.
             screen->maskGenerator->setSegmentation([](const ImagePtr&) -> ImagePtr { return nullptr; });
             screen->replaceOriginalImage(astronaut());
         },
         6.0},
        {"a trip to the background under the progress overlay",
         [&] {
             screen->replaceOriginalImage(astronaut());
             centre.post(platform::ui::Application::WillResignActiveNotification);
             centre.post(platform::ui::Application::DidEnterBackgroundNotification);
             // The clock moves on between leaving and returning, so pending work gets the chance
             // to run while the app is in the background.
             advance(0.5);
             centre.post(platform::ui::Application::DidBecomeActiveNotification);
         },
         6.0},
        {"a canvas that cannot be built",
         [&] {
             // With the overlay gone the model is incomplete, and the container has to give
             // touches back without ever having a fade to finish.
             screen->projectModel->overlayImageModel.reset();
             // Clearing the flag makes the next layout set the canvas up again; setNeedsLayout is
             // there so that layoutIfNeeded really has a pass to run.
             screen->canvasContainerView->isUIInitialized = false;
             screen->canvasContainerView->setNeedsLayout();
             screen->canvasContainerView->layoutIfNeeded();
         },
         1.6},
        {"cross-fade end",
         [&] {
             screen->canvasContainerView->isUIInitialized = false;
             screen->canvasContainerView->setNeedsLayout();
             screen->canvasContainerView->layoutIfNeeded();
         },
         1.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        auto busy = [&] {
            // Both signs count, since touches may be back while the progress overlay is still on
            // screen. The overlay may also not exist yet, hence the null check.
            return !touchable() || (screen->progressHUD() && screen->progressHUD()->superview());
        };
        // Each round drains the queues and then moves the clock by 0.1 seconds. A wait of 6.0
        // allows about 60 rounds, but the loop stops as soon as the screen is idle.
        for (double t = 0; t < c.wait && busy(); t += 0.1) {
            platform::foundation::dispatch::settle();
            advance(0.1);
        }
        // Leaves time for an alert to finish appearing before it is looked for.
        advance(0.5);
        EXPECT_TRUE(touchable());
        if (auto a = alert()) {
            // An alert left up would still be presented during the next case and be taken for that
            // case's own.
            a->dismissViewController(false);
            advance(0.5);
        }
        EXPECT_FALSE(screen->progressHUD() && screen->progressHUD()->superview());
    }
}

TEST_F(DoubleExposureScreen, ComparingShowsThePhotoAndASaveWhileComparingSavesTheEffect) {
    auto& c = *screen->canvasContainerView;
    screen->beforeAction();
    // The container holds this view weakly. The locked pointer keeps it alive, so the later checks
    // look at the same view.
    auto compare = c.compareImageView.lock();
    ASSERT_TRUE(compare);
    EXPECT_FALSE(compare->isHidden());
    EXPECT_EQ(compare->image(), screen->projectModel->originalImage());
    EXPECT_FALSE(c.userInteractionEnabled);
    // Rendered while the plain photo covers the canvas: the result must still be the effect, which
    // the pixel comparison further down confirms.
    auto effect = screen->renderedImage();
    ASSERT_TRUE(effect);
    screen->saveButtonPressed(); // ends the comparison first
    EXPECT_TRUE(compare->isHidden());
    EXPECT_TRUE(c.userInteractionEnabled);
    EXPECT_NE(effect->pixels(), screen->projectModel->originalImage()->pixels());
    // The output has the photo's own 200 pixel width, not the size of the canvas on screen.
    EXPECT_EQ(effect->pixelWidth(), kW);

    // The background ends a comparison and keeps the edit mode the user chose.
    c.handleTapWithGesture(); // edit mode off
    screen->beforeAction();
    platform::foundation::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidEnterBackgroundNotification);
    // The clock is not advanced after the post, so the comparison has to end within the
    // notification itself.
    EXPECT_TRUE(compare->isHidden());
    EXPECT_FALSE(c.shouldGestureEnable);
    EXPECT_TRUE(c.selectionRectView->isHidden());
}

TEST_F(DoubleExposureScreen, DiscardLeavesAndCancelStays) {
    // Nothing has been edited at this point; the question comes up all the same.
    screen->backButtonPressed();
    advance(0.5);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Discard edits");
    // The actions are picked by position, so the order of the alert's buttons matters to this
    // test.
    alert()->chooseAction(alert()->actions()[0]); // Cancel
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), screen);
    screen->backButtonPressed();
    advance(0.5);
    alert()->chooseAction(alert()->actions()[1]); // Discard
    // Longer than the other waits, as both the alert and the screen itself have to leave.
    advance(1.0);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(DoubleExposureScreen, TheMaskEditorsDoneRebuildsTheSubject) {
    screen->editMaskButtonPressed();
    advance(1.0);
    // The editor needs a layout pass before its drawing view can be relied on; the check further
    // down stops the test if the view or its mask drawer is absent.
    window->layoutIfNeededRecursive();
    auto editor = std::dynamic_pointer_cast<tintora::MaskEditingVC>(presented());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->image, screen->projectModel->originalImage());
    // Paint the whole background as subject, then Done.
    editor->drawBtnPressed();
    ASSERT_TRUE(editor->containerView->drawingView && editor->containerView->drawingView->maskDrawer);
    auto& d = *editor->containerView->drawingView;
    // Black marks the subject, so a single opaque black pixel stands for a mask that is subject
    // everywhere.
    d.maskDrawer->setMask(Image::create(1, 1, {0, 0, 0, 255}));
    editor->doneBtnPressed();
    advance(1.0);
    EXPECT_FALSE(presented());
    auto subject = screen->projectModel->maskedImageModel->picture();
    // The former background now belongs to the subject.
    EXPECT_GT(subject->pixelAt(10, 10)[3], 250);
    // The stored mask has a working width of its own, whatever the size of the one painted: a 1 by
    // 1 mask comes out 1024 wide.
    EXPECT_EQ(screen->projectModel->maskImage->pixelWidth(), 1024);
}

TEST_F(DoubleExposureScreen, OpenAndCloseCyclesGiveEverythingBack) {
    // Home: the fixture's screen gone.
    nav->popViewController(false);
    screen.reset();
    advance(1.0);
    const auto homeTextures = platform::gpu::liveTextureStatistics().liveTextures;
    std::size_t homeNames = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        std::weak_ptr<DoubleExpoVC> weakScreen;
        std::weak_ptr<platform::ui::View> weakCanvas;
        std::weak_ptr<const Image> weakPackaged;
        {
            auto s = makeScreen();
            ASSERT_TRUE(s);
            nav->pushViewController(s, false);
            advance(0.1);
            window->layoutIfNeededRecursive();
            advance(2.0);
            // A gesture's preview frames, then the loop's stop and the full-size catch-up.
            s->canvasContainerView->gestureView->pan(platform::ui::GestureState::Changed, {3, 2});
            s->canvasContainerView->actionOccurred();
            advance(1.0);
            // Shows that the open editor really holds textures; otherwise the return to the home
            // count would prove nothing.
            ASSERT_GT(platform::gpu::liveTextureStatistics().liveTextures, homeTextures);
            weakScreen = s;
            weakCanvas = s->canvasContainerView->doubleExpoMetalCanvasView;
            auto packagedCell = std::dynamic_pointer_cast<tintora::OverlayCollectionViewCell>(
                s->overlayCollectionView->cellForItemAtIndexPath(platform::ui::IndexPath(0, 1)));
            ASSERT_TRUE(packagedCell);
            weakPackaged = packagedCell->thumbImage;
            // An empty weak pointer counts as expired, so the later check means something only if
            // the picture is alive now.
            ASSERT_FALSE(weakPackaged.expired()) << "the strip shows the packaged overlay";
            nav->popViewController(false);
        }
        // Gives releases that wait for the clock time to happen before anything is counted.
        advance(1.0);
        EXPECT_TRUE(weakScreen.expired()) << "cycle " << cycle;
        EXPECT_TRUE(weakCanvas.expired()) << "cycle " << cycle;
        // The strip's full-size overlay is not kept by a process-wide cache.
        EXPECT_TRUE(weakPackaged.expired()) << "cycle " << cycle;
        EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, homeTextures) << "cycle " << cycle;
        // The storage an editor lets go is kept for the next one, which takes it over instead
        // of making more: once kept, the GL objects alive at home stay as many.
        if (cycle == 1) homeNames = platform::gpu::GlName::liveCount();
        // Cycles 0 and 1 may still make new GL objects. The count after cycle 1 is the reference,
        // and cycles 2 and 3 must match it exactly.
        if (cycle > 1) {
            EXPECT_EQ(platform::gpu::GlName::liveCount(), homeNames) << "cycle " << cycle;
        }
    }
    // A steady count alone could also mean that everything was freed each time; a pool that is not
    // empty shows that storage was kept for reuse.
    EXPECT_GT(tintora::RenderingResources::shared().device->pooledTextureCount(), 0u);
}

} // namespace dexptest
