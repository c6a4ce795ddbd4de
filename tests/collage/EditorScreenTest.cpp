/*
 * Runs the collage screens in a live window and checks what they leave in the shared document, on
 * the canvas, in the active project and on disk. Input enters through button methods, injected
 * touches or a router, and lands in COLDataController::shared(), which the border panel, the
 * canvas and saving read. The photo list is filled before an editor or strip is opened, since both
 * show its photos. Simulated time moves with advance, and files are compared after
 * dispatch::settle. Some tests then copy the sandbox and start the project list again on the copy,
 * to see what a later run would find.
 */
#include "CollageFixture.h"

#include "collage/COLEditingViewController.h"
#include "collage/COLPickerController.h"
#include "collage/COLViewBorder.h"
#include "collage/CollageRouter.h"
#include "collage/CollageScenes.h"
#include "collage/LayoutCollectionView.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "platform/ui/ProgressHUD.h"
#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "projects/screens/SaveRouter.h"
#include "projects/services/CollageProject.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "tests/support/RecordingRouter.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"

#include "platform/graphics/GeometryStrings.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/CloudAssetFetcher.h"
#include "platform/photos/CloudDownloader.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/StoreFaults.h"

#include "tests/support/FileSnapshot.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace collagetest {
namespace {

namespace ph = platform::photos;

// Records the values the border panel reports.
class RecordingBorderDelegate : public COLViewBorderDelegate {
public:
    // One entry per call, in the order the calls came, so a test can check both the last report
    // and that nothing extra was reported.
    std::vector<std::string> calls;
    // The value is cut to a whole number: 60 is recorded as "border 60", and 28.5 would be
    // recorded as "border 28". Tests that care about the fraction read it from borderValues
    // instead.
    void slilderBorderChanged(double v) override { calls.push_back("border " + std::to_string(int(v))); }
    void sliderPaddingChanged(double v) override { calls.push_back("padding " + std::to_string(int(v))); }
    void sliderCornerRadiusChanged(double v) override { calls.push_back("corner " + std::to_string(int(v))); }
    void sliderAllValueChanged(const COLViewBorderValuePtr&) override { calls.push_back("all"); }
    // Only the palette index is kept. The colour itself is dropped, so these entries cannot show
    // that the index and the colour agree.
    void colorChanged(const Color&, std::int64_t i) override {
        calls.push_back("color " + std::to_string(i));
    }
};

// A recording router that calls the completion only when told, so the editor waits on it.
std::shared_ptr<tintora::testing::RecordingRouter> heldRouter() {
    auto router = std::make_shared<tintora::testing::RecordingRouter>();
    router->completes = false;
    return router;
}

// Counts recorded events by name and, when a key is given, by the text form of that attribute. An
// event without the attribute is not counted. With an empty key the value is ignored and the name
// alone decides.
int countEvents(const std::string& name, const std::string& key = {}, const std::string& value = {}) {
    int n = 0;
    for (const auto& e : platform::services::AnalyticsSink::shared().recordedEvents()) {
        if (e.name != name) continue;
        if (!key.empty()) {
            auto it = e.attributes.find(key);
            if (it == e.attributes.end() || it->second.toString() != value) continue;
        }
        ++n;
    }
    return n;
}

class CollageScreens : public CollageTest {
protected:
    void SetUp() override {
        CollageTest::SetUp();
        CollageScenes::registerAll();
        // The sink is shared by the whole process, and countEvents counts all it holds. Without
        // this clear, events of an earlier test would be added to the counts of this one.
        platform::services::AnalyticsSink::shared().clear();
        // Two to the power of 40 bytes is one tebibyte. Pinning the free space keeps the storage
        // check of a new project from depending on the disk of the machine that runs the tests;
        // the storage test sets 1024 bytes instead.
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 40);
        // The home screen is the bottom of the stack in these tests, so a stack of size 1 means
        // that everything else was left, and size 2 means one screen above it.
        home = make<ViewController>();
        nav = NavigationController::create(home);
        window->setRootViewController(nav);
        // The app's delegate holds the window whose navigation stack the routers push on.
        appDelegate = std::make_shared<ApplicationDelegate>();
        appDelegate->window = window;
        Application::shared().setDelegate(appDelegate);
        advance(0.1);
    }
    void TearDown() override {
        // The free space override and the library's root path are process-wide, so they are undone
        // here for the tests that follow. The screens are let go before the base fixture takes
        // down what it set up for them.
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        ph::PhotoLibrary::shared().setRootPath({});
        nav.reset();
        home.reset();
        CollageTest::TearDown();
    }
    // Three solid photos in the media list: red, green, blue.
    static void threePhotos() {
        addPhotos({solidImage(64, 64, {255, 0, 0}), solidImage(64, 64, {0, 255, 0}),
                   solidImage(64, 64, {0, 0, 255})});
    }
    // A new collage of the media list with the grid layout `number` on screen.
    std::shared_ptr<COLEditingViewController> openNewEditor(std::int64_t number = 0) {
        // The order matters: the project exists and the document and grid store hold the chosen
        // layout before the editor is made, and the launch is set before the push brings the
        // editor on screen. A test that wants photos on the canvas fills the media list before
        // calling this.
        auto doc = COLDataController::shared();
        auto project = ProjectManager::shared().createProjectForType(ProjectTypeCollage);
        doc->setSelTemplateType(CollageTemplateTypeGrid);
        doc->setSelectedLayoutNo(number);
        // As the router does: the grid store holds the chosen layout before the canvas is built.
        auto store = doc->getCollageLayoutTemplates();
        // The store is asked for the layout by two keys, the layout type the document holds at
        // this moment and the number within that type. Photos added after this call would leave
        // the store on a layout looked up for the earlier list.
        store->setSelectedLayoutInfo(store->getLayoutInfoForLayoutType(doc->getSelectedLayoutType(),
                                                                       static_cast<std::int32_t>(number)));
        auto editor = make<COLEditingViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        nav->pushViewController(editor, false);
        advance(0.5);
        return editor;
    }
    ViewControllerPtr home;
    std::shared_ptr<NavigationController> nav;
    // Held by the fixture so that the delegate, and through it the window, stays available to the
    // routers for the length of a test.
    std::shared_ptr<ApplicationDelegate> appDelegate;
};

// ---- border panel

TEST_F(CollageScreens, BorderPanelModesDimTheValueButtonsThatDoNotApply) {
    auto panel = make<COLViewBorder>(Rect(0, 0, 375, 104));
    window->addSubview(panel);
    advance(0.1);
    // An alpha of 1 marks a button that applies in the mode and 0.1 one that does not.
    struct Row {
        int mode;
        double border, padding, corner;
        bool borderPressed;
    };
    // Mode 3 leaves only the border button active, 1 adds padding, 2 adds the corner radius, and 0
    // has all three. Mode 7 is not one of these and must behave as mode 0 does. Mode 3 comes first
    // so that mode 0 has dimmed buttons to bring back.
    for (const Row& r : {Row{3, 1, 0.1, 0.1, true}, Row{0, 1, 1, 1, true}, Row{1, 1, 1, 0.1, true},
                         Row{2, 1, 0.1, 1, true}, Row{7, 1, 1, 1, true}}) {
        SCOPED_TRACE(r.mode);
        panel->setBorderViewMode(r.mode);
        EXPECT_DOUBLE_EQ(panel->btnBorder->alpha(), r.border);
        EXPECT_DOUBLE_EQ(panel->btnPadding->alpha(), r.padding);
        EXPECT_DOUBLE_EQ(panel->btnCornerRadius->alpha(), r.corner);
        // Dimming is more than a look: a padding button at 0.1 must also refuse touches, or a tap
        // would select a value the layout has no use for.
        EXPECT_EQ(panel->btnPadding->userInteractionEnabled, r.padding == 1);
        EXPECT_EQ(panel->btnBorder->isSelected(), r.borderPressed);
    }
    // Mode 0 after a dimming mode leaves the selected button as it was.
    panel->btnPaddingPressed();
    panel->setBorderViewMode(0);
    EXPECT_TRUE(panel->btnPadding->isSelected());
    EXPECT_FALSE(panel->btnBorder->isSelected());
}

TEST_F(CollageScreens, BorderPanelSliderAndValuesReachTheDelegate) {
    auto panel = make<COLViewBorder>(Rect(0, 0, 375, 104));
    window->addSubview(panel);
    panel->layoutIfNeeded();
    advance(0.1);
    auto delegate = std::make_shared<RecordingBorderDelegate>();
    panel->setBorderDelegate(delegate);
    // The panel opens with Border chosen: the slider moves the border from the first drag.
    EXPECT_TRUE(panel->btnBorder->isSelected());
    EXPECT_FLOAT_EQ(float(panel->slider->value()), 28.5f);
    panel->slider->setValue(60);
    // Setting the slider's value from code reports nothing, so the change handler is called by
    // hand. The exact one-entry list in the next check would fail if the setter had reported as
    // well.
    panel->slideValueChanged();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"border 60"});
    delegate->calls.clear();

    // Only the colour index is set, so the other values of the new set keep their defaults. That
    // is why border reads 28.5 further down although the slider had moved it to 60.
    auto values = std::make_shared<COLViewBorderValue>();
    values->colorIndex = 2;
    panel->setBorderValues(values);
    // A new set is handed over in one call and not as a border, padding, corner and colour call
    // each. The palette's selected swatch must follow without a colour report of its own.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"all"});
    EXPECT_EQ(panel->colColorPicker->selectedCell, 2);

    panel->btnPaddingPressed();
    EXPECT_FLOAT_EQ(float(panel->slider->value()), 28.5f);
    panel->slider->setValue(40);
    panel->slideValueChanged();
    EXPECT_EQ(delegate->calls.back(), "padding 40");
    EXPECT_EQ(panel->borderValues()->padding, 40);
    EXPECT_EQ(panel->borderValues()->border, 28.5) << "a new value set replaced the one the slider moved";

    // The palette starts with white; the ring is black on swatch 0, white elsewhere.
    ASSERT_GE(panel->colColorPicker->arrCellColor.size(), 3u);
    EXPECT_EQ(panel->colColorPicker->arrCellColor[0], Color::white());
    // The palette has to be opened and given time before a swatch is tapped, because
    // cellForItemAtIndexPath returns a cell only while it is on screen.
    panel->btnColorPressed();
    advance(0.5);
    for (int i : {0, 2}) {
        panel->colColorPicker->tapItemAtIndexPath(IndexPath(0, i));
        advance(0.5);
        // A null cell here means that the swatch is not visible, so the message prints the number
        // of visible cells and the palette's size, which tell an empty palette from a collapsed
        // one.
        auto cell = std::dynamic_pointer_cast<TNColorCell>(
            panel->colColorPicker->cellForItemAtIndexPath(IndexPath(0, i)));
        ASSERT_TRUE(cell) << panel->colColorPicker->visibleCells().size() << " visible, frame "
                          << panel->colColorPicker->frame().width() << "x"
                          << panel->colColorPicker->frame().height();
        EXPECT_FALSE(cell->viewSelection->isHidden());
        EXPECT_EQ(cell->viewSelection->borderColor(), i == 0 ? Color::black() : Color::white());
        EXPECT_EQ(delegate->calls.back(), "color " + std::to_string(i));
    }
}

