// The home screen in the headless app: filling the gallery from the store, new and deleted
// projects, the detail screen's close paths, the zoom hooks, the status bar, the tool
// openers' events, and a rendered first screen.

#include "app/ALLPickerRouter.h"
#include "app/AllProjectViewController.h"
#include "app/CropRouter.h"
#include "app/DefaultToolsNib.h"
#include "app/DoubleExposureRouter.h"
#include "app/PhotoEditRouter.h"
#include "app/TintoraRouter.h"
#include "engagement/InterstitialManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "projects/model/CoreDataModels.h"
#include "projects/model/ProjectDTO.h"
#include "projects/screens/MyProjectsNib.h"
#include "projects/screens/ProjectCollectionView.h"
#include "projects/screens/ProjectThumbnailCache.h"
#include "projects/screens/SelectedProjectViewController.h"
#include "projects/services/ProjectManager.h"
#include "routing/RoutingKeys.h"
#include "tests/support/AppHarness.h"
#include "tests/support/platform/TestImages.h"
#include "vrnkit/VRKeyedContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tintora {
namespace {

using namespace platform::ui;
using platform::foundation::Date;
using platform::foundation::WallClock;
using platform::graphics::ImagePtr;
using testing::AppHarness;

using platform_test::Rgba;
using platform_test::solidImage;

// Runs the home screen inside AppHarness and checks the models, views and events that come out.
// Most tests build a harness, launch it, find the controller with homeOf, act on it, and let time
// pass with settle or advance before they look. The order matters: tests that want saved projects
// at launch create them after the harness exists but before h.launch(), since launch fills the
// gallery strip from the store. Managers, cache, wall clock and log sink are shared by the
// process, so tests compare counter differences or restore what they changed. homeOf gives null
// when the root is no navigation controller or holds no home screen, so callers assert on it
// first.
std::shared_ptr<AllProjectViewController> homeOf(AppHarness& h) {
    auto nav = std::dynamic_pointer_cast<NavigationController>(h.window().rootViewController());
    if (!nav) return nullptr;
    for (const auto& vc : nav->viewControllers())
        if (auto home = std::dynamic_pointer_cast<AllProjectViewController>(vc)) return home;
    return nullptr;
}

// Looks for the panel by type, not position, so it answers whether the panel is listed at all. Its
// place in the list is checked separately by the tests that care.
bool listsMyProjects(const AllProjectViewController& home) {
    const auto& panels = home.landingCV->panelsToBeLoaded;
    return std::any_of(panels.begin(), panels.end(),
                       [](const ViewPtr& p) { return dynamic_cast<MyProjectsNib*>(p.get()) != nullptr; });
}

// Scrolls the landing list to the gallery and lets its cells' thumbnails arrive.
void showGallery(AppHarness& h, AllProjectViewController& home) {
    // Item 4 is where the projects panel sits once it is listed. Without that panel the same index
    // holds a placeholder, so callers need at least one project first.
    home.landingCV->scrollToItemAtIndexPath(IndexPath(0, 4), CollectionViewScrollPosition::Top, false);
    // Layout has to come before settle: the scroll only moves the offset, layout brings in the
    // cells for it, and settle then lets the thumbnails those cells want arrive.
    h.window().layoutIfNeededRecursive();
    h.settle();
}

// The picture the strip's cell at `item` shows; null when that cell is not on screen.
ImagePtr shownThumbnail(ProjectCollectionView& strip, int item) {
    // The cast also turns a missing cell into null, so an item scrolled out of view gives null
    // here and not the placeholder picture.
    auto cell = std::dynamic_pointer_cast<ProjectCollectionViewCell>(
        strip.cellForItemAtIndexPath(IndexPath(0, item)));
    return cell ? cell->imgViewThumbneil->image() : nullptr;
}

// Captures log lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink keeps a raw pointer to this object, so a capture must stay where it was built
        // and must not be copied. Two captures must not overlap either, because the destructor
        // sets an empty sink and does not bring back an earlier one.
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level, const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { platform::foundation::log::setSink({}); }
    // Matches a whole line exactly; a line that merely contains the text does not count.
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

class HomeScreenTest : public ::testing::Test {
protected:
    // The project helpers below fix the wall clock for the whole process. Clearing the now
    // function after each test keeps a fixed date from leaking into the next one.
    void TearDown() override { WallClock::setNowFunction({}); }
    // Projects made before launch, oldest first; returns their thumbnail paths.
    // `count` saved collage projects. The registry is what is large: only the projects the
    // gallery is shown at (its first items, and those around `farItem`) have files, links to
    // four small shared pictures; the others' cells keep the placeholder.
    static void makeManyProjects(int count, int farItem) {
        namespace fs = std::filesystem;
        const fs::path folder = platform::foundation::Sandbox::caches() / "shared-pictures";
        fs::create_directories(folder);
        std::vector<fs::path> pictures;
        for (int k = 0; k < 4; ++k) {
            pictures.push_back(folder / ("picture" + std::to_string(k) + ".png"));
            std::string why;
            // An ASSERT leaves only this helper, not the calling test, and it needs a function
            // that returns void. That is why makeProjects, which returns a vector, uses EXPECT and
            // skips the failed project.
            ASSERT_TRUE(platform::graphics::ImageCodec::writeFileAtomically(
                pictures.back().string(),
                platform::graphics::ImageCodec::pngData(
                    solidImage(48, 48, Rgba::grey(std::uint8_t(40 + 50 * k)))),
                why))
                << why;
        }
        for (int i = 0; i < count; ++i) {
            // One second apart, so the creation dates alone settle the newest-first order the
            // gallery is checked against.
            WallClock::setFixedDate(Date{1'700'000'000.0 + i});
            auto p = ProjectManager::shared().createProjectForType(ProjectTypeCollage);
            ASSERT_NE(p, nullptr);
            // Turns creation order into gallery position. With 5000 projects, i = 4999 is item 0
            // and i = 999 is item 4000.
            const int item = count - 1 - i; // newest first
            // Keeps items 0 to 11, and with farItem 4000 also items 3989 to 4011. That is wider
            // than the six cells a test allows on screen, so the cells it looks at have a picture
            // to load.
            if (item < 12 || std::abs(item - farItem) < 12) {
                // Each link has its own path although only four pictures lie behind them. The
                // thumbnail cache is looked up by path, so two projects with the same picture
                // still count as two thumbnails.
                fs::create_symlink(pictures[std::size_t(i % 4)], p->thumbImagePath());
                fs::create_symlink(pictures[std::size_t(i % 4)], p->projectImagePath());
            }
            // One commit for them all, as if each had been saved with its files.
            auto object = p->dto->managedObject();
            // Lets this project's insert take part in the next save. Without it, the single
            // saveContext after the loop would have nothing released to write for this project.
            object->managedObjectContext()->setInsertHeldBack(object, false);
        }
        std::string error;
        ASSERT_TRUE(vrnkit::VRKeyedContext::sharedInstance().saveContext(CoreDataModels::context(), &error))
            << error;
    }
    static std::vector<std::string> makeProjects(const std::vector<ProjectType>& kinds) {
        std::vector<std::string> paths;
        double t = 1'700'000'000;
        for (auto kind : kinds) {
            // The addition comes first, so the first project is dated 1'700'000'060 and each later
            // one a minute after it.
            WallClock::setFixedDate(Date{t += 60});
            auto p = ProjectManager::shared().createProjectForType(kind);
            EXPECT_NE(p, nullptr);
            if (!p) continue;
            // The grey follows the number of projects made so far: 50 for the first, 60 for the
            // second, 70 for the third.
            EXPECT_TRUE(p->saveThumbImageOnMain(
                solidImage(40, 40, Rgba::grey(std::uint8_t(50 + 10 * paths.size())))));
            // Only projects that were really created add a path, so after a failure the indexes no
            // longer line up with `kinds`. The EXPECT above has already failed the test by then.
            paths.push_back(p->thumbImagePath());
        }
        return paths;
    }
};

// The helper returns paths oldest first, so they are reversed before being compared with the strip
// item by item.
TEST_F(HomeScreenTest, GalleryFillsNewestFirstFromTheStore) {
    AppHarness h;
    auto paths = makeProjects({ProjectTypeTintora, ProjectTypePhotoEditor, ProjectTypeTintora});
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    auto strip = home->projectCV();
    ASSERT_EQ(strip->arrDataSource.size(), 3u);
    showGallery(h, *home);
    std::reverse(paths.begin(), paths.end());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(strip->arrDataSource[i]->cellImagePath, paths[i]);
        // Differing from the placeholder shows that the cell has moved on to a picture of its own
        // after showGallery.
        EXPECT_NE(shownThumbnail(*strip, int(i)), ProjectCollectionView::placeholderImage()) << i;
    }
    // The photo editor project was made second of three, so it sits in the middle in either
    // direction.
    EXPECT_EQ(strip->arrDataSource[1]->projectType, 2u);
    ASSERT_TRUE(listsMyProjects(*home));
    EXPECT_EQ(home->landingCV->panelsToBeLoaded[4], home->landingCV->myProjectsPanel);
}

// A long-time user's gallery: the launch reads the registry and decodes the thumbnails of
// the cells on screen, not one per project; scrolling far along decodes what comes into
// view, and what is kept stays within the cache's budget.
TEST_F(HomeScreenTest, AGalleryOfThousandsDecodesOnlyTheThumbnailsOnScreen) {
    AppHarness h;
    makeManyProjects(5000, 4000);
    auto& thumbs = ProjectThumbnailCache::shared();
    // The cache is shared by the process and earlier tests may have decoded pictures too, so only
    // the growth from here on is compared.
    const auto before = thumbs.decodeCount();
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    auto strip = home->projectCV();
    ASSERT_EQ(strip->arrDataSource.size(), 5000u);
    h.settle();
    // An upper bound, because the gallery lies below the first screen and its cells may not have
    // asked for anything yet. Decoding one thumbnail per project would give thousands here.
    EXPECT_LE(thumbs.decodeCount() - before, strip->visibleCells().size());

    showGallery(h, *home);
    auto onScreen = strip->indexPathsForVisibleItems();
    ASSERT_FALSE(onScreen.empty());
    EXPECT_LE(onScreen.size(), 6u);
    // Now the count is exact: one decode for each cell on screen, launch included. A second decode
    // of the same thumbnail, or one for a cell out of view, would break it.
    EXPECT_EQ(thumbs.decodeCount() - before, onScreen.size());
    for (const auto& ip : onScreen)
        EXPECT_NE(shownThumbnail(*strip, ip.item), ProjectCollectionView::placeholderImage()) << ip.item;

    // A new starting point, so the decodes at the front of the strip do not hide extra ones made
    // while jumping to item 4000.
    const auto beforeScroll = thumbs.decodeCount();
    strip->scrollToItemAtIndexPath(IndexPath(0, 4000), CollectionViewScrollPosition::CenteredHorizontally,
                                   false);
    h.window().layoutIfNeededRecursive();
    h.settle();
    onScreen = strip->indexPathsForVisibleItems();
    ASSERT_FALSE(onScreen.empty());
    EXPECT_LE(thumbs.decodeCount() - beforeScroll, onScreen.size());
    for (const auto& ip : onScreen) {
        // A loose bound that shows the jump really happened; the exact items around 4000 depend on
        // the cell width.
        EXPECT_GT(ip.item, 3000);
        EXPECT_NE(shownThumbnail(*strip, ip.item), ProjectCollectionView::placeholderImage()) << ip.item;
    }
    // Checked last, when thumbnails from both ends of the strip have gone through the cache.
    EXPECT_LE(thumbs.cachedBytes(), ProjectThumbnailCache::kDefaultLimitBytes);
}

TEST_F(HomeScreenTest, FirstProjectShowsThePanelWithItAtTheFront) {
    AppHarness h;
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    // With an empty store the panel is not listed, so its presence at the end must come from the
    // new project.
    EXPECT_FALSE(listsMyProjects(*home));

    // The project must be in the registry before the home screen is told about it, since
    // projectCreatedWithImage receives only the picture.
    ASSERT_NE(ProjectManager::shared().createProjectForType(ProjectTypeTintora), nullptr);
    auto picked = solidImage(64, 48, Rgba::grey(120));
    home->projectCreatedWithImage(picked);
    h.settle();
    auto strip = home->projectCV();
    ASSERT_EQ(strip->arrDataSource.size(), 1u);
    // Compares pointers: a picture this small is kept as the very same object. The larger photo in
    // GalleryModelsKeepPicturesAtCellSize comes back scaled down.
    EXPECT_EQ(strip->arrDataSource[0]->cellBackupImage, picked);
    EXPECT_EQ(strip->arrDataSource[0]->cellThumbImage, nullptr);
    // The strip shows two items more than it has models, so one project gives three. Code that
    // goes from item numbers to arrDataSource has to keep that difference in mind.
    EXPECT_EQ(strip->numberOfItemsInSection(0), 3);
    // The new project goes to the front and becomes the selected one, so a later action on the
    // selection applies to it.
    EXPECT_EQ(home->intSelectedProject, 0);
    EXPECT_TRUE(listsMyProjects(*home));
}

// The gallery's models live as long as the home screen: neither a saved thumbnail nor a
// new project's picked photo stays there larger than a cell shows it.
TEST_F(HomeScreenTest, GalleryModelsKeepPicturesAtCellSize) {
    AppHarness h;
    auto saved = ProjectManager::shared().createProjectForType(ProjectTypeTintora);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->saveThumbImageOnMain(solidImage(2400, 2400, Rgba::grey(70))));
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    auto strip = home->projectCV();
    ASSERT_EQ(strip->arrDataSource.size(), 1u);
    showGallery(h, *home);
    // The cell width is in points and pictures are in pixels, so the screen scale converts it;
    // rounding up keeps the picture from being a fraction too small. A width of 100.5 at scale 2
    // gives 201.
    const int side = static_cast<int>(std::ceil(strip->getCellWidth() * Screen::main().scale()));
    ASSERT_GT(side, 0);
    auto thumb = shownThumbnail(*strip, 0);
    ASSERT_NE(thumb, nullptr);
    // A 2400 by 2400 source comes down to exactly the cell's side.
    EXPECT_EQ(thumb->pixelWidth(), side);
    // The cell and the cache share one image object, so showing a thumbnail does not hold a second
    // copy of its pixels.
    EXPECT_EQ(ProjectThumbnailCache::shared().cached(strip->arrDataSource[0]->cellImagePath), thumb);

