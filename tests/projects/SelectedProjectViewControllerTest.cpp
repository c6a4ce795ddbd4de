// The project detail screen on a fake home screen: the zoom in and out, the close paths,
// delete and edit, and saving to the photo library with and without access.

#include "projects/screens/SelectedProjectViewController.h"
#include "projects/services/TintoraShareManager.h"
#include "tests/projects/ProjectsFixture.h"

#include "engagement/AnalyticConfig.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/screens/ShareSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"
#include "routing/RoutingKeys.h"

#include <fstream>

namespace tintora::testing {
namespace {

using namespace platform::ui;
using platform::photos::AuthorizationStatus;
using platform::photos::PhotoLibrary;
using platform::services::AnalyticsSink;

// The home screen's side of the detail screen, recording what it is asked.
class FakeHost : public ViewController, public SelectedProjectVCProtocol {
public:
    // Answers with a fixed rectangle, and the recorded call lets tests check when and how often
    // the screen asks for it.
    Rect getTransitioningImageRect() override {
        calls.push_back("getTransitioningImageRect");
        return backRect;
    }
    void actionAfterFinishTransition() override { calls.push_back("actionAfterFinishTransition"); }
    void actionForDeleteProject() override { calls.push_back("actionForDeleteProject"); }
    void presentNextControllerProjectNumber(long n) override {
        // The index becomes part of the recorded text, so index 4 is stored as
        // "presentNextControllerProjectNumber:4" and one comparison covers both the call and its
        // argument.
        calls.push_back("presentNextControllerProjectNumber:" + std::to_string(n));
    }
    void showSettingAlert(const ViewControllerPtr& vc) override {
        calls.push_back("showSettingAlert");
        settingAlertOn = vc.get();
    }