// ---- editor

TEST_F(CollageScreens, RotateMirrorFlipNeedASelectedPhotoAndReturnToTheStart) {
    threePhotos();
    auto editor = openNewEditor();
    EXPECT_DOUBLE_EQ(editor->btnRotate->alpha(), 0.25);
    auto doc = COLDataController::shared();
    editor->btnRotatePressed(); // nothing selected: nothing changes
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imageOrientation, 0);

    // Selecting a photo takes both steps: the document is given the index the operations work on,
    // and the editor is told of the selection so that it lights its buttons. The same pair comes
    // before the operations in the later tests.
    doc->setSelectedMediaPropertyIndex(0);
    editor->resizeAbleGridViewIsSelected(true);
    EXPECT_DOUBLE_EQ(editor->btnRotate->alpha(), 1.0);
    editor->btnRotatePressed();
    // The photo starts at 0, and one anticlockwise turn takes Up to Left, which is stored as 2.
    // The earlier press, made with nothing selected, must not have counted, or the photo would be
    // two turns on.
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imageOrientation, 2);
    // The canvas re-fitted the turned photo in its cell, which clears the flag.
    EXPECT_FALSE(doc->getMediaPropertyByIndex(0)->boolOrientationModified);
    ASSERT_TRUE(editor->canvasController()->viewResizeAbleGrid &&
                editor->canvasController()->viewResizeAbleGrid->getNumberOfCells() == 3);
    // The comparison is by pointer: the cell shows the very image object the document keeps as the
    // changed copy, so a cell left with the earlier image is caught even if its pixels look alike.
    EXPECT_EQ(editor->canvasController()->viewResizeAbleGrid->mArrAllCells[0]->imgView->image(),
              doc->getMediaPropertyByIndex(0)->imgImageMod);
    // With the press above these make four turns, a full circle. Mirror and flip each undo
    // themselves when pressed twice, so the orientation ends at 0 whatever the steps in between
    // were.
    for (int i = 0; i < 3; ++i)
        editor->btnRotatePressed();
    editor->btnMirrorPressed();
    editor->btnMirrorPressed();
    editor->btnFlipPressed();
    editor->btnFlipPressed();
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imageOrientation, 0);
    // The second photo was never selected, so a value other than 0 here would mean that an
    // operation reached beyond the selected photo.
    EXPECT_EQ(doc->getMediaPropertyByIndex(1)->imageOrientation, 0);

    // Opening the border panel deselects and dims the photo operations.
    editor->btnBorderPressed();
    EXPECT_DOUBLE_EQ(editor->btnRotate->alpha(), 0.25);
}

// A turned photo covers its cell again, wherever the user had panned it: no strip of the
// cell's background shows beside it.
TEST_F(CollageScreens, ATurnedPhotoCoversItsCellWhereverItWasPanned) {
    // The first photo is four times as wide as it is high. A quarter turn makes it tall and
    // narrow, so the fit from before the turn no longer covers the cell and a missing refit would
    // show.
    addPhotos({solidImage(400, 100, {255, 0, 0}), solidImage(64, 64, {0, 255, 0}),
               solidImage(64, 64, {0, 0, 255})});
    auto editor = openNewEditor();
    auto doc = COLDataController::shared();
    ASSERT_TRUE(editor->canvasController()->viewResizeAbleGrid);
    auto cell = editor->canvasController()->viewResizeAbleGrid->mArrAllCells[0];
    doc->setSelectedMediaPropertyIndex(0);
    editor->resizeAbleGridViewIsSelected(true);
    // True when the photo's frame contains the visible part of the scroll content on all four
    // sides. The 1e-6 absorbs rounding in the fit, which may leave an edge a hair short of the
    // cell.
    auto covers = [&] {
        const Rect seen = cell->viewScroll->bounds(); // the content shown, in content coordinates
        const Rect photo = cell->imgView->frame();
        return photo.x() <= seen.x() + 1e-6 && photo.y() <= seen.y() + 1e-6 &&
               photo.maxX() >= seen.maxX() - 1e-6 && photo.maxY() >= seen.maxY() - 1e-6;
    };
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        // Panned as far as it goes to the right and the bottom, as a finger leaves it.
        const Size content = cell->viewScroll->contentSize();
        const EdgeInsets in = cell->viewScroll->contentInset();
        const Size side = cell->viewScroll->bounds().size;
        // The furthest offset is the content size plus the far inset, less the part that is
        // visible. Content 400 wide with no inset in a view 100 wide stops at 300. It is worked
        // out again for each turn, since turning changes the content size.
        cell->viewScroll->setContentOffset(
            {content.width + in.right - side.width, content.height + in.bottom - side.height});
        // The photo must cover the cell before the turn too. Otherwise a failure after it could
        // come from the pan and not from the turn.
        ASSERT_TRUE(covers());
        editor->btnRotatePressed();
        advance(0.1);
        using platform::graphics::GeometryStrings;
        EXPECT_TRUE(covers()) << "photo " << GeometryStrings::fromRect(cell->imgView->frame()) << ", shown "
                              << GeometryStrings::fromRect(cell->viewScroll->bounds());
    }
}

// The border settings have one owner, the document: a change made there shows in the
// panel and on the canvas, and saving stores what the document holds.
TEST_F(CollageScreens, BorderSettingsLiveInTheDocumentThatThePanelCanvasAndSavingRead) {
    threePhotos();
    auto editor = openNewEditor();
    auto doc = COLDataController::shared();
    // These are pointers, so equality means one shared set of values and not two sets that happen
    // to agree. The checks after it rely on that: changes made through the document are read back
    // through the panel.
    EXPECT_EQ(editor->viewBorder->borderValues(), doc->borderValues());
    const auto& palette = editor->viewBorder->colColorPicker->arrCellColor;
    ASSERT_GE(palette.size(), 4u);
    auto grid = editor->canvasController()->viewResizeAbleGrid;
    ASSERT_TRUE(grid);
    // Taken before the change, because the test only asks that a padding of 80 gives the grid more
    // room than the default did and does not tie itself to the conversion from slider value to
    // points.
    const double paddingBefore = grid->flPadding;

    doc->changeLayoutPaddingForSliderValue(80, true);
    doc->changeLayoutCornerRadiousForSliderValue(12);
    doc->changeBackgroundColor(palette[3], 3);
    EXPECT_EQ(editor->viewBorder->borderValues()->padding, 80);
    EXPECT_GT(grid->flPadding, paddingBefore);
    EXPECT_EQ(editor->viewMainLayoutContainer->backgroundColor(), palette[3]);

    // The panel's slider reaches the document too.
    editor->btnBorderPressed();
    editor->viewBorder->btnBorderPressed();
    editor->viewBorder->slider->setValue(60);
    editor->viewBorder->slideValueChanged();
    EXPECT_EQ(doc->borderValues()->border, 60);

    // Up to here the values live in the document only. This call copies them into the active
    // project, which is then read back to compare width, padding, corner radius, index and colour.
    editor->saveActiveCollageProjectDTO();
    auto project = std::dynamic_pointer_cast<CollageProject>(ProjectManager::shared().activeProject());
    ASSERT_TRUE(project);
    EXPECT_FLOAT_EQ(float(project->getBorderWidth()), 60);
    EXPECT_FLOAT_EQ(float(project->getBorderPadding()), 80);
    EXPECT_FLOAT_EQ(float(project->getBorderCornerRadius()), 12);
    EXPECT_EQ(project->getBorderColorIndex(), 3);
    ASSERT_TRUE(project->getBackgroundColor());
    EXPECT_EQ(*project->getBackgroundColor(), palette[3]);
}