    ASSERT_NE(ProjectManager::shared().createProjectForType(ProjectTypeTintora), nullptr);
    home->projectCreatedWithImage(solidImage(2048, 1536, Rgba::grey(120)));
    h.settle();
    ASSERT_EQ(strip->arrDataSource.size(), 2u);
    auto backup = strip->arrDataSource[0]->cellBackupImage;
    ASSERT_NE(backup, nullptr);
    // The shorter edge is scaled to the cell's side, so the picture still fills a square cell and
    // keeps its 4:3 shape. With a side of 300, 2048 by 1536 becomes 400 by 300.
    EXPECT_EQ(backup->pixelHeight(), side);
    EXPECT_EQ(backup->pixelWidth(), side * 4 / 3);
}

TEST_F(HomeScreenTest, SelectedRectFollowsTheNewFirstCellHalfASecondLater) {
    AppHarness h;
    makeProjects({ProjectTypeTintora});
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    // Brings the gallery on screen and lays it out, so that the strip has a real frame for its
    // first item when the delayed update reads it.
    home->landingCV->scrollToItemAtIndexPath(IndexPath(0, 4), CollectionViewScrollPosition::Top, false);
    home->landingCV->layoutIfNeeded();
    ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor);
    // A rect that no cell would have, so any early write to rectSelectedImg shows up as a
    // difference.
    const Rect sentinel(1, 2, 3, 4);
    home->rectSelectedImg = sentinel;
    home->projectCreatedWithImage(solidImage(10, 10, Rgba::grey(9)));
    // Stops at 0.4 s, before the delayed update; the next step passes 0.6 s. The half second lies
    // between the two, and settling here would blur that moment.
    h.advance(0.4);
    EXPECT_EQ(home->rectSelectedImg, sentinel);
    h.advance(0.2);
    EXPECT_FALSE(home->rectSelectedImg.isEmpty());
    // The stored rect has to be the first cell's frame exactly, as it is the rect the zoom hooks
    // work from.
    EXPECT_EQ(home->rectSelectedImg, home->projectCV()->frameForItemAtIndex(0));
}

