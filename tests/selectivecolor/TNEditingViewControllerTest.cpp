#include "EditorFixture.h"
#include "platform/ui/AlertController.h"
#include "projects/services/ProjectImageWriter.h"
#include "selectivecolor/TNEditingSaving.h"
#include "tests/support/FileSnapshot.h"
#include "ui/StandardAlerts.h"

#include "platform/foundation/Sandbox.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"
#include "tests/support/StoreFaults.h"

#include "platform/ui/Application.h"

#include <cmath>

namespace sctest {
namespace {

using platform::ui::TouchPhase;

class TNEditingViewControllerTest : public EditorFixture {
protected:
    // The app again, on the pad, whose screen the banners below are drawn for.
    void relaunchOnPad() {
        TearDown();
        probe = platform::gl::GLContext::create();
        harness = std::make_unique<tintora::testing::AppHarness>(platform::ui::DeviceProfile::pad());
        harness->launch();
    }
    // The open editor's recolour panel with its colour picker opened from the colour strip.
    std::shared_ptr<TNRecolorPanel> openColourPicker() {
        editor->reColor(editor->reColorButton.get());
        harness->advance(1.0);
        auto panel = editor->recolorPanel;
        if (!panel) return nullptr;
        panel->colorPickerSelectedFromColorCollection();
        harness->advance(1.0);
        return panel;
    }
};

TEST_F(TNEditingViewControllerTest, OpensFromTheMaskGreyOutsideTheSubjectAndInColourInside) {
    openEditor(subjectMask());
    EXPECT_EQ(editor->title(), "Tintora Edit Screen");
    // A photo smaller than the free area is shown at scale 1, centred on the screen.
    EXPECT_DOUBLE_EQ(editor->flCanvasViewScaleToFit, 1.0);
    const auto screen = editor->view()->bounds();
    const Point centre = onScreen({kW / 2.0, kH / 2.0});
    EXPECT_NEAR(centre.x, screen.width() / 2, 0.5);
    EXPECT_NEAR(centre.y, screen.height() / 2, 0.5);

    auto image = capture();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), kW);
    ASSERT_EQ(image->pixelHeight(), kH);
    const auto& source = editor->originalColorImage;
    for (int y = 0; y < kH; y += 5)
        for (int x = 0; x < kW; x += 5) {
            const std::uint8_t* got = image->pixelAt(x, y);
            if (inSubject(x, y)) {
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(got[k], source->pixelAt(x, y)[k]) << x << "," << y;
            } else {
                ASSERT_TRUE(isGrey(got)) << x << "," << y;
            }
        }
    // The mask is the undo base; the mode starts as colour at opacity 0.9.
    EXPECT_FALSE(editor->undoButton->isEnabled());
    EXPECT_FALSE(editor->redoButton->isEnabled());
    EXPECT_EQ(editor->drawingModeGL, TNEditingViewController::CanvasMode::Color);
    EXPECT_DOUBLE_EQ(editor->alpha, 0.9);
    EXPECT_TRUE(editor->colorButton->isSelected());
    EXPECT_TRUE(editor->recolorPanelContainerParent->isHidden());
}