// A grid of several photos presses no value button when the panel opens: a drag of its
// slider from one end to the other still moves the cells off the canvas edge.
TEST_F(CollageScreens, DraggingTheBorderSliderOverAGridMovesTheCells) {
    threePhotos();
    auto editor = openNewEditor();
    auto grid = editor->canvasController()->viewResizeAbleGrid;
    ASSERT_TRUE(grid);
    ASSERT_FALSE(grid->mArrAllCells.empty());
    // One finger from a to b in small steps, as a drag on the screen.
    auto drag = [&](Point a, Point b, int steps) {
        window->injectTouch(1, TouchPhase::Began, a);
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            window->injectTouch(1, TouchPhase::Moved,
                                {a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
        }
        window->injectTouch(1, TouchPhase::Ended, b);
    };
    // Touches are injected in window coordinates, which converting to a null view gives. Began and
    // Ended at the same point make a tap, so the panel opens through the button's own touch
    // handling and not through a direct call.
    const Point button = editor->btnBorder->convertPointTo(editor->btnBorder->bounds().center(), nullptr);
    window->injectTouch(1, TouchPhase::Began, button);
    window->injectTouch(1, TouchPhase::Ended, button);
    advance(0.5);
    window->layoutIfNeededRecursive();
    auto slider = editor->viewBorder->slider;
    const Rect track = slider->convertRectTo(slider->bounds(), nullptr);
    // The ends lie 2 points inside the slider so that the touch still hits it. This also means
    // that the drag may stop a little short of 100, which is why the last check asks only for more
    // than 90.
    const Point from{track.minX() + 2, track.midY()}, to{track.maxX() - 2, track.midY()};
    auto cellFrames = [&] {
        std::vector<Rect> out;
        for (const auto& c : grid->mArrAllCells)
            out.push_back(c->frame());
        return out;
    };
    const auto before = cellFrames();
    // The thumb's place follows from a value range of 0 to 100: at 28.5 on a track 300 points wide
    // it is 85.5 points from the left. The drag must start there to take hold of the thumb.
    const Point thumb{track.minX() + track.width() * slider->value() / 100, track.midY()};
    // Going to the thin end first gives a known low start, so the second drag crosses nearly the
    // whole range. Each drag must change the frames, which rules out a slider that moves without
    // reaching the grid.
    drag(thumb, from, 8);
    advance(0.3);
    const auto thin = cellFrames();
    drag(from, to, 12);
    advance(0.3);
    const auto thick = cellFrames();
    EXPECT_NE(thin, before);
    EXPECT_NE(thick, thin);
    EXPECT_GT(thick[0].minX(), thin[0].minX()) << "a wider border moves the first cell in from the edge";
    EXPECT_GT(editor->viewBorder->borderValues()->border, 90);
}

TEST_F(CollageScreens, SaveRendersTheBorderInTheSwatchAndKeepsPhotosWhenTheImageWasNotHandedOn) {
    threePhotos();
    auto editor = openNewEditor();
    auto router = heldRouter();
    // The editor asks this function for a router on each save. Handing back the same object lets
    // the test read the image it was given and later switch whether it completes.
    editor->makeSaveRouter = [router] { return router; };
    auto values = std::make_shared<COLViewBorderValue>();
    values->border = 50;
    values->colorIndex = 2;
    values->color = editor->viewBorder->colColorPicker->arrCellColor.at(2);
    editor->viewBorder->setBorderValues(values);
    auto doc = COLDataController::shared();
    // A photo is left selected on purpose: the canvas then has a selection outline on screen,
    // which the saved picture must not contain.
    doc->setSelectedMediaPropertyIndex(1);
    editor->resizeAbleGridViewIsSelected(true);
    advance(0.5);

    editor->btnSavePressed();
    ASSERT_EQ(router->calls, 1);
    ASSERT_TRUE(router->image);
    EXPECT_EQ(router->image->pixelWidth(), 2048);
    EXPECT_EQ(router->image->pixelHeight(), 2048);
    // The border band is the swatch; no selection outline anywhere near it.
    const auto swatch = values->color;
    // The pixel bytes are stored blue, green, red, alpha, so they are picked in reverse to give
    // red, green, blue. The offset assumes rows of 2048 pixels without padding, which the size
    // checks above it support for the width.
    auto px = [&](int x, int y) {
        const auto* p = router->image->data() + (static_cast<std::size_t>(y) * 2048 + x) * 4;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    // Three points lie near corners and one near the middle of the top edge, all within the band a
    // border of 50 leaves around the photos. The colour may be off by 1 per channel through
    // rounding from fractions to bytes.
    for (auto [x, y] : {std::pair{3, 3}, std::pair{2044, 3}, std::pair{3, 2044}, std::pair{1024, 10}}) {
        auto c = px(x, y);
        EXPECT_NEAR(c[0], swatch.red * 255, 1) << x << "," << y;
        EXPECT_NEAR(c[1], swatch.green * 255, 1) << x << "," << y;
        EXPECT_NEAR(c[2], swatch.blue * 255, 1) << x << "," << y;
    }
    // The photos the router never took stay in the media list, and the project holds them.
    EXPECT_EQ(doc->getMediaPropertyCount(), 3);
    auto project = std::dynamic_pointer_cast<CollageProject>(ProjectManager::shared().activeProject());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->getArrMediaProperty().size(), 3u);
    // The project was written before the router was asked to hand the image on, so it holds the
    // new index and border even though this save did not complete. The padding was not set and
    // shows the default of 28.5.
    EXPECT_EQ(project->getBorderColorIndex(), 2);
    EXPECT_FLOAT_EQ(float(project->getBorderWidth()), 50.f);
    EXPECT_FLOAT_EQ(float(project->getBorderPadding()), 28.5f);

    // Once a router hands the image on, the list is emptied.
    router->completes = true;
    editor->btnSavePressed();
    EXPECT_EQ(doc->getMediaPropertyCount(), 0);
}

TEST_F(CollageScreens, TheSaveRenderKeepsThePhotosDetail) {
    // Vertical stripes 4 pixels wide: drawn at the canvas's on-screen size and blown up,
    // they would melt into grey.
    std::vector<std::uint8_t> px(1024 * 1024 * 4, 255);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            if ((x / 4) % 2)
                std::fill_n(px.begin() + (static_cast<std::ptrdiff_t>(y) * 1024 + x) * 4, 3, std::uint8_t(0));
    auto stripes = platform::graphics::Image::create(1024, 1024, std::move(px));
    addPhotos({stripes, stripes, stripes});
    auto editor = openNewEditor();
    auto image = editor->getImageForSave();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 2048);
    EXPECT_DOUBLE_EQ(image->scale(), 1.0);
    auto grid = editor->canvasController()->viewResizeAbleGrid;
    ASSERT_TRUE(grid && grid->getNumberOfCells() == 3);
    // Along a row through the middle of cell 0, each rendered pixel against the stripe the
    // photo has there (where the image view puts it): only the pixels on a stripe's edge
    // may differ.
    const auto& cell = grid->mArrAllCells[0];
    auto container = editor->viewContainerShadow.get();
    const auto shown = cell->imgView->convertRectTo(cell->imgView->bounds(), container);
    const auto centre =
        cell->convertPointTo({cell->bounds().width() / 2, cell->bounds().height() / 2}, container);
    // Output pixels per container point. For a container 375 points wide this is 2048 / 375, about
    // 5.46, and it takes positions measured on the canvas to pixels of the render.
    const double k = 2048 / container->bounds().width();
    const int cy = int(centre.y * k);
    int wrong = 0, n = 0;
    // The 120 pixels around the cell's centre stay clear of borders and neighbouring cells, so the
    // photo alone decides what they show.
    for (int x = int(centre.x * k) - 60; x < int(centre.x * k) + 60; ++x, ++n) {
        // Maps a render pixel back to a photo column; the 0.5 takes the middle of the pixel. For a
        // photo as wide as its 375-point container, x = 1024 gives 1024.5 / 5.4613 = 187.59 points
        // and column 512.25. Column 512 is in stripe 128, which is even, so white is expected.
        const double photoX = ((x + 0.5) / k - shown.x()) * 1024 / shown.width();
        const int expected = (int(photoX) / 4) % 2 ? 0 : 255;
        const int got = image->data()[(static_cast<std::size_t>(cy) * 2048 + x) * 4 + 1];
        // Stripes melted into grey would sit near 127, more than 100 away from both black and
        // white, and would be counted as wrong. Mild softening from the scaling stays under the
        // limit. Fewer than 15 of the 120 pixels may miss.
        if (std::abs(got - expected) > 100) ++wrong;
    }
    EXPECT_LT(wrong, n / 8) << wrong << " of " << n << " pixels off their stripe";
}