    // Calls in the order they arrive. Tests compare the full list, so an extra or repeated call
    // fails them too.
    std::vector<std::string> calls;
    // Differs from `thumbRect` in place and size, so a close that returned to its starting point
    // without asking the host would be noticed.
    Rect backRect{30, 400, 96, 96};
    // Kept to compare identity and not to be dereferenced, as it does not keep the screen alive.
    ViewController* settingAlertOn = nullptr;
};

// Shows the detail screen as a child of FakeHost in a window of the chosen device, on the virtual
// clock of the base fixture. Tests drive it through open() and advance(), then read the host's
// calls, the recorded events and the library folder.
class SelectedProjectViewControllerTest : public ProjectsTest {
protected:
    // The base comes first, since it creates `m_root` and switches the run loop to the virtual
    // clock. The animation engine, application and event sink are shared by the process and are
    // reset so that earlier tests leave no trace. The photo library is placed below `m_root`,
    // where libraryFiles() looks for it.
    void SetUp() override {
        ProjectsTest::SetUp();
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        AnalyticConfig::setSimulatorMode(false);
        AnalyticsSink::shared().clear();
        PhotoLibrary::shared().setRootPath(m_root / "library");
        PhotoLibrary::shared().setAuthorizationStatus(AuthorizationStatus::Authorized);
        useDevice(DeviceProfile::phone());
    }
    // Lets go of the screens from the inside out, then settles queued work while the sandbox
    // folder still exists. The base TearDown() removes that folder, so it has to come last.
    void TearDown() override {
        detail.reset();
        host.reset();
        window.reset();
        settle();
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
        ProjectsTest::TearDown();
    }
    // Sets the profile before the window is created, so that both agree on the screen size. It
    // also makes a new host, which is how a loop that calls it starts a case with an empty call
    // list.
    void useDevice(const DeviceProfile& profile) {
        DeviceProfile::setCurrent(profile);
        window = Window::create(Rect(Point{0, 0}, profile.screenSize));
        host = std::make_shared<FakeHost>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    static void settle() { foundation::dispatch::settle(); }
    // Settles before the clock moves, so queued blocks can start their timers, and again
    // afterwards, so blocks queued by timers that fired have run when the test looks.
    static void advance(double s) {
        settle();
        foundation::RunLoop::main().advance(s);
        settle();
    }

    // Opens the screen as the home screen does.
    void open(const ImagePtr& image, long index = 0,
              const std::string& nib = SelectedProjectViewController::kNibName) {
        detail = SelectedProjectViewController::create(nib);
        // The same value for every opening, whatever kind of project is shown. The test of event
        // kinds expects COLLAGE and EDIT with it, so events must take their kind from the project
        // at the index instead.
        detail->projectType = 2;
        detail->imgTransition = image;
        detail->intSelectedProject = index;
        detail->spDelegate = host;
        detail->view()->setFrame(host->view()->bounds());
        host->view()->addSubview(detail->view());
        detail->adjustViews();
        host->addChildViewController(detail);
        detail->rectFrom = thumbRect;
        // With a thumbnail 90 points high this gives a radius of 12, the value the zoom tests
        // expect at the start and again after closing.
        detail->flCornerRadius = thumbRect.height() * 0.13333333333333333;
        detail->presentSelectedProject(true, [this] { ++openCompletions; });
    }
    // A photo-edit project whose project image is on disk.
    ProjectPtr makeProject(const ImagePtr& image) {
        auto project = ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor);
        EXPECT_TRUE(project->saveProjectImageOnMain(image));
        // The project is looked up again through the list instead of returning the object just
        // created, because the detail screen also finds its project by index. Index 0 is the
        // newest project, here the one just made.
        ProjectManager::shared().releaseAllMemory();
        auto listed = ProjectManager::shared().projectAtIndex(0);
        ProjectManager::shared().editProject(listed);
        return listed;
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& e : AnalyticsSink::shared().recordedEvents())
            names.push_back(e.name);
        return names;
    }
    // Returns the first event of that name, or nothing. Tests that look for the same name in
    // several cases therefore clear the sink in between.
    std::optional<platform::services::AnalyticsEvent> event(const std::string& name) const {
        for (const auto& e : AnalyticsSink::shared().recordedEvents())
            if (e.name == name) return e;
        return std::nullopt;
    }
    std::vector<fs::path> libraryFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        // The error code keeps a missing library folder from throwing: the loop ends at once and
        // the result is an empty list.
        for (auto it = fs::recursive_directory_iterator(m_root / "library", ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Searching from position 0 makes rfind() test the first character alone, so names
            // that start with a dot are skipped. For such a folder the descent is cancelled too,
            // otherwise the files inside it would be counted.
            if (it->path().filename().string().rfind('.', 0) == 0) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) files.push_back(it->path());
        }
        return files;
    }
    std::shared_ptr<AlertController> presentedAlert() const {
        // A child screen presents from its root parent, the home screen.
        return std::dynamic_pointer_cast<AlertController>(host->presentedViewController());
    }
    // A failing ASSERT or FAIL leaves this helper but not the test that called it, so the caller's
    // later checks still run. The return inside the loop means FAIL is reached when no action has
    // the title.
    void chooseAlertAction(const std::string& title) {
        auto alert = presentedAlert();
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions())
            if (action->title() == title) return alert->chooseAction(action);
        FAIL() << "no action " << title;
    }

    WindowPtr window;
    std::shared_ptr<FakeHost> host;
    std::shared_ptr<SelectedProjectViewController> detail;
    Rect thumbRect{24, 500, 90, 90};
    // Counts finished openings for as long as the fixture lives, so a loop that checks for exactly
    // one has to set it back to 0.
    int openCompletions = 0;
};