TEST_F(HomeScreenTest, DeleteRemovesExactlyOneProjectAndARegistryDeletionRemovesNoOther) {
    AppHarness h;
    makeProjects({ProjectTypeTintora, ProjectTypeTintora, ProjectTypePhotoEditor});
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    // Index 1 is the middle project by age. It should survive both deletions, and its path is the
    // mark that tells it from the others.
    const auto keep = ProjectManager::shared().projectAtIndex(1)->thumbImagePath();
    home->intSelectedProject = 0;
    // Deletes the project at intSelectedProject from both the registry and the strip, which leaves
    // the kept one first and the oldest second.
    home->actionForDeleteProject();
    h.settle();
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 2u);
    ASSERT_EQ(home->projectCV()->arrDataSource.size(), 2u);
    EXPECT_EQ(home->projectCV()->arrDataSource[0]->cellImagePath, keep);

    // The registry removed one itself: the gallery follows, nothing else is deleted.
    ASSERT_TRUE(ProjectManager::shared().removeProjectAtIndex(1));
    // By now the registry holds only the kept project, so this call may only update the strip. If
    // it deleted the selected project as well, index 0 would be the kept one and the counts below
    // would be 0.
    home->projectDeleted();
    h.settle();
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    ASSERT_EQ(home->projectCV()->arrDataSource.size(), 1u);
    EXPECT_EQ(home->projectCV()->arrDataSource[0]->cellImagePath, keep);
}