// A photo with detail at every scale: smooth colour ramps under fine ripples.
ImagePtr texturedPhoto(int w, int h, int seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            // The seed shifts the ripple and, further down, the level of the third channel, so
            // photos of different seeds cannot be swapped in a render without lowering its score.
            // With seeds 1 to 3 the values stay between 0 and 250, so the clamps cut no detail.
            const double ripple = 40 * std::sin(x * 0.7 + seed) * std::cos(y * 0.6 - seed);
            p[0] = static_cast<std::uint8_t>(std::clamp(60 + 150.0 * x / w + ripple, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(40 + 170.0 * y / h - ripple, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(90 + 30.0 * seed + ripple / 2, 0.0, 255.0));
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Peak signal-to-noise ratio over the colour channels of two images of one size.
double collagePsnr(const ImagePtr& a, const ImagePtr& b) {
    // The second image is read at the first one's coordinates, so callers need images of equal
    // size. As a scale for the limits used: a root mean square error of 2.55 levels gives 10 x
    // log10(65025 / 6.5025) = 40, and an error of 0.255 gives 60.
    double sum = 0;
    std::size_t n = 0;
    for (int y = 0; y < a->pixelHeight(); ++y)
        for (int x = 0; x < a->pixelWidth(); ++x)
            for (int c = 0; c < 3; ++c, ++n) {
                const double d = double(a->pixelAt(x, y)[c]) - double(b->pixelAt(x, y)[c]);
                sum += d * d;
            }
    // Identical images have no error to divide by, so they get a fixed 99, which is above the
    // limits the tests compare with.
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// The save render is composed straight from the photos; it must look as the canvas views
// drawn at the output size do, whatever the border values, orientations and zooms.
TEST_F(CollageScreens, TheDirectSaveRenderMatchesTheCanvasViewsDrawnAtTheOutputSize) {
    enum class Setup { Plain, RoundedBorderAndPadding, TurnedPhotos, ZoomedAndPanned, Shape, ShapeSelected };
    struct Case {
        const char* name;
        Setup setup;
    };
    const Case cases[] = {{"plain grid", Setup::Plain},
                          {"border, padding, rounded corners", Setup::RoundedBorderAndPadding},
                          {"rotated, mirrored and flipped photos", Setup::TurnedPhotos},
                          {"a photo zoomed and panned", Setup::ZoomedAndPanned},
                          {"shape layout with border and padding", Setup::Shape},
                          {"a shape cell selected (drawn from the views)", Setup::ShapeSelected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the home screen with a reset document. Otherwise the previous
        // editor, its border values or its turned photos would carry over into the next case.
        nav->setViewControllers({home});
        advance(0.5);
        resetCollageState();
        // A large photo (shrunk by more than 4/3), a small one (enlarged), a portrait one.
        addPhotos({texturedPhoto(1600, 1200, 1), texturedPhoto(300, 260, 2), texturedPhoto(500, 900, 3)});
        auto editor = openNewEditor();
        auto doc = COLDataController::shared();
        ASSERT_TRUE(editor->canvasController()->viewResizeAbleGrid &&
                    editor->canvasController()->viewResizeAbleGrid->getNumberOfCells() == 3);
        if (c.setup == Setup::RoundedBorderAndPadding) {
            auto values = std::make_shared<COLViewBorderValue>();
            values->border = 63;
            values->padding = 41;
            values->cornerRadius = 70;
            values->colorIndex = 3;
            values->color = editor->viewBorder->colColorPicker->arrCellColor.at(3);
            editor->viewBorder->setBorderValues(values);
        } else if (c.setup == Setup::TurnedPhotos) {
            // Selects the photo and then calls the given editor method on it, since the operations
            // work on the selected photo. The third photo is flipped and then rotated, which
            // checks that the direct render handles a combination and not only single operations.
            auto turn = [&](int index, void (COLEditingViewController::*op)()) {
                doc->setSelectedMediaPropertyIndex(index);
                editor->resizeAbleGridViewIsSelected(true);
                (editor.get()->*op)();
            };
            turn(0, &COLEditingViewController::btnRotatePressed);
            turn(1, &COLEditingViewController::btnMirrorPressed);
            turn(2, &COLEditingViewController::btnFlipPressed);
            turn(2, &COLEditingViewController::btnRotatePressed);
            // The last turned photo is still selected at this point. The selection is cleared so
            // that no outline remains to tell the two renders apart.
            doc->resizeAbleGridViewDeselectCell();
        } else if (c.setup == Setup::ZoomedAndPanned) {
            auto& cell = editor->canvasController()->viewResizeAbleGrid->mArrAllCells[0];
            // The zoom is put on the image view first, the scroll view's content size and insets
            // are then worked out from it, and the offset comes last because it is measured in
            // that new content. The fractional offset checks that positions are not rounded to
            // whole points.
            cell->imgView->setTransform(cell->imgView->transform().scaled(1.7, 1.7));
            cell->updateScrollViewContentSizeAndInset();
            cell->viewScroll->setContentOffset({23.25, 11.5});
        } else if (c.setup == Setup::Shape || c.setup == Setup::ShapeSelected) {
            // Position 1 of the strip is a shape layout, as odd positions are where shapes and
            // grids are interleaved. The check on the template type guards the case against
            // running on a grid.
            editor->selectedLayoutIndex(1);
            ASSERT_EQ(doc->getSelTemplateType(), CollageTemplateTypeShape);
            auto values = std::make_shared<COLViewBorderValue>();
            values->border = 45;
            values->padding = 60;
            values->colorIndex = 2;
            values->color = editor->viewBorder->colColorPicker->arrCellColor.at(2);
            editor->viewBorder->setBorderValues(values);
            advance(1);
            if (c.setup == Setup::ShapeSelected) {
                auto& cell = editor->canvasController()->viewMainShape->arrAllCells[0];
                // The tap goes to the middle of the cell's path and not of its frame, because the
                // path is what outlines a shape cell. The check after it makes sure that the tap
                // selected something; without a selection this case would repeat the previous one.
                const auto box = cell->getCurrentPath().bounds();
                editor->canvasController()->viewMainShape->handleTap({box.midX(), box.midY()});
                ASSERT_TRUE(cell->isSelectionShown());
            }
        }
        advance(1);

        // The direct render gives null for a canvas it does not compose, such as one with a shape
        // cell selected. The render from the views is the reference in all the cases and also what
        // saving uses when there is no direct image.
        auto direct = editor->renderCanvasDirectly();
        auto views = editor->renderCanvasFromViews();
        ASSERT_TRUE(views);
        if (c.setup == Setup::ShapeSelected) {
            EXPECT_FALSE(direct) << "the selection outline is drawn by the views";
            auto saved = editor->getImageForSave();
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->pixelWidth(), views->pixelWidth());
            // Saving must have taken the view path here, so its image should match the reference
            // far more closely than the 40 asked of the direct render.
            EXPECT_GT(collagePsnr(saved, views), 60);
            continue;
        }
        ASSERT_TRUE(direct);
        ASSERT_EQ(direct->pixelWidth(), 2048);
        ASSERT_EQ(direct->pixelWidth(), views->pixelWidth());
        ASSERT_EQ(direct->pixelHeight(), views->pixelHeight());
        EXPECT_DOUBLE_EQ(direct->scale(), 1.0);
        // A score of 40 leaves room for the two ways of scaling to differ by about 2.5 levels on
        // average, but not for a photo that is shifted, turned or clipped wrongly, given the fine
        // ripples.
        EXPECT_GE(collagePsnr(direct, views), 40);
        EXPECT_EQ(editor->getImageForSave()->pixelWidth(), 2048);
    }
}

TEST_F(CollageScreens, ResumedPaletteIndexOutsideThePaletteBecomesWhite) {
    threePhotos();
    auto project = std::dynamic_pointer_cast<CollageProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeCollage));
    ASSERT_TRUE(project);
    // An index past the end of the palette would otherwise be used to look up a swatch. It must
    // fall back to 0, and the border width of 10 stored beside it must survive.
    project->setBorderColorIndex(999);
    project->setBorderWidth(10);
    auto editor = make<COLEditingViewController>();
    editor->setLaunch(EditorLaunch{project, nullptr, ProjectTypeCollage, 0});
    editor->setCollageProject(project);
    nav->pushViewController(editor, false);
    advance(0.5);
    EXPECT_EQ(editor->viewBorder->borderValues()->colorIndex, 0);
    EXPECT_EQ(editor->viewMainLayoutContainer->backgroundColor(), Color::white());
    // The corrected index is in the project as soon as the editor is open, without a save by the
    // user.
    EXPECT_EQ(project->getBorderColorIndex(), 0);
    EXPECT_FLOAT_EQ(float(editor->viewBorder->borderValues()->border), 10.f);
}

TEST_F(CollageScreens, TheDocumentLetsGoOfAGoneEditorsCanvases) {
    threePhotos();
    {
        // The inner block ends the test's own hold on the editor, and the pop ends the navigation
        // stack's. Only with both gone can the check show whether something else still keeps the
        // canvas alive.
        auto editor = openNewEditor();
        nav->popViewController(false);
        advance(0.5);
    }
    advance(0.5);
    auto doc = COLDataController::shared();
    EXPECT_FALSE(doc->canvas());
    doc->updateCellsImage(0); // a late image for a gone canvas does nothing
}

// ---- start screen

TEST_F(CollageScreens, StartScreenFeedAddsReplacesRemovesAndBackClearsTheList) {
    auto start = make<COLPickerController>();
    nav->pushViewController(start, false);
    advance(0.5);
    auto doc = COLDataController::shared();
    // The two images arrive under one identifier. The full one must take the place of the small
    // one, so the count stays at 1 and the entry then holds the full image itself.
    start->addImageWithDegradedImage(solidImage(8, 8, {1, 1, 1}), "p1");
    auto full = solidImage(64, 64, {2, 2, 2});
    start->updateImagWithFullResImage(full, "p1");
    ASSERT_EQ(doc->getMediaPropertyCount(), 1);
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imgImage, full);
    // A full image whose degraded one never came adds the photo.
    start->updateImagWithFullResImage(solidImage(64, 64, {3, 3, 3}), "p2");
    EXPECT_EQ(doc->getMediaPropertyCount(), 2);
    // The layout type follows the number of photos, which is 2 by now. The event count is also 2,
    // one for each photo that joined the list; swapping the degraded image for the full one adds
    // none.
    EXPECT_EQ(doc->getSelectedLayoutType(), 2);
    EXPECT_EQ(countEvents("PHOTO_SELECTED", RoutingKey::kType, "COLLAGE"), 2);
    start->removeImageForIdentifier("p1");
    ASSERT_EQ(doc->getMediaPropertyCount(), 1);
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->url, "p2");
    start->btnBackPressed();
    advance(1);
    EXPECT_EQ(doc->getMediaPropertyCount(), 0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The picker lies behind the start screen's opaque bar and layout list: its limit banner
// shows over them, and the title fades while it does.
TEST_F(CollageScreens, StartScreenShowsThePickersLimitBannerOverItsBars) {
    nav->setNavigationBarHidden(true); // as the app's stack is
    auto start = make<COLPickerController>();
    nav->pushViewController(start, false);
    advance(0.5);
    threePhotos();
    // The photos were put into the list behind the screen's back, so it is told to refresh. That
    // brings up the layout list which the banner must then be seen over.
    start->updateViewsOnImageSelectionDeselection(false);
    advance(0.5);
    ASSERT_TRUE(start->pickerController);
    auto label = start->pickerController->lblLimitationWarning;
    start->pickerController->showLimitaionWarning();
    advance(0.7);
    EXPECT_TRUE(start->showingAlert);
    EXPECT_DOUBLE_EQ(start->lblTitle->alpha(), 0);
    ASSERT_FALSE(start->pickerController->viewPhotoLimitationWarning->isHidden());
    const Rect f = label->convertRectTo(label->bounds(), nullptr);
    // At scale 1 a point of the window is a pixel of the snapshot, so the label's window
    // coordinates can be used as they are. The sample is taken 4 points in from the label's left
    // edge, beside its text.
    auto shot = window->snapshotImage(1.0);
    ASSERT_TRUE(shot);
    // The banner's pink-to-coral gradient, not the white bar over it.
    const std::uint8_t* p = shot->pixelAt(static_cast<int>(f.x() + 4), static_cast<int>(f.midY()));
    // This byte is the green channel. It would be near 255 under a white bar and is low in the
    // banner's pink and coral.
    EXPECT_LT(p[1], 150) << "the banner is covered at (" << f.x() + 4 << ", " << f.midY() << ")";
    advance(3);
    EXPECT_FALSE(start->showingAlert);
    EXPECT_DOUBLE_EQ(start->lblTitle->alpha(), 1);
    EXPECT_TRUE(start->pickerController->viewPhotoLimitationWarning->isHidden());
}

// A layout tap starts the project at once when the new-project placement is off, and still
// starts it when the placement is on but no ad is loaded; a shown ad starts it once it was
// presented.
TEST_F(CollageScreens, StartScreenLayoutTapStartsTheProjectWhateverTheNewProjectAdDoes) {
    namespace svc = platform::services;
    enum class Ad { PlacementOff, NoneLoaded, Loaded };
    struct Case {
        const char* name;
        Ad ad;
    };
    const Case cases[] = {{"placement off", Ad::PlacementOff},
                          {"placement on, no ad loaded", Ad::NoneLoaded},
                          {"placement on, ad loaded", Ad::Loaded}};
    const std::string unit = svc::BuildSettings::shared()
                                 .value(svc::BuildSettings::kInterstitialAdUnitIDs)["NewProjectStarted"]
                                 .toString();
    auto& ads = InterstitialManager::sharedInstance();
    auto& config = RemoteConfigManager::sharedInstance();
    // The pointer is null and exists only for its deleter, which runs when the test ends, even
    // when an ASSERT returns early. It puts the shared ad and configuration objects back, so that
    // a failed case does not leave later tests with this one's settings.
    std::shared_ptr<void> restore(nullptr, [&](void*) {
        config.useClient(nullptr);
        config.enableWithDevMode(true);
        ads.reset();
        svc::MobileAds::shared().reset();
    });
    threePhotos();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads.reset();
        svc::MobileAds::shared().reset();
        ads.setMaximumInterstitialLimit(2);
        // The refusal has to be in place before the preload, because the preload is what asks for
        // the ad. The second given to it afterwards lets the request finish, so each case starts
        // with its ad loaded or refused.
        if (c.ad == Ad::NoneLoaded) svc::MobileAds::shared().setFill(unit, svc::AdFill::noFill());
        ads.preloadInterstitialAds({unit});
        advance(1);
        auto client = svc::RemoteConfig::create();
        config.useClient(client.get());
        config.enableWithDevMode(true);
        // The placement is switched by this default: 0 turns it off and 1 turns it on. Together
        // with the fill set above, this makes the three cases.
        client->setDefaults({{"admob_fullscreen_project_started", c.ad == Ad::PlacementOff ? 0 : 1}});

        auto start = make<COLPickerController>();
        auto router = heldRouter();
        start->setRouter(router);
        nav->pushViewController(start, false);
        advance(0.5);
        start->selectedLayoutIndex(1);
        if (c.ad == Ad::Loaded) {
            // The count is read right after the tap. In the other two cases the router has been
            // called by then, since no ad is there to wait for.
            EXPECT_EQ(router->calls, 0) << "the project waits for the ad";
            auto shown = svc::MobileAds::shared().presentedAd();
            ASSERT_TRUE(shown);
            advance(0.6);
            shown->dismiss();
        } else {
            EXPECT_FALSE(svc::MobileAds::shared().presentedAd());
        }
        EXPECT_EQ(router->calls, 1);
        advance(1);
        // Checked again a second later, because the ad's presentation and its dismissal could each
        // start the project. A second call would mean two projects for one tap.
        EXPECT_EQ(router->calls, 1) << "started once";
        nav->setViewControllers({home});
        advance(1);
    }
}

// ---- layout strip

class RecordingStripDelegate : public LayoutCollectionViewDelegate {
public:
    std::vector<std::int64_t> taps;
    void selectedLayoutIndex(std::int64_t position) override { taps.push_back(position); }
};

class CollageStrip : public CollageScreens {
protected:
    void SetUp() override {
        // The base fixture has to come first, as it makes the window. The photos are added before
        // the strip loads, because the previews are built from the media list.
        CollageScreens::SetUp();
        threePhotos();
        strip = make<LayoutCollectionViewWithAnimation>(Rect(0, 100, 375, 180));
        delegate = std::make_shared<RecordingStripDelegate>();
        strip->setLayoutCollectionDelegate(delegate);
        window->addSubview(strip);
        strip->reloadData();
        advance(0.5);
    }
    // Lays the strip out before asking, since cells for new data or a new position exist only
    // after layout. The result is null for an item that is not on screen.
    std::shared_ptr<LayoutCollectionViewCell> cellAt(int item) {
        strip->layoutIfNeeded();
        return std::dynamic_pointer_cast<LayoutCollectionViewCell>(
            strip->cellForItemAtIndexPath(IndexPath(0, item)));
    }
    std::shared_ptr<LayoutCollectionViewWithAnimation> strip;
    std::shared_ptr<RecordingStripDelegate> delegate;
};

TEST_F(CollageStrip, InterleavesGridAndShapePreviewsAndReportsTheTappedPosition) {
    auto doc = COLDataController::shared();
    const auto grids = doc->getNumberOfNormalLayout(), shapes = doc->getNumberOfShapeLayout();
    // Two layouts of each kind are needed for positions 0, 1 and 2 to be grid, shape, grid. With
    // fewer, the odd and even rule used below would not hold.
    ASSERT_GT(grids, 1);
    ASSERT_GT(shapes, 1);
    EXPECT_EQ(strip->numberOfItemsInSection(0), grids + shapes);
    // A grid preview places one image view per photo; a shape preview is one scaled view.
    for (int item : {0, 1, 2}) {
        auto cell = cellAt(item);
        ASSERT_TRUE(cell) << item;
        const bool shape = item % 2 == 1;
        EXPECT_EQ(cell->viewLayout->subviews().size(), shape ? 1u : 3u) << item;
        if (!shape) {
            // Every photo of a grid preview keeps a 2 % margin inside the preview, and has no
            // colour of its own under it: a photo with clear parts shows the preview's white.
            const auto side = cell->viewLayout->bounds().width();
            for (const auto& v : cell->viewLayout->subviews()) {
                // In a preview 100 points wide the photos must stay between 2 and 98. The extra
                // 0.01 allows for rounding.
                EXPECT_GE(v->frame().minX(), side * 0.02 - 0.01);
                EXPECT_LE(v->frame().maxX(), side * 0.98 + 0.01);
                EXPECT_FALSE(v->backgroundColor() && v->backgroundColor()->alpha > 0) << item;
            }
        }
    }
    // The point lies 20 points inside the second cell and is converted to window coordinates for
    // the tap. The delegate must get the position in the strip, 1, and not the number of the
    // layout among the shapes, which would be 0.
    tap(cellAt(1)->convertPointTo({20, 20}, nullptr));
    ASSERT_EQ(delegate->taps.size(), 1u);
    EXPECT_EQ(delegate->taps[0], 1);

    strip->setSelectedCellIndexPath(IndexPath(0, 2));
    EXPECT_DOUBLE_EQ(cellAt(2)->borderWidth(), 2);
    EXPECT_DOUBLE_EQ(cellAt(0)->borderWidth(), 0);
    // A position past the end only takes the frame off the old cell.
    strip->setSelectedCellIndexPath(IndexPath(0, 99));
    EXPECT_DOUBLE_EQ(cellAt(2)->borderWidth(), 0);
}

// A grid preview shows each photo as it was picked, not the turned or mirrored copy the
// canvas shows.
TEST_F(CollageStrip, GridPreviewsShowThePhotosAsPicked) {
    auto doc = COLDataController::shared();
    auto first = doc->getMediaPropertyByIndex(0);
    ASSERT_TRUE(first);
    // The changed copy is made black, so it is a different object from the picked photo. The
    // pointer check at the end then tells which of the two the preview took.
    first->imgImageMod = solidImage(64, 64, {0, 0, 0});
    strip->reloadData();
    strip->layoutIfNeeded();
    advance(0.5);
    ASSERT_EQ(doc->getTemplateTypeForIndex(0), CollageTemplateTypeGrid);
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    std::vector<platform::graphics::ImagePtr> shown;
    for (const auto& v : cell->viewLayout->subviews())
        if (auto iv = std::dynamic_pointer_cast<ImageView>(v)) shown.push_back(iv->image());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), first->imgImage);
}