TEST_F(SelectedProjectViewControllerTest, OpeningZoomsFromTheThumbnailToTheLayoutOfEachDevice) {
    struct Case {
        const char* device;
        int iw, ih;
        Rect image;      // the image container once open
        double panelTop; // the action panel once open
    };
    // Phone: available 375 - 2*16 = 343, panel top 667 - 196 - 16 = 455, centre y 44 + (455-44)/2.
    // Notch: title 88, available 358, panel top 844 - 196 - 34 = 614, centre y 351.
    // Pad: available 820 - 80 = 740, panel top 1180 - 196 - 20 = 964, y = (964 - h + 88) / 2.
    const Case cases[] = {
        {"phone", 400, 300, Rect(16, 249.5 - 128.625, 343, 257.25), 455},
        {"phone", 300, 400, Rect(187.5 - 128.625, 78, 257.25, 343), 455},
        {"phone", 500, 500, Rect(16, 78, 343, 343), 455},
        {"notch", 400, 300, Rect(16, 216.75, 358, 268.5), 614},
        {"pad", 400, 300, Rect(40, 248.5, 740, 555), 964},
    };
    // The longer side of the image takes the available length. On the phone 400 by 300 becomes 343
    // by 343 * 300 / 400 = 257.25, centred on y 249.5, so its top is 249.5 - 128.625 = 120.875.
    // Upright, 300 by 400 becomes 257.25 by 343 with its top at 249.5 - 171.5 = 78. On the pad 740
    // wide gives 555 high and a top of (964 - 555 + 88) / 2 = 248.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.iw) + "x" + std::to_string(c.ih));
        useDevice(*DeviceProfile::named(c.device));
        const bool pad = std::string(c.device) == "pad";
        open(solidImage(c.iw, c.ih, {30, 20, 10}), 0,
             pad ? SelectedProjectViewController::kNibNamePad : SelectedProjectViewController::kNibName);

        // At the start the image sits on the thumbnail with its corner radius.
        auto start = detail->viewImageContainer->presentation();
        // presentation() gives the values as shown at this moment of the animation, whereas
        // frame() further down gives the values set on the view.
        EXPECT_DOUBLE_EQ(start.bounds.width(), 90);
        // The middle of the thumbnail: 500 + 90 / 2 = 545.
        EXPECT_DOUBLE_EQ(start.center.y, 545);
        EXPECT_DOUBLE_EQ(start.cornerRadius, 12);
        EXPECT_EQ(detail->imgViewSelectedProj->image(), detail->imgTransition);
        EXPECT_EQ(detail->strEventPlacement, "TOP_BAR");

        // Brackets the length of the zoom: the completion has not run after 0.45 s and has run
        // once after 0.55 s.
        advance(0.45);
        EXPECT_EQ(openCompletions, 0);
        advance(0.1);
        EXPECT_EQ(openCompletions, 1);
        Rect shown = detail->viewImageContainer->frame();
        EXPECT_NEAR(shown.x(), c.image.x(), 1e-9);
        EXPECT_NEAR(shown.y(), c.image.y(), 1e-9);
        EXPECT_NEAR(shown.width(), c.image.width(), 1e-9);
        EXPECT_NEAR(shown.height(), c.image.height(), 1e-9);
        // Given in the container's own coordinates, so its origin is 0, 0 wherever the container
        // stands on screen.
        EXPECT_EQ(detail->frameImageViewSelectedProj, Rect(0, 0, c.image.width(), c.image.height()));
        EXPECT_EQ(detail->imgViewSelectedProj->frame(), detail->frameImageViewSelectedProj);
        EXPECT_DOUBLE_EQ(detail->viewImageContainer->cornerRadius(), 0);
        EXPECT_DOUBLE_EQ(detail->viewSelProjActionContainer->frame().y(), c.panelTop);
        EXPECT_DOUBLE_EQ(detail->viewBlurBackground->alpha(), 1);
        EXPECT_EQ(detail->lblSaveStatus->text(), "Save to Library");
        openCompletions = 0;
    }
}