TEST_F(HomeScreenTest, ClosingWithoutADetailScreenOpensNoEmptyOne) {
    AppHarness h;
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    LogCapture log;
    // Both ways of closing are tried, without and with animation, while selectedProjectVC is null.
    // Neither may create a detail screen just to close it.
    home->removeProjectSelectionView(false);
    home->removeProjectSelectionView(true);
    EXPECT_EQ(home->selectedProjectVC, nullptr);
    // Proves that the calls reached the method, so the null checks do not pass merely because
    // nothing ran.
    EXPECT_TRUE(log.has("removeProjectSelectionView"));
    for (const auto& child : home->childViewControllers())
        EXPECT_EQ(dynamic_cast<SelectedProjectViewController*>(child.get()), nullptr);
}

TEST_F(HomeScreenTest, ADetailScreenClosedWithoutAnimationIsReattachedByTheNextSave) {
    AppHarness h;
    makeProjects({ProjectTypeTintora});
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    // Set by hand, since no cell was tapped. The detail screen takes it as the rect to zoom from.
    home->rectSelectedImg = Rect(24, 300, 120, 120);
    home->presentProjectSelectionView(true, solidImage(80, 60, Rgba::grey(30)));
    h.advance(1);
    auto detail = home->selectedProjectVC;
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->view()->isDescendantOf(home->view().get()));
    // The corner radius grows with the starting rect: 120 points wide gives 120 * 2 / 15 = 16.
    EXPECT_DOUBLE_EQ(detail->flCornerRadius, 120 * 2.0 / 15);
    EXPECT_EQ(detail->rectFrom, home->rectSelectedImg);

    // Closing without animation takes the view out of the hierarchy but leaves selectedProjectVC
    // set. A non-null controller therefore does not mean that the detail screen is showing.
    home->removeProjectSelectionView(false);
    EXPECT_EQ(detail->view()->superview(), nullptr);
    EXPECT_EQ(home->selectedProjectVC, detail);

    auto second = solidImage(50, 70, Rgba::grey(99));
    // The next presentation has to put the kept controller's view back and give it the new
    // picture. Reusing the controller without attaching its view again would leave nothing on
    // screen.
    home->presentProjectSelectionView(true, second);
    h.advance(1);
    EXPECT_EQ(home->selectedProjectVC, detail);
    EXPECT_EQ(detail->imgTransition, second);
    EXPECT_TRUE(detail->view()->isDescendantOf(home->view().get()));
}