TEST_F(CollageStrip, CellsGrowInOnlyAfterTheStripScrolled) {
    // These read the presentation values, which follow a running animation. The view's own alpha
    // and transform already hold the final values once an animation has begun and would hide it.
    auto shownAlpha = [](const LayoutCollectionViewCell& c) { return c.viewLayout->presentation().alpha; };
    auto shownScale = [](const LayoutCollectionViewCell& c) {
        return c.viewLayout->presentation().transform.a;
    };
    // The screen came on (flag off): reloaded cells show at once.
    strip->boolShouldAnimateCell = false;
    strip->reloadData();
    strip->layoutIfNeeded();
    // A hundredth of a second is enough to put a first animated frame on screen but far too short
    // to finish one, so a value of exactly 1 means that no animation was started.
    advance(0.01);
    ASSERT_TRUE(cellAt(0));
    EXPECT_DOUBLE_EQ(shownAlpha(*cellAt(0)), 1);
    EXPECT_DOUBLE_EQ(shownScale(*cellAt(0)), 1);

    // A drag scrolls the strip: cells coming into view start small and transparent.
    drag({300, 190}, {60, 190});
    EXPECT_TRUE(strip->boolShouldAnimateCell);
    strip->reloadData();
    strip->layoutIfNeeded();
    advance(0.01);
    ASSERT_FALSE(strip->visibleCells().empty());
    auto cell = strip->visibleCells().front();
    auto layoutCell = std::dynamic_pointer_cast<LayoutCollectionViewCell>(cell);
    ASSERT_TRUE(layoutCell);
    EXPECT_LT(shownAlpha(*layoutCell), 0.2);
    EXPECT_LT(shownScale(*layoutCell), 0.75);
    advance(0.4);
    EXPECT_DOUBLE_EQ(shownAlpha(*layoutCell), 1);
    EXPECT_DOUBLE_EQ(shownScale(*layoutCell), 1);
}