TEST_F(SelectedProjectViewControllerTest, ClosePathsZoomBackAndTellTheHostAsEachPathShould) {
    struct Case {
        const char* how;
        bool sharePlace;
        bool backToHome;
    };
    // In these cases BACK_TO_HOME is expected where the place is SHARE and the screen is closed by
    // button or swipe. A tap from the same place records nothing, and neither does the button
    // without that place.
    const Case cases[] = {
        {"tap", true, false},
        {"button", false, false},
        {"button", true, true},
        {"swipe", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.sharePlace ? " from the save route" : ""));
        AnalyticsSink::shared().clear();
        useDevice(DeviceProfile::phone());
        open(solidImage(40, 30, {3, 2, 1}));
        if (c.sharePlace) detail->setStrPlace(std::string("SHARE"));
        advance(0.6);

        std::string how = c.how;
        if (how == "tap")
            detail->tapToCloseSelProjPressed();
        else if (how == "button")
            detail->btnCloseSelProjPressed(detail->btnDown.get());
        else
            detail->swipedDown();
        // Checked before the clock moves: the screen asks for the rectangle at once, while the end
        // of the transition is not reported yet.
        EXPECT_EQ(host->calls, std::vector<std::string>{"getTransitioningImageRect"});
        // The image goes back into the host's rectangle with the thumbnail's radius.
        EXPECT_EQ(detail->viewImageContainer->frame(), host->backRect);
        // The radius is the one given at opening. Derived from the host's 96 point rectangle it
        // would be 12.8 instead of 12.
        EXPECT_DOUBLE_EQ(detail->viewImageContainer->cornerRadius(), 12);
        // 667 is the height of the phone screen, so the panel ends just below the bottom edge.
        EXPECT_DOUBLE_EQ(detail->viewSelProjActionContainer->frame().y(), 667);
        // A second close request while closing is ignored.
        detail->tapToCloseSelProjPressed();
        detail->btnCloseSelProjPressed(nullptr);

        advance(0.42);
        // The fade: the app takes no touches until it ends.
        EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
        // The two ignored close requests would have added another getTransitioningImageRect to
        // this list.
        EXPECT_EQ(host->calls,
                  (std::vector<std::string>{"getTransitioningImageRect", "actionAfterFinishTransition"}));
        advance(0.2);
        EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
        EXPECT_EQ(detail->view()->superview(), nullptr);
        EXPECT_EQ(detail->parentViewController(), nullptr);
        EXPECT_TRUE(host->childViewControllers().empty());
        EXPECT_EQ(event("BACK_TO_HOME").has_value(), c.backToHome);
        if (c.backToHome) {
            EXPECT_EQ(event("BACK_TO_HOME")->attributes.at("PLACE"), foundation::Value("SHARE"));
        }
    }
}

TEST_F(SelectedProjectViewControllerTest, DeleteAsksFirstAndRemovesOnlyOnceEvenWhenPressedAgainWhileClosing) {
    makeProject(solidImage(40, 30, {3, 2, 1}));
    open(solidImage(40, 30, {3, 2, 1}));
    advance(0.6);

    // Touch-down dims the button's container to 0.5 and the action brings it back to 1.0, so both
    // events are sent in the order of a real press.
    detail->btnTouchDown(detail->btnSPDelete.get());
    EXPECT_DOUBLE_EQ(detail->viewDeleteContainer->alpha(), 0.5);
    detail->btnSPActionPressed(detail->btnSPDelete.get());
    EXPECT_DOUBLE_EQ(detail->viewDeleteContainer->alpha(), 1.0);
    advance(0.5);
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Delete Project");
    EXPECT_EQ(alert->message(), "Are you sure that you want to delete this project?");

    chooseAlertAction("Cancel");
    advance(1.0);
    // Cancelling leaves the host untouched and the screen in place, and the next press must be
    // able to ask again.
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(detail->view()->superview(), host->view().get());

    detail->btnSPActionPressed(detail->btnSPDelete.get());
    advance(0.5);
    chooseAlertAction("Delete");
    advance(0.35); // the alert has gone, the close runs
    // The close has begun by asking for the rectangle, but the removal is not requested yet. It
    // follows when the zoom back is over, and the window in between is where a second press could
    // do harm.
    EXPECT_EQ(host->calls, std::vector<std::string>{"getTransitioningImageRect"});
    // Pressed again during the close: no second question, so no second removal.
    detail->btnSPActionPressed(detail->btnSPDelete.get());
    advance(0.02);
    EXPECT_FALSE(presentedAlert());
    // Should a second question appear after all, confirming it would make a second removal visible
    // in the host's calls below.
    if (presentedAlert()) chooseAlertAction("Delete");
    advance(1.0);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // On this path actionForDeleteProject takes the place of actionAfterFinishTransition, so the
    // host gets one closing message and not both.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"getTransitioningImageRect", "actionForDeleteProject"}));
    auto deleted = event("PROJECT_DELETED");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->attributes.at(RoutingKey::kType), foundation::Value("EDIT"));
    EXPECT_EQ(detail->view()->superview(), nullptr);
}