// The canvas a router makes while the user is still on the way to the editor is the one the
// editor would make, and it is taken only for the photo, stored form and mask it was made from.
TEST_F(TNEditingViewControllerTest, ACanvasMadeAheadOpensAsTheEditorsOwnAndOnlyForWhatItWasMadeFrom) {
    openEditor(subjectMask());
    const auto fresh = capture()->pixels();
    struct Case {
        const char* name;
        bool sameMask;
        bool sameForm;
        bool taken;
    };
    const Case cases[] = {{"made from this photo, form and mask", true, true, true},
                          {"another mask", false, true, false},
                          {"another stored form", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = subjectMask();
        std::shared_ptr<TNCanvasViewGL> ahead;
        openEditor(mask, [&](TNEditingViewController& e, const ImagePtr& original) {
            auto stored = TNEditingViewController::uprightStoredForm(original);
            ahead = TNEditingViewController::prepareCanvas(original, stored, mask);
            ASSERT_TRUE(ahead);
            e.setPreparedStoredForm(
                original, c.sameForm ? stored : TNEditingViewController::uprightStoredForm(original));
            e.setPreparedCanvas(ahead, stored, c.sameMask ? mask : subjectMask());
        });
        EXPECT_EQ(editor->canvasView == ahead, c.taken);
        EXPECT_EQ(capture()->pixels(), fresh);
        // The mask's state is the undo base: a stroke undone comes back to it.
        EXPECT_FALSE(editor->undoButton->isEnabled());
        setBrush(10);
        editor->grayAction(editor->grayButton.get());
        harness->advance(0.5);
        stroke({70, 75}, {130, 75});
        EXPECT_NE(capture()->pixels(), fresh);
        editor->btnUndoPressed(editor->undoButton.get());
        EXPECT_EQ(capture()->pixels(), fresh);
    }
}

// The launch (once its overlay lifted) built the canvas's and the loupe's programs on their
// own queue: the editor's first open builds none, and the loupe shares the canvas's group.
TEST_F(TNEditingViewControllerTest, FirstOpenAfterTheLaunchWarmUpBuildsNoProgram) {
    harness->advance(3.0); // the first launch video
    const auto builds = platform::gl::GLProgram::buildCount();
    openEditor(subjectMask());
    ASSERT_TRUE(editor->canvasView->shaderManager.isValid());
    EXPECT_EQ(platform::gl::GLProgram::buildCount(), builds);
}

TEST_F(TNEditingViewControllerTest, ReopenedProjectResumesFromItsEditedImage) {
    auto edited =
        Image::create(kW, kH, std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH * 4, 255));
    project = tintora::ProjectManager::shared().createProjectForType(tintora::ProjectTypeTintora);
    std::dynamic_pointer_cast<tintora::TintoraProject>(project)->setEditedImage(edited);
    project->setOriginalImage(photo());
    harness->settle();
    editor = platform::ui::make<TNEditingViewController>();
    editor->setLaunch(tintora::ProjectManager::shared().editorLaunch(nullptr, 0));
    editor->makeSaveRouter = [this] { return saveRouter; };
    harness->window().setRootViewController(editor);
    harness->advance(2.0);
    auto image = capture();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(5, 5)[0], 255);
    EXPECT_EQ(image->pixelAt(100, 75)[2], 255);
}

TEST_F(TNEditingViewControllerTest, GreyStrokeAcrossTheSubjectThenUndoAndRedo) {
    openEditor(subjectMask());
    const auto before = capture()->pixels();
    setBrush(10); // 13 canvas points at scale 1
    editor->grayAction(editor->grayButton.get());
    harness->advance(0.5);
    EXPECT_TRUE(editor->grayButton->isSelected());
    stroke({70, 75}, {130, 75});

    auto after = capture();
    EXPECT_LE(spread(after->pixelAt(100, 75)), 30) << "on the stroke the subject is grey again";
    EXPECT_GT(spread(after->pixelAt(100, 50)), 100) << "away from the stroke it keeps its colour";
    EXPECT_TRUE(isGrey(after->pixelAt(20, 20)));
    EXPECT_TRUE(editor->undoButton->isEnabled());
    EXPECT_TRUE(editor->brushLabel->isHidden());
    EXPECT_TRUE(editor->view()->userInteractionEnabled);

    editor->btnUndoPressed(editor->undoButton.get());
    EXPECT_EQ(capture()->pixels(), before);
    EXPECT_FALSE(editor->undoButton->isEnabled());
    EXPECT_TRUE(editor->redoButton->isEnabled());
    editor->btnRedoPressed(editor->redoButton.get());
    EXPECT_EQ(capture()->pixels(), after->pixels());
}

