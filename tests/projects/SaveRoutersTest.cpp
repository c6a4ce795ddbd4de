/*
 * Runs the routers that leave or reopen an editor on a navigation stack and checks the outcome on
 * disk, in the photo album, in the recorded events and on screen. A test makes a project active in
 * ProjectManager, passes a router the current screen and a RoutingInfo, waits for background
 * writes and then moves the harness clock before it asserts. The project travels through the
 * shared manager instead of the call, so it has to be active before routing starts. The loops over
 * project kinds call TearDown() and SetUp() themselves, which gives every case a new sandbox and
 * event log.
 */
#include "SaveFixture.h"

#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "projects/screens/EditProjectRouter.h"
#include "projects/screens/SaveRouter.h"
#include "projects/screens/VRNPromotionSaveRouter.h"
#include "projects/screens/VRNPromotionalVC.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "routing/ProjectType.h"

#include "app/AllProjectViewController.h"
#include "routing/RoutingInfo.h"
#include "tests/support/FileSnapshot.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace tintora::testing {
namespace {

using platform::graphics::ImageCodec;
using platform::photos::AuthorizationStatus;
using platform::ui::Application;
using platform::ui::make;
using platform::ui::ViewController;

class SaveRoutersTest : public SaveFixture {
protected:
    // Puts home below the editor, so that a pop from the editor ends on `home`. The base SetUp()
    // has to run first, because it creates the harness and the navigation controller used here.
    void SetUp() override {
        SaveFixture::SetUp();
        home = make<AllProjectViewController>();
        editor = make<ViewController>();
        nav->setViewControllers({home, editor});
        harness->advance(1);
    }
    // Clears the active project and drops this class's screens before the base lets go of the
    // stack and the harness. The manager is shared by the whole process, so a project left active
    // could reach the next test.
    void TearDown() override {
        ProjectManager::shared().setActiveProject(nullptr);
        home.reset();
        editor.reset();
        SaveFixture::TearDown();
    }
    // Creates the project and makes it the active one through editProject(). The tests keep the
    // returned pointer to compare the router's work with the project's paths and pictures.
    ProjectPtr activeProject(ProjectType kind) {
        auto project = ProjectManager::shared().createProjectForType(kind);
        ProjectManager::shared().editProject(project);
        return project;
    }
    // Needed before looking at files a router writes, otherwise the check races the write.
    // Background work is awaited first, so that whatever it queues on finishing is covered by the
    // settle that follows.
    static void waitForFiles() {
        platform::foundation::dispatch::waitForBackgroundWork();
        platform::foundation::dispatch::settle();
    }
    // Walks the whole presentation chain instead of looking at its top, so the sheet is still
    // found while an alert stands above it, as in the low storage test. Returns null when no sheet
    // is presented.
    std::shared_ptr<VRNPromotionalVC> sheetOnEditor() const {
        // Presented over the editor's context (the stack that holds it).
        for (auto vc = platform::ui::ViewControllerPtr(nav); vc; vc = vc->presentedViewController())
            if (auto sheet = std::dynamic_pointer_cast<VRNPromotionalVC>(vc)) return sheet;
        return nullptr;
    }
    // Sends touch-down before touch-up, the order a finger produces, so handlers attached to
    // either event run.
    static void tap(const std::shared_ptr<platform::ui::Button>& button) {
        button->sendActionsForControlEvents(platform::ui::ControlEventTouchDown);
        button->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    }