TEST_F(SelectedProjectViewControllerTest, EditReopensTheProjectOnceUntilTheScreenOpensAgain) {
    open(solidImage(40, 30, {3, 2, 1}), 4);
    advance(0.6);
    detail->btnSPActionPressed(detail->btnSPEdit.get());
    // The second press must add nothing to the host's calls. The block holds until
    // presentSelectedProject(true) runs again, and the index passed on is the one given to open().
    detail->btnSPActionPressed(detail->btnSPEdit.get());
    EXPECT_EQ(host->calls, std::vector<std::string>{"presentNextControllerProjectNumber:4"});
    detail->presentSelectedProject(true);
    detail->btnSPActionPressed(detail->btnSPEdit.get());
    EXPECT_EQ(host->calls.size(), 2u);
}

TEST_F(SelectedProjectViewControllerTest, SaveWithAccessDeniedShowsTheSettingsAlertAndSavesNothing) {
    makeProject(solidImage(40, 30, {3, 2, 1}));
    PhotoLibrary::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    open(solidImage(40, 30, {3, 2, 1}));
    advance(0.6);

    detail->btnSPActionPressed(detail->btnSPSave.get());
    // Longer than the 0.61 s in which a permitted save finishes, so a save that went ahead in
    // spite of the refusal would have left a file or an event by now.
    advance(2.0);
    EXPECT_EQ(host->calls, std::vector<std::string>{"showSettingAlert"});
    EXPECT_EQ(host->settingAlertOn, detail.get());
    // No spinner left behind, the app still takes touches, the save can be tried again.
    EXPECT_FALSE(detail->isSaving());
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_EQ(detail->lblSaveStatus->text(), "Save to Library");
    EXPECT_FALSE(detail->saveProgressActivity->isAnimating());
    EXPECT_TRUE(detail->viewSaveContainer->userInteractionEnabled);
    EXPECT_FALSE(detail->isSaved);
    EXPECT_TRUE(libraryFiles().empty());
    EXPECT_FALSE(event("PHOTO_SAVED"));
}

TEST_F(SelectedProjectViewControllerTest, SaveWithAccessPutsTheImageIntoTheAlbumAndShowsTheResult) {
    auto image = solidImage(64, 48, {50, 100, 200});
    makeProject(image);
    open(image);
    advance(0.6);

    detail->btnSPActionPressed(detail->btnSPSave.get());
    // Settles without moving the clock, so the checks see the state while the save is still
    // running.
    settle();
    // Saving: the app ignores touches, the other actions are dimmed.
    EXPECT_TRUE(detail->isSaving());
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_EQ(detail->lblSaveStatus->text(), "Saving to Library...");
    EXPECT_TRUE(detail->imgSaveSuccess->isHidden());
    EXPECT_DOUBLE_EQ(detail->viewEditContainer->alpha(), 0.3);

    // advance() settles at its end, so work queued during this short step can start its own wait
    // before the 0.6 s begin. One longer step might leave such a wait unfinished.
    advance(0.01);
    advance(0.6);
    EXPECT_EQ(detail->lblSaveStatus->text(), "Saved to Library");
    EXPECT_TRUE(detail->isSaved);
    // The save container stays off after a success although the app takes touches again, so the
    // same picture is not saved twice from here.
    EXPECT_FALSE(detail->viewSaveContainer->userInteractionEnabled);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    advance(0.4);
    EXPECT_DOUBLE_EQ(detail->viewEditContainer->alpha(), 1.0);

    auto files = libraryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(fs::exists(m_root / "library" / "Tintora"));
    auto decoded = platform::graphics::ImageCodec::decodeFile(files[0].string());
    ASSERT_TRUE(decoded);
    // The stored file has the 64 by 48 pixels of the source, so it is not the scaled picture shown
    // on screen.
    EXPECT_EQ(decoded.image->pixelWidth(), 64);
    EXPECT_EQ(decoded.image->pixelHeight(), 48);
    EXPECT_EQ(detail->shareableImage()->pixelWidth(), 64);

    // Compares the complete list, which fixes the order and rules out a second event for the same
    // save.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"SAVE_CLICKED", "PHOTO_SAVED"}));
    EXPECT_EQ(event("PHOTO_SAVED")->attributes.at("PLACEMENT"), foundation::Value("SHARE_MENU"));
    EXPECT_EQ(event("PHOTO_SAVED")->attributes.at(RoutingKey::kType), foundation::Value("EDIT"));
}