TEST_F(TNEditingViewControllerTest, TouchesThatDoNotPaint) {
    openEditor(subjectMask());
    const auto before = capture()->pixels();
    setBrush(10);
    editor->grayAction(nullptr);
    harness->advance(0.5);

    // With the brush panel open the first touch only closes it, also when the finger moves.
    editor->brushAction(nullptr);
    ASSERT_FALSE(editor->subViewForBrushButton->isHidden());
    stroke({70, 75}, {130, 75});
    EXPECT_TRUE(editor->subViewForBrushButton->isHidden());
    EXPECT_EQ(capture()->pixels(), before);

    // Pan mode: one finger moves the canvas instead of painting, and the mode is kept.
    editor->panAndZoomAction(nullptr);
    harness->advance(0.5);
    const Point centre = editor->canvasView->center();
    stroke({70, 75}, {130, 75});
    EXPECT_EQ(capture()->pixels(), before);
    EXPECT_GT(editor->canvasView->center().x, centre.x + 30);
    EXPECT_EQ(editor->drawingModeGL, TNEditingViewController::CanvasMode::Gray);
    editor->btnFitPressed(nullptr);
    EXPECT_EQ(editor->canvasView->center(), centre);

    // A tap starts and ends a stroke but shows neither the circle nor the loupe.
    editor->grayAction(nullptr);
    harness->advance(0.5);
    touch(1, TouchPhase::Began, {100, 75});
    EXPECT_TRUE(editor->brushLabel->isHidden());
    EXPECT_TRUE(editor->loupe.holder->isHidden());
    touch(1, TouchPhase::Ended, {100, 75});
    EXPECT_EQ(capture()->pixels(), before);
}

TEST_F(TNEditingViewControllerTest, PinchZoomStaysWithinTheLimits) {
    openEditor(subjectMask());
    const double fit = editor->flCanvasViewScaleToFit;
    const Point c = onScreen({kW / 2.0, kH / 2.0});
    auto pinch = [&](double fromRadius, double toRadius) {
        auto& window = harness->window();
        window.injectTouches({{1, TouchPhase::Began, {c.x - fromRadius, c.y}},
                              {2, TouchPhase::Began, {c.x + fromRadius, c.y}}});
        harness->settle();
        for (int i = 1; i <= 40; ++i) {
            const double r = fromRadius + (toRadius - fromRadius) * i / 40.0;
            window.injectTouches(
                {{1, TouchPhase::Moved, {c.x - r, c.y}}, {2, TouchPhase::Moved, {c.x + r, c.y}}});
            harness->settle();
        }
        window.injectTouches(
            {{1, TouchPhase::Ended, {c.x - toRadius, c.y}}, {2, TouchPhase::Ended, {c.x + toRadius, c.y}}});
        harness->settle();
    };
    pinch(10, 160); // asks for 16x
    EXPECT_GT(editor->canvasLayerScale(), fit * 10);
    EXPECT_LE(editor->canvasLayerScale(), fit * 15 + 1e-9);
    pinch(150, 10);
    pinch(150, 5); // far below the floor
    EXPECT_GE(editor->canvasLayerScale(), editor->flMinZoomScale * 0.9 - 1e-9);
    EXPECT_LT(editor->canvasLayerScale(), fit);
    // Zoomed out, a stroke's brush is still 1.3 times the slider on screen.
    setBrush(50);
    touch(1, TouchPhase::Began, {100, 75});
    EXPECT_NEAR(editor->brushSize * editor->ImageViewScale, 65, 1e-6);
    touch(1, TouchPhase::Ended, {100, 75});
}