TEST_F(HomeScreenTest, ZoomBackUsesTheStoredRectOrLogsWhenNoCellIsFound) {
    AppHarness h;
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    {
        // The inner block ends this capture before the next begins, which gives the second half a
        // log without the line from the first.
        LogCapture log;
        // An empty rect stands for no known cell: the transition view still comes back, with an
        // empty frame, and the miss is logged.
        home->rectSelectedImg = Rect();
        auto to = home->getToTransitionView();
        EXPECT_EQ(to->rectFrame, Rect());
        EXPECT_TRUE(log.has("TT: Back to cell not found"));
    }
    LogCapture log;
    home->rectSelectedImg = Rect(10, 20, 30, 30);
    EXPECT_EQ(home->getToTransitionView()->rectFrame, Rect(10, 20, 30, 30));
    EXPECT_FALSE(log.has("TT: Back to cell not found"));
}

TEST_F(HomeScreenTest, StatusBarHidesForInterstitialsAndOnDevicesWithoutANotch) {
    struct Case {
        const char* device;
        bool interstitial;
        bool hidden;
    };
    // The four cases cover both devices with and without an interstitial. Only the notch device
    // without one shows the status bar.
    for (const Case c : {Case{"phone", false, true}, Case{"phone", true, true}, Case{"notch", false, false},
                         Case{"notch", true, true}}) {
        SCOPED_TRACE(std::string(c.device) + (c.interstitial ? " with ad" : ""));
        // A new harness for each case, because the device profile is given when the harness is
        // built.
        AppHarness h(std::string(c.device) == "notch" ? DeviceProfile::notch() : DeviceProfile::phone());
        h.launch();
        auto home = homeOf(h);
        ASSERT_NE(home, nullptr);
        InterstitialManager::sharedInstance().setInterstitialShowing(c.interstitial);
        EXPECT_EQ(home->prefersStatusBarHidden(), c.hidden);
        // The manager is a shared instance, so the flag is put back before the next case launches
        // its own app.
        InterstitialManager::sharedInstance().setInterstitialShowing(false);
    }
}