// Shapes that arrive in a pack move the strip's positions: the layout on the canvas stays
// the highlighted one.
TEST_F(CollageScreens, ALayoutPackRefreshHighlightsTheCurrentLayoutWhereItNowStands) {
    threePhotos();
    auto doc = COLDataController::shared();
    // The last grid layout is used because its position depends on how many shapes are dealt in
    // between the grids. The later check that the position differs makes sure that the pack really
    // moved it.
    const auto last = doc->getNumberOfNormalLayout() - 1;
    auto editor = openNewEditor(last);
    const auto before = doc->getLayoutIndexPathForItemNo(last);
    ASSERT_EQ(editor->layoutCollection->selectedCellIndexPath(), before);
    Array cells;
    for (int c = 0; c < 3; ++c)
        cells.push_back(Dictionary{
            {"cellinfo",
             Array{Dictionary{
                 {"arcinfo", Array{Dictionary{{"x", c * 30}, {"y", 0}, {"width", 30}, {"height", 90}}}}}}}});
    Dictionary shapes;
    for (int k = 1; k <= 4; ++k)
        shapes["shape-" + std::to_string(k)] = cells;
    doc->updateLayoutsAfterDownload(Dictionary{{"collage-shape-templates", shapes}}, "pack/three");
    const auto after = doc->getLayoutIndexPathForItemNo(last);
    ASSERT_NE(after.item, before.item);
    // The document is updated first and the editor is told afterwards. The layout's type and
    // number stay the same through this; only the strip position that stands for them is looked up
    // again.
    editor->updateAfterLayoutDownload();
    EXPECT_EQ(doc->getSelTemplateType(), CollageTemplateTypeGrid);
    EXPECT_EQ(doc->getSelectedLayoutNo(), last);
    EXPECT_EQ(editor->layoutCollection->selectedCellIndexPath(), after);
}

// ---- router

TEST_F(CollageScreens, NewProjectFromTheStripStartsTheTappedLayoutReplacingOneScreen) {
    threePhotos();
    auto doc = COLDataController::shared();
    ASSERT_GT(doc->getNumberOfShapeLayout(), 1);
    auto start = make<ViewController>();
    nav->pushViewController(start, false);
    advance(0.2);
    auto info = RoutingInfo::create();
    // Positions alternate between grids and shapes, so 3 is odd and names a shape, and 3 / 2 = 1
    // is its number among the shapes. The checks on type and number follow from this.
    info->setIndex(3);
    auto snapshot = solidImage(10, 10, {1, 2, 3});
    info->setMediaImage(snapshot);
    auto router = std::make_shared<CollageRouter>();
    router->routingViewController(start, info);
    advance(1);
    EXPECT_EQ(doc->getSelTemplateType(), doc->getTemplateTypeForIndex(3));
    EXPECT_EQ(doc->getSelTemplateType(), CollageTemplateTypeShape);
    EXPECT_EQ(doc->getSelectedLayoutNo(), 1);
    auto project = ProjectManager::shared().activeProject();
    ASSERT_TRUE(project);
    // The snapshot handed over with the routing info becomes the thumbnail as the same object, so
    // the project has a picture before the editor has rendered anything.
    EXPECT_EQ(project->thumbImage(), snapshot);
    EXPECT_EQ(countEvents("PROJECT_STARTED", "NEW", "YES"), 1);
    // Home and the editor make 2. A plain push would leave 3, with the start screen still
    // underneath for Back to return to.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<COLEditingViewController>(nav->topViewController()));
}

// The editor slides in from the right on a push and leaves to the right on a pop.
TEST_F(CollageScreens, TheRoutersAnimatorPresentsExactlyForAPush) {
    const struct {
        NavigationOperation op;
        bool presenting;
    } cases[] = {{NavigationOperation::Push, true},
                 {NavigationOperation::Pop, false},
                 {NavigationOperation::None, false}};
    auto router = std::make_shared<CollageRouter>();
    for (const auto& c : cases) {
        // The same screen is passed as both source and target, so the operation is the only thing
        // that can change the answer between the rows.
        auto animator = std::dynamic_pointer_cast<AllProjectsTransitioningAnimator>(
            router->navigationControllerAnimationControllerForOperation(nav.get(), c.op, home, home));
        ASSERT_TRUE(animator);
        EXPECT_EQ(animator->isViewControllerPresenting, c.presenting) << static_cast<int>(c.op);
    }
}

// What a process killed at this moment leaves: the sandbox's files as they are on disk.
void copyAsKilled(const fs::path& sandbox, const fs::path& copy) {
    // Settling lets the writes already queued reach the disk before the files are copied. Each
    // call needs a target that does not exist yet: without an overwrite option, fs::copy throws on
    // a file that is already there.
    platform::foundation::dispatch::settle();
    fs::copy(sandbox, copy, fs::copy_options::recursive);
}

// A new run of the app on that copy: the projects it lists, and the files left in
// Documents once it has started.
std::map<std::string, tintora::testing::FileFingerprint> relaunchOn(const fs::path& copy) {
    // The root is moved first, so that what is opened after the resets is opened on the copy. The
    // root stays there when the function returns, and a caller that asks ProjectManager for
    // projects afterwards gets those of the copy.
    platform::foundation::Sandbox::setRoot(copy);
    vrnkit::VRKeyedContext::sharedInstance().reset();
    ProjectManager::shared().reset();
    UserPreference::resetDefaultPreference();
    (void)ProjectManager::shared().allProjets();
    return tintora::testing::snapshotFiles(copy / "Documents");
}

// A new collage becomes a listed project together with its picture: killed after the
// layout was chosen, the next run shows no project and keeps none of its files; killed
// after going back, the next run lists it with the picture and the photo list it stored.
TEST_F(CollageScreens, ANewCollageIsListedOnlyWithItsPicture) {
    threePhotos();
    auto start = make<ViewController>();
    nav->pushViewController(start, false);
    advance(0.2);
    auto info = RoutingInfo::create();
    info->setIndex(0);
    info->setMediaImage(solidImage(40, 40, {9, 9, 9}));
    std::make_shared<CollageRouter>()->routingViewController(start, info);
    advance(1);
    auto editor = std::dynamic_pointer_cast<COLEditingViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    const std::string guid = ProjectManager::shared().activeProject()->guid();
    const fs::path sandbox = platform::foundation::Sandbox::root();
    platform::foundation::dispatch::settle();
    advance(0.5);
    // The thumbnail must be on disk at the moment of the copy. Otherwise the later check that no
    // file is left would pass without anything having been cleaned up.
    ASSERT_TRUE(fs::exists(sandbox / "Documents" / (guid + "_thumb.png"))) << "the preview was written";
    copyAsKilled(sandbox, m_root / "killed-after-layout");

    auto router = std::make_shared<tintora::testing::RecordingRouter>();
    editor->makeBackRouter = [router] { return router; };
    editor->backPressedAction();
    advance(0.5);
    platform::foundation::dispatch::settle();
    advance(0.5);
    ASSERT_EQ(router->calls, 1);
    // Taken from the running app and compared with the files after the relaunch, so the new run
    // may neither remove nor rewrite any of them.
    const auto saved = tintora::testing::snapshotFiles(sandbox / "Documents");
    const std::string picture = guid + "_project.png";
    ASSERT_TRUE(saved.count(picture));
    copyAsKilled(sandbox, m_root / "killed-after-back");

    auto files = relaunchOn(m_root / "killed-after-layout");
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
    // The file name in the message is read only when the check fails, which is when the map has a
    // first entry.
    EXPECT_TRUE(files.empty()) << files.begin()->first;

    files = relaunchOn(m_root / "killed-after-back");
    const auto listed = ProjectManager::shared().allProjets();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->guid(), guid);
    EXPECT_EQ(files, saved);
    EXPECT_GT(files[picture].size, 0u);
    auto collage = std::dynamic_pointer_cast<CollageProject>(listed[0]);
    ASSERT_TRUE(collage);
    EXPECT_EQ(collage->getArrMediaProperty().size(), 3u);
    auto image = collage->projectImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(std::max(image->pixelWidth(), image->pixelHeight()), 2048);
}

// A Save the store refuses (a table another program dropped under the open store, or its
// write lock held elsewhere): no sheet says "Saved", the user is told, and nothing of the
// collage is stored or left behind.
class CollageStoreFaults : public CollageScreens,
                           public ::testing::WithParamInterface<tintora::testing::StoreFault> {};
INSTANTIATE_TEST_SUITE_P(Faults, CollageStoreFaults,
                         ::testing::Values(tintora::testing::StoreFault::TableDropped,
                                           tintora::testing::StoreFault::WriteLockHeld),
                         tintora::testing::storeFaultName);