// A stroke interrupted by a pinch, then an undo and a tap: the interrupted stroke must not
// come back, and the undo must hold.
TEST_F(TNEditingViewControllerTest, InterruptedStrokeStaysGoneAfterUndoAndTap) {
    openEditor(subjectMask());
    const auto masked = capture()->pixels();
    setBrush(10);
    editor->grayAction(nullptr);
    harness->advance(0.5);
    stroke({70, 60}, {130, 60});
    ASSERT_NE(capture()->pixels(), masked);

    auto& window = harness->window();
    touch(1, TouchPhase::Began, {70, 90});
    for (int x = 75; x <= 110; x += 5)
        touch(1, TouchPhase::Moved, {double(x), 90});
    ASSERT_FALSE(editor->brushLabel->isHidden());
    // A second finger before the lock, then both spread: a pinch.
    const Point f1 = onScreen({110, 90});
    window.injectTouch(2, TouchPhase::Began, {f1.x + 20, f1.y});
    harness->settle();
    for (int i = 1; i <= 10; ++i) {
        window.injectTouches({{1, TouchPhase::Moved, {f1.x - 3.0 * i, f1.y}},
                              {2, TouchPhase::Moved, {f1.x + 20 + 3.0 * i, f1.y}}});
        harness->settle();
    }
    window.injectTouches(
        {{1, TouchPhase::Ended, {f1.x - 30, f1.y}}, {2, TouchPhase::Ended, {f1.x + 50, f1.y}}});
    harness->settle();
    EXPECT_TRUE(editor->brushLabel->isHidden());
    EXPECT_TRUE(editor->view()->userInteractionEnabled);

    editor->btnUndoPressed(nullptr);
    EXPECT_EQ(capture()->pixels(), masked);
    touch(1, TouchPhase::Began, {20, 20});
    touch(1, TouchPhase::Ended, {20, 20});
    EXPECT_EQ(capture()->pixels(), masked);
    EXPECT_FALSE(editor->undoButton->isEnabled());
}

TEST_F(TNEditingViewControllerTest, RecolourStrokeUsesThePaletteColourAfterTheBrushChanged) {
    openEditor(subjectMask());
    const auto before = capture();
    auto palette = editor->recolorPanel->colorCollectionView;
    ASSERT_GE(palette->arrCellColor.size(), 3u);
    palette->collectionViewDidSelectItemAtIndexPath(palette.get(), platform::ui::IndexPath(0, 2));
    const auto chosen = palette->arrCellColor[2];
    editor->reColor(editor->reColorButton.get());
    harness->advance(0.5);
    EXPECT_FALSE(editor->recolorPanelContainerParent->isHidden());
    EXPECT_EQ(editor->drawingModeGL, TNEditingViewController::CanvasMode::Recolor);
    setBrush(12); // a new size must not lose the colour
    stroke({20, 20}, {60, 20}, 16);

    auto after = capture();
    const auto& source = editor->originalColorImage;
    // Against the multiply reference: after = cur + (photo x colour - cur) * c for one
    // coverage c per pixel, fitted by least squares.
    for (int x : {30, 40, 50}) {
        const std::uint8_t* cur = before->pixelAt(x, 20);
        const std::uint8_t* p = source->pixelAt(x, 20);
        const std::uint8_t* got = after->pixelAt(x, 20);
        const double target[3] = {p[0] * chosen.blue, p[1] * chosen.green, p[2] * chosen.red};
        double num = 0, den = 0;
        for (int k = 0; k < 3; ++k) {
            num += (got[k] - cur[k]) * (target[k] - cur[k]);
            den += (target[k] - cur[k]) * (target[k] - cur[k]);
        }
        const double c = den > 0 ? num / den : 0;
        EXPECT_GT(c, 0.8) << x;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], cur[k] + (target[k] - cur[k]) * c, 4.0) << x << " k" << k;
    }
    EXPECT_TRUE(isGrey(after->pixelAt(20, 60)));
}