TEST_F(SelectedProjectViewControllerTest, SaveWithoutASavableImageFailsAndGivesTheScreenBack) {
    open(solidImage(40, 30, {3, 2, 1}), 7); // no project at that index
    advance(0.6);
    // Calls the save action directly, without the button handler. The picture passed to open() is
    // not enough for a save: it needs a project at the index, and there is none at 7.
    detail->actionSaveProjectFor(detail->btnSPSave);
    advance(0.01);
    advance(0.6);
    EXPECT_EQ(detail->lblSaveStatus->text(), "  Failed to Save!");
    EXPECT_FALSE(detail->isSaved);
    // The save container stays off after a failure too, while the three other containers return to
    // full strength.
    EXPECT_FALSE(detail->viewSaveContainer->userInteractionEnabled);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    advance(0.4);
    for (const auto& v : {detail->viewEditContainer, detail->viewDeleteContainer, detail->viewShareContainer})
        EXPECT_DOUBLE_EQ(v->alpha(), 1.0);
    EXPECT_TRUE(libraryFiles().empty());
}

TEST_F(SelectedProjectViewControllerTest, WriteErrorIsAFailureWhateverItsCode) {
    using SaveError = PhotoLibraryManager::SaveError;
    struct Case {
        const char* name;
        std::optional<SaveError> error;
        bool saved;
    };
    // An error coded -1 is the case a write that failed could be taken for a success by.
    for (const Case& c : {Case{"code -1", SaveError{"PhotosErrorDomain", -1, "not saved"}, false},
                          Case{"code 3", SaveError{"PhotosErrorDomain", 3, "no space"}, false},
                          Case{"no error", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        AnalyticsSink::shared().clear();
        open(solidImage(40, 30, {3, 2, 1}));
        advance(0.6);
        // Hands the result straight to the screen's completion handler, so no library write is
        // involved and the error is exactly the one in the table.
        detail->imageDidFinishSavingWithError(c.error);
        advance(0.6);
        EXPECT_EQ(detail->isSaved, c.saved);
        EXPECT_EQ(detail->lblSaveStatus->text(), c.saved ? "Saved to Library" : "  Failed to Save!");
        EXPECT_EQ(event("PHOTO_SAVED").has_value(), c.saved);
        // The host is kept from case to case in this loop, so the old screen has to be taken off
        // by hand. Otherwise its view and its child entry would remain under the next one.
        detail->view()->removeFromSuperview();
        detail->removeFromParentViewController();
    }
}

TEST_F(SelectedProjectViewControllerTest, EventKindIsTheKindOfTheProjectActedOn) {
    // Projects listed newest first: index 0 collage, 1 photo edit, 2 selective colour.
    double date = 1'700'000'000;
    for (auto kind : {ProjectTypeTintora, ProjectTypePhotoEditor, ProjectTypeCollage}) {
        // A minute between projects gives them distinct dates and so a definite order in the list:
        // the collage is created last and becomes index 0.
        setDate(date += 60);
        ASSERT_TRUE(ProjectManager::shared().createProjectForType(kind));
    }
    struct Case {
        const char* name;
        long active; // index of the active project, -1 for none
        long shown;  // index the detail screen shows
        std::optional<std::string> registry, shareManager, detailScreen;
    };
    const std::vector<Case> cases{
        {"nothing active, a collage on show", -1, 0, "TINTORA", "TINTORA", "COLLAGE"},
        {"selective colour active, a photo edit on show", 2, 1, "TINTORA", "TINTORA", "EDIT"},
        {"the project on show is the active one", 0, 0, "COLLAGE", "COLLAGE", "COLLAGE"},
        {"no project at the shown index", 1, 9, "EDIT", "EDIT", std::nullopt},
    };
    // Keeps three outcomes apart: no event at all, an event without a kind (nullopt) and an event
    // whose kind is not text. The case with no project at the shown index relies on this, since it
    // expects the event to be recorded but without a kind.
    auto typeOf = [this](const char* name) -> std::optional<std::string> {
        auto e = event(name);
        if (!e) return "<no event>";
        auto it = e->attributes.find(RoutingKey::kType);
        if (it == e->attributes.end()) return std::nullopt;
        const std::string* text = it->second.asString();
        return text ? *text : std::string("<not text>");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& manager = ProjectManager::shared();
        manager.setActiveProject(c.active < 0 ? nullptr : manager.projectAtIndex(c.active));
        // With no active project the registry answers TINTORA, the answer it also gives for an
        // active selective-colour project.
        EXPECT_EQ(manager.getActiveProjectTypeByValue(), c.registry);

        AnalyticsSink::shared().clear();
        // The share manager takes the kind from the active project, while the detail screen below
        // takes it from the project on show. With index 2 active and index 1 shown, the first
        // reports TINTORA and the second EDIT.
        TintoraShareManager::sharedInstance().requestToSaveImageFor(TNShareType::SaveOnly);
        EXPECT_EQ(typeOf("SAVE_CLICKED"), c.shareManager);

        AnalyticsSink::shared().clear();
        open(solidImage(40, 30, {3, 2, 1}), c.shown);
        advance(0.6);
        detail->btnSPActionPressed(detail->btnSPSave.get());
        EXPECT_EQ(typeOf("SAVE_CLICKED"), c.detailScreen);
        // Lets the save end and touches come back before the screen is removed, so that nothing of
        // it runs into the next case.
        advance(2);
        detail->view()->removeFromSuperview();
        detail->removeFromParentViewController();
    }
}

TEST_F(SelectedProjectViewControllerTest, ShareBeforeAnySaveSavesFirstThenOpensTheShareSheet) {
    auto image = solidImage(64, 48, {50, 100, 200});
    makeProject(image);
    open(image);
    advance(0.6);

    // The sheet is presented from the detail screen, which a child screen hands to its host.
    auto sheet = [&] {
        // Looks at the detail screen first and then at the host, so the sheet is found whichever
        // of the two presents it. The cast gives null for any other presented screen, such as an
        // alert.
        auto shown = detail->presentedViewController() ? detail->presentedViewController()
                                                       : host->presentedViewController();
        return std::dynamic_pointer_cast<platform::services::ShareSheet>(shown);
    };
    detail->btnSharePressed(detail->btnFb.get());
    advance(0.01);
    EXPECT_TRUE(detail->isSaving());
    EXPECT_FALSE(sheet());
    advance(0.6); // the save ends
    EXPECT_TRUE(detail->isSaved);
    // The save is over but the sheet is not up yet, which shows that sharing waits for the result
    // instead of running beside the save.
    EXPECT_FALSE(sheet());
    advance(0.6); // the follow-up 0.2 s later, then the sheet's presentation
    auto first = sheet();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->activityItems().size(), 1u);
    EXPECT_EQ(first->activityItems()[0], detail->shareableImage());
    EXPECT_EQ(first->popoverPresentation.sourceView, detail->view().get());
    // A share placement is not a save placement: no "PHOTO_SAVED".
    EXPECT_FALSE(event("PHOTO_SAVED"));
    EXPECT_EQ(libraryFiles().size(), 1u);

    // Once saved, sharing again shares at once without another save.
    first->dismissViewController(false);
    advance(0.1);
    EXPECT_FALSE(sheet());
    detail->btnSharePressed(detail->btnFb.get());
    advance(0.6);
    ASSERT_TRUE(sheet());
    // A different object, so the second press opened a new sheet and the check did not find the
    // dismissed one.
    EXPECT_NE(sheet(), first);
    EXPECT_EQ(libraryFiles().size(), 1u);
}

TEST_F(SelectedProjectViewControllerTest, AnUnchangedPictureGoesIntoTheAlbumOncePerChange) {
    auto image = solidImage(64, 48, {50, 100, 200});
    makeProject(image);
    auto share = [&] {
        // The waits follow the stages of a first share: the save starts, the save ends, then the
        // sheet appears after its delay. The sheet is dismissed at the end so that the next
        // opening finds nothing presented.
        detail->btnSharePressed(detail->btnFb.get());
        advance(0.01);
        advance(0.6);
        advance(0.6);
        if (auto shown = detail->presentedViewController() ? detail->presentedViewController()
                                                           : host->presentedViewController())
            shown->dismissViewController(false);
        advance(0.1);
    };
    // Each opening forgets what it shared, so each first share saves: the album keeps one copy.
    for (int opening = 0; opening < 2; ++opening) {
        open(image);
        advance(0.6);
        share();
        EXPECT_TRUE(detail->isSaved);
        EXPECT_EQ(libraryFiles().size(), 1u) << "opening " << opening;
        // Closes the screen, and the second after it lets the zoom back finish before open()
        // builds a new detail screen on the same host.
        detail->presentSelectedProject(false, nullptr);
        advance(1);
    }
    // A changed picture is a new copy, even one changed only in its last rows (the first
    // eight rows, a whole block of a compressed copy, stay as they were).
    auto changed = platform_test::withRect(image, 0, 40, 64, 8, {200, 30, 30});
    // The project's stored picture has to change, since the save takes the project's image.
    // Passing another picture to open() alone would not count as a change. The new rectangle
    // covers rows 40 to 47 of the 48.
    ASSERT_TRUE(ProjectManager::shared().projectAtIndex(0)->saveProjectImageOnMain(changed));
    open(changed);
    advance(0.6);
    share();
    auto files = libraryFiles();
    ASSERT_EQ(files.size(), 2u);
    // A copy the user deleted from the library is written again.
    for (const auto& f : files)
        fs::remove(f);
    // The files were removed directly on disk, so the library has to look for changes before it
    // can know that the copies are gone.
    PhotoLibrary::shared().checkForChanges();
    settle();
    detail->presentSelectedProject(false, nullptr);
    advance(1);
    open(changed);
    advance(0.6);
    share();
    // One file and not two: the current picture is written again, while the earlier picture, also
    // deleted, does not come back.
    EXPECT_EQ(libraryFiles().size(), 1u);
}

TEST_F(SelectedProjectViewControllerTest, AShareThatCannotHappenSaysWhatIsMissingBeforeSavingAnything) {
    auto image = solidImage(64, 48, {50, 100, 200});
    makeProject(image);
    open(image);
    advance(0.6);
    // Neither app is installed and nobody is logged in to the social network.
    for (auto [button, message] : {std::pair{detail->btnTwitter.get(), "Twitter is not installed."},
                                   std::pair{detail->btnInstagram.get(), "Instagram is not installed."}}) {
        SCOPED_TRACE(message);
        detail->btnSharePressed(button);
        advance(0.01);
        // The missing app is noticed before the save starts. A save made first would leave a
        // picture in the album for a share that cannot happen.
        EXPECT_FALSE(detail->isSaving());
        auto alert = presentedAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), message);
        // The alert has to be gone before the next button is tried, otherwise presentedAlert()
        // could return the old one.
        advance(2.5); // the alert closes itself
        EXPECT_FALSE(presentedAlert());
        EXPECT_TRUE(libraryFiles().empty());
        EXPECT_FALSE(detail->isSaved);
    }
    // With the app there, the share saves first as before.
    Application::shared().registerInstalledScheme("twitter");
    // Registering the scheme is the one thing that changed, so the same button now starts the
    // save. The album was empty until here, which makes the single file below the result of this
    // press.
    detail->btnSharePressed(detail->btnTwitter.get());
    advance(0.01);
    EXPECT_TRUE(detail->isSaving());
    advance(0.6);
    EXPECT_EQ(libraryFiles().size(), 1u);
}

} // namespace
} // namespace tintora::testing