TEST_F(HomeScreenTest, AChildScreenAnnouncedByNotificationDecidesTheStatusBar) {
    AppHarness h;
    h.launch();
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    auto child = ViewController::create();
    // The child is never added to the home screen directly; the notice alone has to make it the
    // controller that decides. Once the removal is posted, null hands the decision back to the
    // home screen.
    ChildScreenNotice::postAdded(child);
    EXPECT_EQ(home->childViewControllerForStatusBarHidden(), child);
    ChildScreenNotice::postRemoved();
    EXPECT_EQ(home->childViewControllerForStatusBarHidden(), nullptr);
}

TEST_F(HomeScreenTest, EveryToolOpenerSendsItsTypeOnce) {
    struct Case {
        void (AllProjectViewController::*open)();
        const char* type;
    };
    // Pointers to member functions let one loop call each opener. A new tool opener needs a row
    // here to be covered.
    const std::vector<Case> cases{
        {&AllProjectViewController::openTintora, "TINTORA"},
        {&AllProjectViewController::openCollage, "COLLAGE"},
        {&AllProjectViewController::openPhotoEdit, "EDIT"},
        {&AllProjectViewController::openDoubleExpo, "TYPE_DOUBLE_EXPOSURE"},
        {&AllProjectViewController::openSplitColor, "TYPE_COLOR_SPLIT"},
        {&AllProjectViewController::openPhotoPop, "TYPE_PHOTO_POP"},
        {&AllProjectViewController::openBackgroundBlur, "TYPE_BACKGROUND_BLUR"},
        {&AllProjectViewController::openColorization, "TYPE_COLORIZATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh app for each opener, so the count of one belongs to that tap and no picker is
        // left open from the case before.
        AppHarness h;
        h.launch();
        auto home = homeOf(h);
        ASSERT_NE(home, nullptr);
        ((*home).*c.open)();
        h.settle();
        auto events = h.eventsNamed("NEW_PROJECT_CLICKED");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].attributes.at(RoutingKey::kType).toString(), c.type);
    }
}

TEST_F(HomeScreenTest, ToolsShareOnePickerStepWhoseNextStepEachOpenerReplaces) {
    AppHarness h;
    h.launch();
    h.advance(15);
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    home->openTintora();
    h.advance(1);
    auto picker = home->pickerRouter();
    // The steps are linked through nextRouter: picker, then crop, then the editor of the chosen
    // tool.
    auto crop = std::dynamic_pointer_cast<CropRouter>(picker->nextRouter);
    ASSERT_NE(crop, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TintoraRouter>(crop->nextRouter), nullptr);
    // The photo picker is up, over the home screen or the stack that holds it.
    auto presented = home->presentedViewController();
    // Either the home screen or the root that contains it may report the presented screen, so both
    // are asked.
    if (!presented) presented = h.window().rootViewController()->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(h.eventsNamed("PICKER_SCREEN").size(), 1u);
    EXPECT_EQ(h.eventsNamed("PICKER_SCREEN")[0].attributes.at(RoutingKey::kType).toString(), "TINTORA");

    // The picker has to go before another tool is opened, and one second lets the dismissal
    // finish.
    presented->dismissViewController(false);
    h.advance(1);
    home->openPhotoEdit();
    h.advance(1);
    // The picker step is the same object as before while the crop step after it is new. `crop`
    // still holds the old one, so the pointers cannot match through a reused address.
    EXPECT_EQ(home->pickerRouter(), picker);
    auto crop2 = std::dynamic_pointer_cast<CropRouter>(picker->nextRouter);
    ASSERT_NE(crop2, nullptr);
    EXPECT_NE(crop2, crop);
    EXPECT_NE(std::dynamic_pointer_cast<PhotoEditRouter>(crop2->nextRouter), nullptr);

    // The double-exposure editor takes the cropped photo too.
    presented = home->presentedViewController();
    if (!presented) presented = h.window().rootViewController()->presentedViewController();
    ASSERT_NE(presented, nullptr);
    presented->dismissViewController(false);
    h.advance(1);
    home->openDoubleExpo();
    h.advance(1);
    auto crop3 = std::dynamic_pointer_cast<CropRouter>(picker->nextRouter);
    ASSERT_NE(crop3, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DoubleExposureRouter>(crop3->nextRouter), nullptr);
}