TEST_F(TNEditingViewControllerTest, SaveHandsTheRenderedImageToTheSaveRouter) {
    openEditor(subjectMask());
    setBrush(10);
    stroke({20, 20}, {60, 20});
    const auto rendered = capture();
    editor->btnSavePressed(editor->btnSave.get());
    ASSERT_EQ(saveRouter->calls, 1);
    EXPECT_EQ(saveRouter->presenting, editor);
    ASSERT_TRUE(saveRouter->image);
    EXPECT_EQ(saveRouter->image->pixels(), rendered->pixels());
    auto tintora = std::dynamic_pointer_cast<tintora::TintoraProject>(project);
    EXPECT_TRUE(std::filesystem::exists(tintora->editedImagePath()));

    editor->btnBackPressed(nullptr);
    ASSERT_EQ(backRouter->calls, 1);
    EXPECT_EQ(editor->compareImageView->image(), backRouter->image);
    EXPECT_EQ(editor->compareImageView->alpha(), 1);
}

// Leaving on a full disk: the result cannot be written, the project stays as last saved,
// and the user is told so (leaving has no sheet that would).
TEST_F(TNEditingViewControllerTest, BackWhoseResultCannotBeWrittenSaysSo) {
    openEditor(subjectMask());
    auto tintora = std::dynamic_pointer_cast<tintora::TintoraProject>(project);
    tintora::ProjectImageWriter::shared().setFailingWritesForTesting(
        [path = tintora->editedImagePath()](const std::string& p) { return p == path; });
    editor->btnBackPressed(nullptr);
    tintora::ProjectImageWriter::shared().setFailingWritesForTesting({});
    ASSERT_EQ(backRouter->calls, 1);
    EXPECT_FALSE(tintora->isRecordStored());
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tintora::TNEditingSaving::kBackSaveFailedTitle);
}

// Back from a saved project whose save the store refuses (another program's rule on the
// project's table): the user is told the project is kept as it was last saved, and it is:
// the save as the app then closes, with the store taking writes again and the editor still
// on its way out, stores nothing of the canvas it left with.
TEST_F(TNEditingViewControllerTest, ABackTheStoreRefusesLeavesNothingForALaterSaveToStore) {
    openEditor(subjectMask());
    setBrush(10);
    stroke({20, 20}, {60, 20});
    editor->btnSavePressed(editor->btnSave.get());
    ASSERT_EQ(saveRouter->calls, 1);
    ASSERT_TRUE(project->isRecordStored());
    harness->settle();
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = tintora::testing::snapshotFiles(documents);
    const std::string guid = project->guid();
    stroke({20, 120}, {180, 120});
    {
        tintora::testing::AppliedStoreFault fault(tintora::testing::StoreFault::WritesRefused,
                                                  project->dto->managedObject()->entity().name());
        editor->btnBackPressed(nullptr);
        harness->settle();
    }
    ASSERT_EQ(backRouter->calls, 1);
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tintora::StandardAlerts::kBackSaveFailedTitle);
    EXPECT_EQ(alert->message(), tintora::StandardAlerts::kBackSaveFailedMessage);
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files);

    EXPECT_TRUE(tintora::ProjectManager::shared().appEnteredBackground());
    harness->settle();
    tintora::ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
    editor.reset();
    project.reset();
    harness->relaunch();
    std::shared_ptr<tintora::Project> reopened;
    for (const auto& listed : tintora::ProjectManager::shared().allProjets())
        if (listed->guid() == guid) reopened = listed;
    ASSERT_TRUE(reopened);
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files)
        << "a later save stored the canvas the refused Back left with";
}

// A Save the store refuses (a table another program dropped under the open store, or its
// write lock held elsewhere): no sheet says "Saved", the user is told, and no file of the
// project changes.
class TNEditingStoreFaultTest : public TNEditingViewControllerTest,
                                public ::testing::WithParamInterface<tintora::testing::StoreFault> {};
INSTANTIATE_TEST_SUITE_P(Faults, TNEditingStoreFaultTest,
                         ::testing::Values(tintora::testing::StoreFault::TableDropped,
                                           tintora::testing::StoreFault::WriteLockHeld),
                         tintora::testing::storeFaultName);