TEST_P(CollageStoreFaults, ASaveTheStoreRefusesSaysSoAndKeepsNothing) {
    threePhotos();
    auto editor = openNewEditor();
    auto router = std::make_shared<tintora::testing::RecordingRouter>();
    editor->makeSaveRouter = [router] { return router; };
    // Writes left over from opening the editor are finished before the snapshot. Otherwise they
    // would turn up after the refused save and look like something it had left behind.
    platform::foundation::dispatch::settle();
    advance(0.5);
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = tintora::testing::snapshotFiles(documents);
    // The fault lasts as long as this object, here to the end of the test, so delayed work after
    // the save meets the refusing store too.
    tintora::testing::AppliedStoreFault fault(GetParam(), "CollageDTO");
    editor->btnSavePressed();
    advance(0.5);
    EXPECT_EQ(router->calls, 0);
    // The alert may be presented by the navigation controller or by the screen itself, so both are
    // asked. The other tests that expect an alert look for it in the same two places.
    auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
    if (!alert) alert = std::dynamic_pointer_cast<AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), tintora::StandardAlerts::kSaveFailedTitle);
    EXPECT_EQ(COLDataController::shared()->getMediaPropertyCount(), 3) << "the editor keeps its photos";
    platform::foundation::dispatch::settle();
    advance(0.5);
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files);
}

TEST_F(CollageScreens, NewProjectWithoutStorageShowsTheAlertAndMakesNoProject) {
    threePhotos();
    // Replaces the large value from SetUp with one kilobyte, too little for a new project. The
    // refusal must come before the project is made, so the list stays empty and there is nothing
    // to delete.
    platform::foundation::Sandbox::setFreeSpaceOverride(1024);
    auto info = RoutingInfo::create();
    info->setIndex(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    advance(0.5);
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
    auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
    if (!alert) alert = std::dynamic_pointer_cast<AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), Router::kStorageAlertTitle);
}

class CollageResume : public CollageScreens {
protected:
    void SetUp() override {
        CollageScreens::SetUp();
        lib = m_root / "library";
        fs::create_directories(lib);
        for (auto [name, shade] :
             {std::pair{"a.jpg", 40}, std::pair{"b.jpg", 120}, std::pair{"c.jpg", 200}}) {
            auto bytes = platform::graphics::ImageCodec::jpegData(
                solidImage(80, 60, {std::uint8_t(shade), 10, 10}), 0.9);
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before the library scans the folder.
            std::ofstream(lib / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        ph::PhotoLibrary::shared().setRootPath(lib);
        ph::PhotoLibrary::shared().setAuthorizationStatus(ph::AuthorizationStatus::Authorized);
        // The scan comes after the root path and the authorisation are set. The fetch that follows
        // then lists the three new files, and ids links each file name to the identifier a project
        // stores as a photo's url.
        ph::PhotoLibrary::shared().checkForChanges();
        for (const auto& a : ph::PhotoLibrary::shared().fetchAssets())
            ids[a->originalFilename()] = a->localIdentifier();
    }
    // A saved collage of a, b and c, the first rotated, made the active project.
    std::shared_ptr<CollageProject> savedProject() {
        // The records hold an identifier and an orientation but no pixels, so reopening has to
        // fetch the photos from the library. This method only makes the project active; tests that
        // read it back from disk call save on it themselves.
        auto project = std::dynamic_pointer_cast<CollageProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeCollage));
        std::vector<std::shared_ptr<COLImageProperty>> records;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            auto r = std::make_shared<COLImageProperty>();
            r->url = ids[name];
            records.push_back(r);
        }
        records[0]->imageOrientation = 2;
        records[0]->boolOrientationModified = true;
        project->setArrMediaProperty(records);
        project->setTempType(CollageTemplateTypeGrid);
        project->setLayoutNo(0);
        ProjectManager::shared().setActiveProject(project);
        return project;
    }
    // Null while the top screen is something else, which is also how a test sees that the editor
    // has not been pushed.
    std::shared_ptr<COLEditingViewController> resumedEditor() {
        return std::dynamic_pointer_cast<COLEditingViewController>(nav->topViewController());
    }
    fs::path lib;
    std::map<std::string, std::string> ids;
};

TEST_F(CollageResume, AllPhotosPresentPushesAtOnceWithTheirOrientation) {
    auto project = savedProject();
    ASSERT_EQ(ph::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({ids["a.jpg"]}).count(), 1u);
    auto info = RoutingInfo::create();
    // Resuming is asked for with a replace number and no strip index. The router then takes the
    // active project as it is, and the event at the end of this test says NEW is NO.
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    // The progress shown while the photos load is let go once they are in.
    std::weak_ptr<platform::ui::ProgressHUD> hud = platform::ui::ProgressHUD::HUDForView(home->view().get());
    EXPECT_FALSE(hud.expired());
    // Settling and advancing take turns because work finished by one can queue work for the other.
    // Twenty rounds of 0.1 make two simulated seconds, and the same loop is used wherever a
    // collage is reopened.
    for (int i = 0; i < 20; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.1);
    }
    ASSERT_TRUE(resumedEditor());
    EXPECT_EQ(resumedEditor()->collageProject(), project);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_TRUE(hud.expired());
    auto doc = COLDataController::shared();
    ASSERT_EQ(doc->getMediaPropertyCount(), 3);
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imageOrientation, 2);
    // The stored orientation was only a number. The photo freshly read from the library must have
    // it applied to its changed copy, or the canvas would show it unturned.
    EXPECT_EQ(static_cast<int>(doc->getMediaPropertyByIndex(0)->imgImageMod->orientation()), 2);
    EXPECT_EQ(countEvents("PROJECT_STARTED", "NEW", "NO"), 1);
}

TEST_F(CollageResume, AMissingPhotoShowsOneAlertAndThePlaceholderThenPushesOnce) {
    savedProject();
    fs::remove(lib / "b.jpg");
    // Removing the file is not enough, since the library goes by its last scan. The new scan makes
    // the identifier in the project one that leads to no photo.
    ph::PhotoLibrary::shared().checkForChanges();
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    for (int i = 0; i < 20; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.1);
    }
    auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
    if (!alert) alert = std::dynamic_pointer_cast<AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), CollageRouter::kMissingTitle);
    EXPECT_EQ(alert->message(), CollageRouter::kMissingMessage);
    // Only home is on the stack: the editor waits until the alert is answered, and its one action
    // is what pushes it.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    ASSERT_EQ(alert->actions().size(), 1u);
    alert->actions()[0]->perform();
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    auto doc = COLDataController::shared();
    ASSERT_EQ(doc->getMediaPropertyCount(), 3);
    auto placeholder = ImageEffects::vrn_imageWithName(CollageRouter::kMissingImageName,
                                                       platform::foundation::Bundle::main());
    ASSERT_TRUE(placeholder);
    // The placeholder is recognised by its width. The check after it, on a photo that is present,
    // shows that the width does tell the two apart, and the count of 3 shows that the lost photo
    // keeps its place in the list.
    EXPECT_EQ(doc->getMediaPropertyByIndex(1)->imgImage->pixelWidth(), placeholder->pixelWidth());
    EXPECT_NE(doc->getMediaPropertyByIndex(0)->imgImage->pixelWidth(), placeholder->pixelWidth());
}

// Back from a collage whose photos are gone, after the "Media Error!" alert and without a
// Save, leaves the stored collage as it was: its picture, thumbnail and photo list, so that it
// shows whole again once the photos are back.
TEST_F(CollageResume, BackFromACollageWithLostPhotosKeepsTheStoredCollage) {
    auto project = savedProject();
    // The stored picture is 60 pixels wide, while a render of the canvas is 2048 on its longer
    // side. The width read back at the end therefore shows which of the two the project holds.
    const auto picture = solidImage(60, 60, {30, 140, 60});
    project->saveThumbImageOnMain(picture);
    project->saveProjectImageOnMain(picture);
    ASSERT_TRUE(project->save());
    ASSERT_TRUE(project->isRecordStored());
    platform::foundation::dispatch::settle();
    const auto documents = platform::foundation::Sandbox::documents();
    // The fingerprints of the whole folder after the save are the reference. Comparing all files
    // catches a rewritten picture, a changed record and a stray extra file alike.
    const auto files = tintora::testing::snapshotFiles(documents);

    fs::remove(lib / "b.jpg");
    ph::PhotoLibrary::shared().checkForChanges();
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    for (int i = 0; i < 20; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.1);
    }
    auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
    if (!alert) alert = std::dynamic_pointer_cast<AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    // Answering the alert opens the editor with a placeholder for the lost photo. From here on a
    // save would store that state over the good one, which is what this test rules out for the
    // background save and for Back.
    alert->actions()[0]->perform();
    advance(1);
    auto editor = resumedEditor();
    ASSERT_TRUE(editor);
    auto back = std::make_shared<tintora::testing::RecordingRouter>();
    editor->makeBackRouter = [back] { return back; };
    // The app going to the background behind the editor does not write it either.
    editor->beforeBackgroundSave();
    editor->backPressedAction();
    advance(0.5);
    platform::foundation::dispatch::settle();
    advance(0.5);
    EXPECT_EQ(back->calls, 1) << "the editor is left";
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files);

    // A new launch reads the collage as it was saved.
    copyAsKilled(platform::foundation::Sandbox::root(), m_root / "after-back");
    relaunchOn(m_root / "after-back");
    const auto listed = ProjectManager::shared().allProjets();
    ASSERT_EQ(listed.size(), 1u);
    auto stored = std::dynamic_pointer_cast<CollageProject>(listed[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getArrMediaProperty().size(), 3u);
    ASSERT_TRUE(stored->projectImage());
    EXPECT_EQ(stored->projectImage()->pixelWidth(), 60);
}