    std::shared_ptr<AllProjectViewController> home;
    platform::ui::ViewControllerPtr editor;
};

TEST_F(SaveRoutersTest, BackStoresTheThumbnailAndTheProjectImageByKindAndReturnsHome) {
    struct Case {
        ProjectType kind;
        const char* type;
        bool writesProjectFile;
    };
    for (const Case c :
         {Case{ProjectTypeTintora, "TINTORA", true}, Case{ProjectTypePhotoEditor, "EDIT", false},
          Case{ProjectTypeCollage, "COLLAGE", false}}) {
        SCOPED_TRACE(c.type);
        // The fixture has already been set up once when the loop starts, so each case tears down
        // first to keep the calls paired. The final case is closed by the test framework's own
        // TearDown(). Without the restart, the count of one BACK_TO_HOME event would fail from the
        // second case on.
        TearDown();
        SetUp();
        auto project = activeProject(c.kind);
        auto render = image(80, 40);
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        router->routingViewController(editor, RoutingInfo::withMedia(render));
        waitForFiles();

        // The thumbnail is a quarter of the image in points, written at the screen's scale.
        auto thumb = ImageCodec::decodeFile(project->thumbImagePath());
        ASSERT_TRUE(thumb) << thumb.error;
        // The 80 by 40 render gives 20 by 10 points. At a scale of 2, for example, the file would
        // measure 40 by 20 pixels.
        double scale = platform::ui::Screen::main().scale();
        EXPECT_EQ(thumb.image->pixelWidth(), static_cast<int>(20 * scale));
        EXPECT_EQ(thumb.image->pixelHeight(), static_cast<int>(10 * scale));
        // In back mode a project file is expected for the selective-colour kind alone. The other
        // two kinds still hold the render in memory, which the next check shows by comparing the
        // image object itself.
        EXPECT_EQ(std::filesystem::exists(project->projectImagePath()), c.writesProjectFile);
        EXPECT_EQ(project->projectImage(), render);

        auto back = events("BACK_TO_HOME");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(attribute(back[0], "PLACE"), "EDIT");
        EXPECT_EQ(attribute(back[0], RoutingKey::kType), c.type);
        harness->advance(2);
        EXPECT_EQ(nav->topViewController(), home);
    }
}

// Leaving the selective-colour editor after a save that could not write its result (a full
// disk) still hands the result to the back router: the project stays as last saved, so the
// router stores none of its pictures either.
TEST_F(SaveRoutersTest, BackAfterAFailedSaveKeepsThePicturesOfTheLastSave) {
    auto project = std::dynamic_pointer_cast<TintoraProject>(activeProject(ProjectTypeTintora));
    ASSERT_TRUE(project);
    // The saved picture has red 20 and the later render red 240, so a file rewritten from the
    // render would differ from the snapshot.
    auto saved = image(80, 40, 20);
    project->setOriginalImage(saved);
    // The callback sets the thumbnail and the project image as part of the same store, so the
    // three pictures belong together.
    ASSERT_TRUE(project->storeEditedImageAlongside(saved, [&] {
        project->setThumbImage(saved);
        project->setProjectImage(saved);
    }));
    ASSERT_TRUE(project->isRecordStored());
    waitForFiles();
    const auto documents = platform::foundation::Sandbox::documents();
    // Taken after the writes of the first save have finished. A late write would otherwise look
    // like a change made by the router.
    const auto files = snapshotFiles(documents);

    auto render = image(80, 40, 240);
    // Fails the one write whose path is the edited image and lets other writes through. The path
    // is captured by value, so the check does not depend on the project afterwards.
    ProjectImageWriter::shared().setFailingWritesForTesting(
        [path = project->editedImagePath()](const std::string& p) { return p == path; });
    const bool stored = project->storeEditedImageAlongside(render, [&] {
        project->setThumbImage(render);
        project->setProjectImage(render);
    });
    // Cleared before the assertion, because a failing ASSERT returns at once and the shared writer
    // would go on failing writes in later tests.
    ProjectImageWriter::shared().setFailingWritesForTesting({});
    ASSERT_FALSE(stored);
    auto router = std::make_shared<SaveRouter>();
    router->setIsBack(true);
    router->routingViewController(editor, RoutingInfo::withMedia(render));
    waitForFiles();
    // Compares the whole Documents folder, so a rewritten thumbnail or project image shows up as
    // well as a new file.
    EXPECT_EQ(snapshotFiles(documents), files);
    EXPECT_EQ(events("BACK_TO_HOME").size(), 1u) << "the editor is still left";
}

TEST_F(SaveRoutersTest, SaveModeTagsTheTopBarAndPopsWithTheInvertedSlide) {
    auto project = activeProject(ProjectTypePhotoEditor);
    // setIsBack() is not called, so the router runs in its default save mode. That is why a
    // photo-edit project gets its project file here but not in the back mode test.
    auto router = std::make_shared<SaveRouter>();
    router->routingViewController(editor, RoutingInfo::withMedia(image(16, 16)));
    waitForFiles();
    EXPECT_TRUE(std::filesystem::exists(project->projectImagePath())); // save mode writes the file
    auto clicked = events("SAVE_CLICKED");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(attribute(clicked[0], "PLACEMENT"), "TOP_BAR");
    EXPECT_EQ(attribute(clicked[0], RoutingKey::kType), "EDIT");
    // The navigation controller holds its delegate weakly, so the local `router` is what keeps it
    // alive while the pop runs.
    EXPECT_EQ(nav->delegate.lock(), router);
    harness->advance(2);
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(SaveRoutersTest, WithoutMediaNothingIsStoredButTheEditorStillLeaves) {
    auto project = activeProject(ProjectTypeTintora);
    auto router = std::make_shared<SaveRouter>();
    router->setIsBack(true);
    // An info without a picture. The router then skips storing, but still records the event and
    // pops the editor.
    router->routingViewController(editor, RoutingInfo::create());
    waitForFiles();
    EXPECT_FALSE(std::filesystem::exists(project->thumbImagePath()));
    EXPECT_EQ(events("BACK_TO_HOME").size(), 1u);
    harness->advance(2);
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(SaveRoutersTest, SaveStoresTheProjectThenThePostSaveSheetPopsInAndSavesAutomatically) {
    auto project = std::static_pointer_cast<TintoraProject>(activeProject(ProjectTypeTintora));
    // The project's edited image has red 120 while the routed render has the default 200, so the
    // pixel check further down can tell which of the two went into the album.
    ASSERT_TRUE(project->setEditedImage(image(24, 24, 120)));
    auto router = std::make_shared<VRNPromotionSaveRouter>();
    router->routingViewController(editor, RoutingInfo::withMedia(image(24, 24)));
    // No time is advanced here, so the next checks catch the sheet while it is still popping in.
    harness->settle();
    waitForFiles();
    EXPECT_TRUE(std::filesystem::exists(project->thumbImagePath()));
    EXPECT_TRUE(std::filesystem::exists(project->projectImagePath()));

    auto sheet = sheetOnEditor();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nibName(), "VRNPromotionalVC");
    EXPECT_EQ(sheet->vcParent, editor);
    EXPECT_EQ(TintoraShareManager::sharedInstance().tnShareDelegate(), sheet);
    // Popping in: the app takes no touches, the sheet says it is saving, sharing is off.
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_EQ(sheet->lblSaveStatus->text(), "Saving to Library...");
    EXPECT_DOUBLE_EQ(sheet->btnFb->superview()->alpha(), 0.5);
    EXPECT_FALSE(sheet->btnFb->superview()->userInteractionEnabled);
    harness->advance(0.4);
    EXPECT_TRUE(albumFiles().empty()); // the automatic save waits for the pop-in

    // Touches are back 0.6 s after the start (0.4 + 0.2). The further second leaves time for the
    // automatic save and its result.
    harness->advance(0.2);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    harness->advance(1);
    ASSERT_EQ(albumFiles().size(), 1u);
    auto saved = ImageCodec::decodeFile(albumFiles()[0].string());
    ASSERT_TRUE(saved);
    // Index 2 is the red channel: image() put 120 there, with 20 in green and 10 in blue. The
    // tolerance of 1 leaves room for rounding by the image codec.
    EXPECT_NEAR(saved.image->pixelAt(0, 0)[2], 120, 1); // the edited image of the project
    EXPECT_EQ(sheet->lblSaveStatus->text(), "Saved to Library");
    EXPECT_EQ(sheet->imgSaveSuccess->accessibilityLabel, "sp_share_save_done");
    EXPECT_DOUBLE_EQ(sheet->btnFb->superview()->alpha(), 1.0);
    EXPECT_TRUE(sheet->btnFb->superview()->userInteractionEnabled);
    // After a successful save the save button stays off while sharing comes back, so tapping
    // cannot store the same picture a second time.
    EXPECT_FALSE(sheet->btnSPSave->superview()->userInteractionEnabled);
    // The top-bar click is the base router's save mode, which this save replaces; the
    // automatic save has no placement: only the sheet's save button is tagged.
    EXPECT_TRUE(events("SAVE_CLICKED").empty());
    EXPECT_TRUE(events("PHOTO_SAVED").empty());

    // Share after a successful save opens the sheet at once; the continuation adds nothing.
    tap(sheet->btnFb);
    harness->advance(1);
    auto shareSheet = shareSheetOnScreen();
    ASSERT_NE(shareSheet, nullptr);
    EXPECT_EQ(shareSheet->presentedViewController(), nullptr);
}

TEST_F(SaveRoutersTest, TooLittleStorageEndsTheSheetsSpinnerWithAFailure) {
    auto project = std::static_pointer_cast<TintoraProject>(activeProject(ProjectTypeTintora));
    ASSERT_TRUE(project->setEditedImage(image(8, 8)));
    setLowStorage();
    // The test drops its reference to the router as soon as the call returns, so the steps that
    // follow cannot count on the caller to keep it alive.
    std::make_shared<VRNPromotionSaveRouter>()->routingViewController(editor,
                                                                      RoutingInfo::withMedia(image(8, 8)));
    harness->advance(2);
    auto sheet = sheetOnEditor();
    ASSERT_NE(sheet, nullptr);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Not enough storage");
    // The two leading spaces are part of the text and have to match.
    EXPECT_EQ(sheet->lblSaveStatus->text(), "  Failed to Save!");
    EXPECT_FALSE(sheet->saveProgressActivity->isAnimating());
    EXPECT_DOUBLE_EQ(sheet->btnFb->superview()->alpha(), 0.5);
    EXPECT_TRUE(albumFiles().empty());
}

TEST_F(SaveRoutersTest, RefusedAccessKeepsTheRenderButPresentsNoSheet) {
    auto project = activeProject(ProjectTypePhotoEditor);
    setPhotoAccess(AuthorizationStatus::Denied);
    std::make_shared<VRNPromotionSaveRouter>()->routingViewController(editor,
                                                                      RoutingInfo::withMedia(image(8, 8)));
    harness->advance(1);
    waitForFiles();
    EXPECT_EQ(sheetOnEditor(), nullptr);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Permission Denied!");
    // The project file exists although access was refused, so storing the project does not depend
    // on the photo permission. Only the sheet and the album copy do.
    EXPECT_TRUE(std::filesystem::exists(project->projectImagePath()));
}

TEST_F(SaveRoutersTest, TheSheetsHomeButtonClosesItThenPopsTheEditorWithoutTheZoom) {
    auto project = std::static_pointer_cast<TintoraProject>(activeProject(ProjectTypeTintora));
    ASSERT_TRUE(project->setEditedImage(image(8, 8)));
    std::make_shared<VRNPromotionSaveRouter>()->routingViewController(editor,
                                                                      RoutingInfo::withMedia(image(8, 8)));
    harness->advance(2);
    auto sheet = sheetOnEditor();
    ASSERT_NE(sheet, nullptr);
    tap(sheet->btnHome);
    auto back = events("BACK_TO_HOME");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(attribute(back[0], "PLACE"), "EDIT");
    EXPECT_EQ(attribute(back[0], RoutingKey::kType), "TINTORA");
    // Read right after the tap, before the clock moves, which shows that the flag is set ahead of
    // the finished pop.
    EXPECT_TRUE(home->boolDisableTranxAnimation);
    harness->advance(2);
    EXPECT_EQ(sheetOnEditor(), nullptr);
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(SaveRoutersTest, ReopeningOpensEachKindInItsEditorReplacingNothing) {
    struct Case {
        ProjectType kind;
        const char* type;
        const char* editorClass;
        bool zoom;
    };
    for (const Case c : {Case{ProjectTypeTintora, "TINTORA", "TNEditingViewController", false},
                         Case{ProjectTypePhotoEditor, "EDIT", "PhotoEditViewController", true}}) {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        // Replaces the stack of home and editor from SetUp(), so that the count of two below means
        // home plus the editor opened by the router.
        nav->setViewControllers({home});
        harness->advance(1);
        auto project = activeProject(c.kind);
        ASSERT_TRUE(project->saveProjectImageOnMain(image(64, 48)));
        project->setOriginalImage(image(64, 48));
        ASSERT_TRUE(project->save());
        auto router = std::make_shared<EditProjectRouter>();
        // No routing info is passed: the project to open is the active one.
        router->routingViewController(home, nullptr);
        harness->advance(3);
        auto clicked = events("SAVED_PROJECT_CLICKED");
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(attribute(clicked[0], RoutingKey::kType), c.type);
        // The zoom animator is expected for a photo edit and stays null for a selective-colour
        // project, so its presence tells the two ways of opening apart.
        EXPECT_EQ(router->allPrjctsNavAnimator != nullptr, c.zoom);
        // "replaceNumber" 0: the home screen stays under the editor.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_EQ(nav->viewControllers()[0], home);
        EXPECT_EQ(nav->topViewController()->className(), c.editorClass);
    }
}

TEST_F(SaveRoutersTest, ReopeningACollageAsksForPhotoAccessFirst) {
    nav->setViewControllers({home});
    harness->advance(1);
    activeProject(ProjectTypeCollage);
    setPhotoAccess(AuthorizationStatus::Denied);
    auto router = std::make_shared<EditProjectRouter>();
    router->routingViewController(home, nullptr);
    harness->advance(1);
    // No animator means that the route stopped at the permission question, before it prepared a
    // transition.
    EXPECT_EQ(router->allPrjctsNavAnimator, nullptr);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Permission Denied!");

    // Closed without animation so that nothing is presented when the same router is tried again.
    // The second attempt shows that a refusal leaves the router usable.
    alert->dismissViewController(false);
    harness->advance(1);
    setPhotoAccess(AuthorizationStatus::Authorized);
    router->routingViewController(home, nullptr);
    harness->advance(1);
    EXPECT_NE(router->allPrjctsNavAnimator, nullptr);
}

TEST_F(SaveRoutersTest, ReopeningWithTooLittleStorageShowsTheAlertAndOpensNothing) {
    nav->setViewControllers({home});
    harness->advance(1);
    activeProject(ProjectTypeTintora);
    setLowStorage();
    std::make_shared<EditProjectRouter>()->routingViewController(home, nullptr);
    harness->advance(1);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Not enough storage");
    EXPECT_EQ(alert->message(), "Your project contents may not save properly.");
    // The storage check comes before the event, so a refused opening is not counted as a click on
    // a saved project.
    EXPECT_TRUE(events("SAVED_PROJECT_CLICKED").empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_NE(ProjectManager::shared().activeProject(), nullptr);
}

} // namespace
} // namespace tintora::testing