TEST_P(TNEditingStoreFaultTest, ASaveTheStoreRefusesSaysSoAndHandsNothingOn) {
    openEditor(subjectMask());
    setBrush(10);
    stroke({20, 20}, {60, 20});
    platform::foundation::dispatch::settle();
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = tintora::testing::snapshotFiles(documents);
    tintora::testing::AppliedStoreFault fault(GetParam(), "ProjectDTO");
    editor->btnSavePressed(editor->btnSave.get());
    EXPECT_EQ(saveRouter->calls, 0);
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tintora::StandardAlerts::kSaveFailedTitle);
    platform::foundation::dispatch::settle();
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files);
}

TEST_F(TNEditingViewControllerTest, BackgroundSaveWritesTheCurrentCanvasIntoTheEditorsProject) {
    openEditor(subjectMask());
    EXPECT_EQ(tintora::ProjectManager::shared().backgroundSaveDelegate(), editor);
    // The editor works on the project it was opened with, whatever becomes active later.
    auto other = std::dynamic_pointer_cast<tintora::TintoraProject>(
        tintora::ProjectManager::shared().createProjectForType(tintora::ProjectTypeTintora));
    ASSERT_TRUE(other);
    ASSERT_EQ(tintora::ProjectManager::shared().activeProject(), other);
    editor->beforeBackgroundSave();
    auto tintora = std::dynamic_pointer_cast<tintora::TintoraProject>(project);
    EXPECT_TRUE(std::filesystem::exists(tintora->editedImagePath()));
    EXPECT_TRUE(std::filesystem::exists(tintora->projectImagePath()));
    EXPECT_TRUE(std::filesystem::exists(tintora->thumbImagePath()));
    EXPECT_FALSE(std::filesystem::exists(other->editedImagePath()));
    EXPECT_FALSE(std::filesystem::exists(other->thumbImagePath()));
}

TEST_F(TNEditingViewControllerTest, OpacityButtonsAndModes) {
    openEditor(nullptr);
    struct Case {
        int tag;
        double alpha;
        std::shared_ptr<platform::ui::Button> highlighted;
    };
    const std::vector<Case> cases = {{1, 0.03, editor->brush80},
                                     {2, 0.03, editor->brush60},
                                     {3, 0.3, editor->brush40},
                                     {4, 0.9, editor->brush20},
                                     {9, 0.9, editor->brush20}}; // an unknown tag changes nothing
    for (const auto& c : cases) {
        platform::ui::Control sender;
        sender.tag = c.tag;
        editor->opacityChange(&sender);
        EXPECT_DOUBLE_EQ(editor->alpha, c.alpha) << c.tag;
        for (const auto& b : {editor->brush20, editor->brush40, editor->brush60, editor->brush80})
            EXPECT_EQ(b->borderWidth(), b == c.highlighted ? 2 : 0) << c.tag;
    }
    // Pan keeps the drawing mode; recolour takes the palette's colour and the algorithm.
    editor->grayAction(nullptr);
    editor->panAndZoomAction(nullptr);
    EXPECT_TRUE(editor->isPanning);
    EXPECT_EQ(editor->panges->minimumNumberOfTouches, 1u);
    EXPECT_EQ(editor->drawingMode, TNEditingViewController::DrawingMode::Gray);
    EXPECT_TRUE(editor->panButton->isSelected());
    editor->recolorAlgorithmChangedTo(1);
    EXPECT_EQ(editor->recolorAlgoGL, 1u);
    editor->recolorAlgorithmChangedTo(7);
    EXPECT_EQ(editor->recolorAlgoGL, 0u);
    editor->isActiveViewController = false;
    editor->reColor(nullptr);
    EXPECT_NE(editor->drawingMode, TNEditingViewController::DrawingMode::Recolor);
    harness->advance(1.0);
}