TEST_F(HomeScreenTest, RendersTheToolsAndLabelsHeadless) {
    AppHarness h;
    h.launch();
    h.advance(15); // the launch overlay has gone
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    // Rendered before the view checks but examined last, so a missing view or label is reported
    // first.
    auto image = h.window().renderImage();
    for (const char* id :
         {"appNameLabel", "landingCV", "tintoraGrid", "photoEditGrid", "collageGrid", "quickToolsCV"})
        EXPECT_NE(home->view()->viewWithIdentifier(id), nullptr) << id;
    EXPECT_EQ(home->view()->viewWithIdentifier("appNameLabel")->displayedText(), "NewTintora");

    std::set<std::string> texts;
    // A std::function, because a lambda needs a name it can call itself by to walk down the tree.
    std::function<void(const View&)> walk = [&](const View& v) {
        // A hidden view's own text is left out, but the walk still goes on to its subviews.
        if (!v.isHidden() && !v.displayedText().empty()) texts.insert(v.displayedText());
        for (const auto& s : v.subviews())
            walk(*s);
    };
    walk(*home->view());
    for (const char* text : {"Selective Color", "Photo Editor", "Collage", "Quick Tools", "Double Exposure"})
        EXPECT_TRUE(texts.count(text)) << text;

    ASSERT_NE(image, nullptr);
    std::set<std::uint32_t> colours;
    // Every seventh pixel in both directions is enough to tell a drawn screen from a blank one, at
    // about 1/49 of the work.
    for (int y = 0; y < image->pixelHeight(); y += 7)
        for (int x = 0; x < image->pixelWidth(); x += 7) {
            const std::uint8_t* p = image->pixelAt(x, y);
            // Packs the first three bytes of the pixel into one number, so that a set can count
            // distinct colours; the fourth byte is ignored.
            colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    EXPECT_GT(colours.size(), 20u);
}

} // namespace
} // namespace tintora

namespace tintora {
namespace {

// The gallery sits below the first screen: a finger drag up the landing list brings it in.
TEST_F(HomeScreenTest, DragUpScrollsTheLandingListToTheGallery) {
    AppHarness h;
    makeProjects({ProjectTypeTintora});
    h.launch();
    h.advance(15);
    auto home = homeOf(h);
    ASSERT_NE(home, nullptr);
    auto& list = *home->landingCV;
    auto& w = h.window();
    w.layoutIfNeededRecursive();
    // The list can only scroll when its content is taller than its bounds, so this is settled
    // before any touch is sent.
    ASSERT_GT(list.contentSize().height, list.bounds().height());
    Point from{187, 560}, to{187, 200};
    w.injectTouch(1, TouchPhase::Began, from);
    for (int i = 1; i <= 20; ++i) {
        // Time moves on before each step, so the touches form a drag and not a jump: 20 steps of
        // 18 points, 360 points in 0.4 s.
        platform::foundation::RunLoop::main().advance(0.02);
        w.injectTouch(1, TouchPhase::Moved, {from.x, from.y + (to.y - from.y) * i / 20.0});
    }
    w.injectTouch(1, TouchPhase::Ended, to);
    // Leaves time for any movement that goes on after the finger lifts.
    h.advance(2);
    // Well below the 360 points dragged, so the check does not depend on how much the list uses up
    // before it starts to scroll.
    EXPECT_GT(list.contentOffset().y, 100);
}

} // namespace
} // namespace tintora