// Back from a reopened collage: the thumbnail the gallery gets as the editor closes is part of
// the save made on the way out, so a later run shows it, and no note of an unfinished save is
// left for that run to undo.
TEST_F(CollageResume, BackFromAReopenedCollageKeepsTheThumbnailItLeftWithForTheNextRun) {
    auto project = savedProject();
    const auto picture = solidImage(60, 60, {30, 140, 60});
    project->saveThumbImageOnMain(picture);
    project->saveProjectImageOnMain(picture);
    ASSERT_TRUE(project->save());
    ASSERT_TRUE(project->isRecordStored());
    const std::string thumb = project->thumbImagePath();
    const auto stored = tintora::testing::fingerprintOf(thumb);
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    for (int i = 0; i < 20; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.1);
    }
    auto editor = resumedEditor();
    ASSERT_TRUE(editor);
    // The real router is used here with its back flag set, because the thumbnail is written as
    // part of leaving. A recording router would only note the call.
    editor->makeBackRouter = [] {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
    editor->backPressedAction();
    advance(0.5);
    platform::foundation::dispatch::settle();
    // Read before the sandbox is copied, so it describes the file this run left behind. The
    // relaunched copy must still have exactly that file, neither the older thumbnail nor a newer
    // one.
    const auto left = tintora::testing::fingerprintOf(thumb);
    EXPECT_NE(left, stored) << "Back wrote the thumbnail of what the editor showed";
    for (const auto& [name, print] :
         tintora::testing::snapshotFiles(platform::foundation::Sandbox::documents()))
        EXPECT_EQ(name.find("unfinished-save"), std::string::npos) << name;

    copyAsKilled(platform::foundation::Sandbox::root(), m_root / "after-back");
    relaunchOn(m_root / "after-back");
    ASSERT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    // The stored path points into the original sandbox, so only its file name is used to find the
    // same thumbnail in the copy.
    EXPECT_EQ(
        tintora::testing::fingerprintOf(m_root / "after-back" / "Documents" / fs::path(thumb).filename()),
        left);
}

// Back from a reopened collage whose save the store refuses (another program's rule on the
// collage's table): the editor is left all the same, the user is told the collage is kept as
// it was last saved, and it is: the save as the app then closes, with the store taking
// writes again, stores none of the settings it left with (its background colour, padding)
// beside the old pictures.
TEST_F(CollageResume, ABackTheStoreRefusesSaysSoAndNoLaterSaveStoresWhatItLeftWith) {
    auto project = savedProject();
    const auto picture = solidImage(60, 60, {30, 140, 60});
    project->saveThumbImageOnMain(picture);
    project->saveProjectImageOnMain(picture);
    ASSERT_TRUE(project->save());
    ASSERT_TRUE(project->isRecordStored());
    // The values as stored, read before the editor opens. The changes further down are compared
    // with these after the relaunch.
    const auto storedIndex = project->getBorderColorIndex();
    const auto storedPadding = project->getBorderPadding();
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    for (int i = 0; i < 20; ++i) {
        platform::foundation::dispatch::settle();
        advance(0.1);
    }
    auto editor = resumedEditor();
    ASSERT_TRUE(editor);
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = tintora::testing::snapshotFiles(documents);
    auto doc = COLDataController::shared();
    const auto& palette = editor->viewBorder->colColorPicker->arrCellColor;
    ASSERT_GE(palette.size(), 4u);
    // The colour is about to be changed to index 3. If 3 were already stored, finding it unchanged
    // later would prove nothing.
    ASSERT_NE(storedIndex, 3);
    doc->changeBackgroundColor(palette[3], 3);
    doc->changeLayoutPaddingForSliderValue(80, true);
    auto back = std::make_shared<tintora::testing::RecordingRouter>();
    editor->makeBackRouter = [back] { return back; };
    {
        // The block bounds the time in which the store refuses. The waits are inside it so that
        // delayed writes are refused too; after the brace the store takes writes again, and the
        // background save could store the abandoned settings if the project still carried them.
        tintora::testing::AppliedStoreFault fault(tintora::testing::StoreFault::WritesRefused,
                                                  project->dto->managedObject()->entity().name());
        editor->backPressedAction();
        advance(0.5);
        platform::foundation::dispatch::settle();
        advance(0.5);
    }
    EXPECT_EQ(back->calls, 1) << "Back leaves whatever its save did";
    auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
    if (!alert) alert = std::dynamic_pointer_cast<AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert) << "a failed save reported as none";
    EXPECT_EQ(alert->title(), tintora::StandardAlerts::kBackSaveFailedTitle);
    EXPECT_EQ(alert->message(), tintora::StandardAlerts::kBackSaveFailedMessage);
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), files);

    // The app closes with the editor on its way out.
    EXPECT_TRUE(ProjectManager::shared().appEnteredBackground());
    platform::foundation::dispatch::settle();
    const std::string guid = project->guid();
    copyAsKilled(platform::foundation::Sandbox::root(), m_root / "after-close");
    EXPECT_EQ(relaunchOn(m_root / "after-close"), files);
    const auto listed = ProjectManager::shared().allProjets();
    ASSERT_EQ(listed.size(), 1u);
    auto stored = std::dynamic_pointer_cast<CollageProject>(listed[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->guid(), guid);
    EXPECT_EQ(stored->getBorderColorIndex(), storedIndex) << "the colour left with was stored";
    EXPECT_FLOAT_EQ(float(stored->getBorderPadding()), float(storedPadding));
    EXPECT_EQ(stored->getArrMediaProperty().size(), 3u);
}

// A cloud download that hangs until the test lets it go, then fails.
class HangingCloudDownloader : public ph::CloudDownloader {
public:
    std::optional<ph::PhotosError> download(const std::string&, const std::filesystem::path&,
                                            const std::function<bool(double)>&) override {
        // Reports that the download has begun and then sleeps until release is called. Waiting
        // gives the mutex back, so the test's thread can read and set the flags meanwhile. The
        // result is an error in each case, so no file is ever delivered.
        std::unique_lock lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
        return ph::PhotosError::cloud(ph::PhotosErrorCode::DownloadFailed, "the connection was reset");
    }
    // Blocks the calling thread until a download has started. Call it only after something has
    // asked for a cloud photo, as the wait has no time limit of its own.
    void waitUntilEntered() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return entered; });
    }
    void release() {
        // The flag is set under the mutex, so a download that is about to wait cannot miss it. It
        // stays set: later downloads return at once, and a second call, such as the one from the
        // cleanup in the test, changes nothing.
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
    std::mutex mutex;
    // One condition variable serves both flags, so the wake-ups go to all waiters and each wait
    // checks its own flag again.
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
};

TEST_F(CollageResume, APhotoThatNeverArrivesCountsAsMissingAfterTheTimeout) {
    // Only the marker of a cloud photo is in the library; its download never answers.
    std::ofstream(lib / "d.jpg.cloud.json") << R"({"url": "https://photos.invalid/d.jpg", "width": 80,)"
                                            << R"( "height": 60})";
    ph::PhotoLibrary::shared().checkForChanges();
    std::string cloudId;
    // The marker file is listed under the name of the photo it stands for, without the added
    // ending, so the identifier is found by that name.
    for (const auto& a : ph::PhotoLibrary::shared().fetchAssets())
        if (a->originalFilename() == "d.jpg") cloudId = a->localIdentifier();
    ASSERT_FALSE(cloudId.empty());
    auto downloader = std::make_shared<HangingCloudDownloader>();
    ph::CloudAssetFetcher::setDownloader(downloader);
    // Even when a check fails, the hanging download is let go before the fixture waits for it.
    std::shared_ptr<void> letGo(nullptr, [downloader](void*) {
        downloader->release();
        platform::foundation::dispatch::settle();
        ph::CloudAssetFetcher::setDownloader(nullptr);
    });

    auto project = std::dynamic_pointer_cast<CollageProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeCollage));
    auto record = std::make_shared<COLImageProperty>();
    record->url = cloudId;
    project->setArrMediaProperty({record});
    project->setTempType(CollageTemplateTypeGrid);
    ProjectManager::shared().setActiveProject(project);
    auto info = RoutingInfo::create();
    info->setReplaceNumber(0);
    std::make_shared<CollageRouter>()->routingViewController(home, info);
    // The download has to be hanging before simulated time moves on. Otherwise the timeout could
    // pass while the request had not yet reached the downloader, and the test would not cover a
    // download in progress.
    downloader->waitUntilEntered();

    auto shownAlert = [&] {
        auto alert = std::dynamic_pointer_cast<AlertController>(nav->presentedViewController());
        return alert ? alert : std::dynamic_pointer_cast<AlertController>(home->presentedViewController());
    };
    // Stops one second short of the limit, where nothing may have happened yet. The 2 seconds
    // added below end one second past it, so the alert is tied to the timeout from both sides.
    advance(CollageRouter::kResumeRequestTimeout - 1);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    advance(2);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), CollageRouter::kMissingTitle);
    alert->actions()[0]->perform();
    advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto doc = COLDataController::shared();
    ASSERT_EQ(doc->getMediaPropertyCount(), 1);
    auto placeholder = ImageEffects::vrn_imageWithName(CollageRouter::kMissingImageName,
                                                       platform::foundation::Bundle::main());
    ASSERT_TRUE(placeholder && doc->getMediaPropertyByIndex(0)->imgImage);
    // The photo that timed out is treated like a deleted one: it keeps its place in the list and
    // shows the placeholder, recognised by its width.
    EXPECT_EQ(doc->getMediaPropertyByIndex(0)->imgImage->pixelWidth(), placeholder->pixelWidth());

    // The late answer changes nothing: no second alert, no second editor.
    downloader->release();
    platform::foundation::dispatch::settle();
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    auto shown = shownAlert();
    // The alert answered earlier may still be reported as presented, so either no alert or that
    // same object is accepted. A different one would mean that the late failure was handled a
    // second time.
    EXPECT_TRUE(!shown || shown == alert);
}

} // namespace
} // namespace collagetest