// On a device with a notch the bottom bar moves up when the editor first appears. A banner
// that loaded before that (the new-project ad covered the editor) ends right above the bar
// all the same, with the panels where a banner loaded afterwards leaves them.
TEST_F(TNEditingViewControllerTest, ABannerLoadedBeforeTheFirstAppearanceEndsRightAboveTheBottomBar) {
    using platform::graphics::Rect;
    struct Placed {
        Rect bar, banner, brushPanel, recolourPanel;
    };
    auto place = [this](bool bannerFirst) {
        relaunchOnPad();
        auto banner = platform::ui::View::create(Rect(0, 1180 - 90, 820, 90));
        auto load = [banner](TNEditingViewController& e) {
            e.view()->addSubview(banner);
            e.bannerAdLoaded(banner, nullptr);
        };
        openEditor(nullptr, [&](TNEditingViewController& e, const ImagePtr&) {
            if (bannerFirst) load(e);
        });
        if (!editor || !editor->BottomView) return Placed{};
        if (!bannerFirst) load(*editor);
        return Placed{editor->BottomView->frame(), banner->frame(), editor->subViewForBrushButton->frame(),
                      editor->recolorPanelContainerParent->frame()};
    };
    const Placed after = place(false), before = place(true);
    EXPECT_DOUBLE_EQ(after.banner.maxY(), after.bar.minY());
    EXPECT_EQ(before.bar, after.bar);
    EXPECT_EQ(before.banner, after.banner);
    EXPECT_EQ(before.brushPanel, after.brushPanel);
    EXPECT_EQ(before.recolourPanel, after.recolourPanel);
}

// With a banner above the bottom bar the colour picker slides up to the banner's top, where the
// recolour panel sits, and leaves the banner in sight (it once slid to the screen's bottom, over
// the banner).
TEST_F(TNEditingViewControllerTest, TheColourPickerStopsAboveABanner) {
    using platform::graphics::Rect;
    relaunchOnPad();
    openEditor(nullptr);
    ASSERT_TRUE(editor && editor->BottomView);
    auto banner = platform::ui::View::create(Rect(0, 1180 - 90, 820, 90));
    editor->view()->addSubview(banner);
    editor->bannerAdLoaded(banner, nullptr);
    auto panel = openColourPicker();
    ASSERT_TRUE(panel);
    auto picker = panel->viewColorPicker;
    ASSERT_TRUE(picker && picker->superview());
    const Rect at = picker->convertRectTo(picker->bounds(), editor->view().get());
    EXPECT_DOUBLE_EQ(at.maxY(), banner->frame().minY());
    panel->didCancelColorSelectionOfColorPicker();
    harness->advance(1.0);
    EXPECT_FALSE(picker->superview());
}

// The brush panel and the recolour colour picker open in the same place: never both. Brush
// with the picker open takes the picker away as its Cancel would, keeping the colour chosen in
// it; opening the picker with the brush panel open closes the panel.
TEST_F(TNEditingViewControllerTest, TheBrushPanelAndTheColourPickerNeverShowTogether) {
    openEditor(nullptr);
    auto panel = openColourPicker();
    ASSERT_TRUE(panel);
    auto picker = panel->viewColorPicker;
    ASSERT_TRUE(picker && picker->superview());
    ASSERT_TRUE(picker->getCurrentColorOfColorPicker());
    const auto chosen = *picker->getCurrentColorOfColorPicker();

    editor->brushAction(editor->btnBrush.get());
    harness->advance(1.0);
    EXPECT_FALSE(editor->subViewForBrushButton->isHidden()) << "the brush panel opens";
    EXPECT_FALSE(picker->superview()) << "the picker is gone";
    EXPECT_DOUBLE_EQ(panel->alpha(), 1) << "the recolour panel shows again";
    EXPECT_EQ(editor->reColorColor, chosen) << "the colour chosen in the picker stays";
    EXPECT_EQ(editor->drawingMode, TNEditingViewController::DrawingMode::Recolor);

    panel->colorPickerSelectedFromColorCollection();
    harness->advance(1.0);
    EXPECT_TRUE(picker->superview());
    EXPECT_TRUE(editor->subViewForBrushButton->isHidden()) << "the picker's opening closes the brush panel";
    panel->didCancelColorSelectionOfColorPicker();
    harness->advance(1.0);
}

TEST(TNEditingViewControllerGeometry, FitScaleNeverEnlargesAndFitsTheFreeArea) {
    using G = platform::graphics::Size;
    // 375 x 667 root, bars 64 and 100: free area 355 x 483.
    EXPECT_DOUBLE_EQ(TNEditingViewController::fitScaleForImageSize(G{200, 150}, G{375, 667}, 64, 100), 1.0);
    EXPECT_NEAR(TNEditingViewController::fitScaleForImageSize(G{2048, 1536}, G{375, 667}, 64, 100),
                355.0 / 2048, 1e-6);
    // Narrowed to the free width first; the height then fits as it is.
    EXPECT_NEAR(TNEditingViewController::fitScaleForImageSize(G{1536, 2048}, G{375, 667}, 64, 100),
                355.0 / 1536, 1e-6);
    EXPECT_NEAR(TNEditingViewController::fitScaleForImageSize(G{1000, 2000}, G{375, 667}, 64, 100),
                483.0 / 2000, 1e-6);
    EXPECT_NEAR(TNEditingViewController::fitScaleForImageSize(G{300, 900}, G{375, 667}, 64, 100), 483.0 / 900,
                1e-6);
}

TEST(TNEditingViewControllerGeometry, LoupeSideHasAFloor) {
    struct Case {
        double brush;
        bool pad;
        double side;
    };
    for (const Case& c :
         std::vector<Case>{{55, false, 100}, {80, false, 120}, {75, true, 130}, {100, true, 150}})
        EXPECT_DOUBLE_EQ(TNLoupe::sideForBrush(c.brush, c.pad), c.side) << c.brush;
}

TEST_F(TNEditingViewControllerTest, LoupeMovesBetweenItsRestingPlaces) {
    openEditor(nullptr);
    editor->loupe.holder->setFrame({0, 0, 100, 100});
    const Point T = editor->loupe.topAnchor;
    const Point B = editor->loupe.bottomAnchor;
    const Point top{T.x + 50, T.y + 50}, bottom{B.x + 50, B.y - 50};
    const Point middle{180, 330};
    EXPECT_EQ(editor->loupe.centerFor(middle, {0, 0}), top);
    EXPECT_EQ(editor->loupe.centerFor({T.x + 140, T.y + 140}, {0, 0}), bottom);
    EXPECT_EQ(editor->loupe.centerFor({T.x + 160, T.y + 160}, top), top);
    EXPECT_EQ(editor->loupe.centerFor({B.x + 20, B.y - 20}, bottom), top);
    EXPECT_EQ(editor->loupe.centerFor(middle, bottom), bottom);
}

TEST_F(TNEditingViewControllerTest, ScreenshotShowsColourOnlyWherePainted) {
    openEditor(nullptr); // starts all grey
    setBrush(20);
    stroke({80, 75}, {120, 75});
    harness->advance(1.0);
    auto shot = harness->window().snapshotImage(1.0);
    ASSERT_TRUE(shot);
    const double scale = shot->pixelWidth() / harness->window().bounds().width();
    auto at = [&](Point canvasPoint) {
        const Point p = onScreen(canvasPoint);
        return shot->pixelAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    };
    EXPECT_GT(spread(at({100, 75})), 100) << "painted: colour";
    EXPECT_TRUE(isGrey(at({100, 45}), 6)) << "subject not painted: grey";
    EXPECT_TRUE(isGrey(at({20, 20}), 6)) << "background: grey";
    int lit = 0;
    for (int y = 0; y < shot->pixelHeight(); y += 7)
        for (int x = 0; x < shot->pixelWidth(); x += 7)
            lit += shot->pixelAt(x, y)[1] > 40;
    EXPECT_GT(lit, 50) << "not blank";
}

} // namespace
} // namespace sctest
