// The saved-project gallery strip: cell counts and placeholders, layout numbers, taps,
// insert/delete/refresh, hide/show of a cell, rectangles, and the thumbnail loader.

#include "projects/screens/ProjectCollectionView.h"
#include "content/AsynchImage.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "projects/screens/MyProjectsNib.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"
#include "tests/support/platform/UiTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace tintora {
namespace {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::graphics::ImagePtr;
using platform_test::Rgba;
using platform_test::solidImage;

// Takes the strip's callbacks and only records them, so a test can act on the strip and then check
// what was reported, how often and in which order. The one answer it gives back is the container
// view, which the selection rectangles are measured against.
struct RecordingDelegate : ProjectCollectionViewDelegate {
    std::vector<bool> emptyReports;
    std::vector<std::pair<std::int64_t, Rect>> selections;
    int visibleCalls = 0;
    // Null until the fixture's SetUp points it at the host view.
    ViewPtr container;
    void hideProjectCVForEmptyCell(bool empty) override { emptyReports.push_back(empty); }
    void updateCellPositionToVisible(ProjectCollectionViewCell*) override { ++visibleCalls; }
    ViewPtr cellAnimationContainerView() override { return container; }
    void selectedProjectNo(std::int64_t index, Rect rect) override { selections.emplace_back(index, rect); }
};

// Puts a 120-point-high strip inside a host view inside the window, with the recording delegate
// attached. Tests load projects with fill() and then look at live cells through cell().
class ProjectStripTest : public uitest::WidgetTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the window used two lines below comes from it.
        WidgetTest::SetUp();
        host = View::create(Rect(0, 100, 375, 200));
        window->addSubview(host);
        // The strip sits at y = 30 in a host at y = 100, so a rectangle in strip, host or window
        // coordinates has a different top (0, 30 or 130) and a mix-up shows.
        strip = ProjectCollectionView::initWithFrame(Rect(0, 30, 375, 120));
        host->addSubview(strip);
        delegate = std::make_shared<RecordingDelegate>();
        delegate->container = host;
        strip->setProjectColViewDelegate(delegate);
    }
    // Called with just a type, it makes a project with neither a picture nor a path, which the
    // insert test uses to get a cell that has to show the placeholder.
    static ProjectCVCellModelPtr model(unsigned long type, ImagePtr thumb = nullptr, std::string path = {}) {
        auto m = ProjectCVCellModel::create();
        m->projectType = type;
        m->cellThumbImage = std::move(thumb);
        m->cellImagePath = std::move(path);
        return m;
    }
    // Loads n projects and lays the strip out at once, so the cells on screen exist when it
    // returns. The kinds cycle through 0, 1 and 2, the values that have an icon, and the grey
    // level 10 * i + 1 gives each project its own picture (1, 11, 21 and so on; it fits a byte up
    // to i = 25).
    void fill(std::size_t n) {
        std::vector<ProjectCVCellModelPtr> models;
        for (std::size_t i = 0; i < n; ++i)
            models.push_back(model(i % 3, solidImage(20, 20, Rgba::grey(std::uint8_t(10 * i + 1)))));
        strip->setArrDataSource(models);
        strip->reloadData();
        strip->layoutIfNeeded();
    }
    // Null when the item has no live cell, as for one scrolled off screen, so tests that go on to
    // use the result must know that the item is visible.
    std::shared_ptr<ProjectCollectionViewCell> cell(int item) const {
        return std::dynamic_pointer_cast<ProjectCollectionViewCell>(
            strip->cellForItemAtIndexPath(IndexPath(0, item)));
    }

    ViewPtr host;
    std::shared_ptr<ProjectCollectionView> strip;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(ProjectStripTest, PadsToThreeCellsWithPlaceholdersAndReportsEmptiness) {
    struct Case {
        std::size_t projects;
        int cells;
        bool empty;
    };
    // With 0 projects all three cells are placeholders, with 2 the third one is, and with 5 there
    // is no padding. Emptiness follows the project count, not the cell count: 2 projects padded to
    // 3 cells still report false.
    for (const Case c : {Case{0, 3, true}, Case{2, 3, false}, Case{5, 5, false}}) {
        SCOPED_TRACE(c.projects);
        // Dropping the reports of earlier rounds ensures that the last one read below was made by
        // this fill.
        delegate->emptyReports.clear();
        fill(c.projects);
        EXPECT_EQ(strip->numberOfItemsInSection(0), c.cells);
        ASSERT_FALSE(delegate->emptyReports.empty());
        EXPECT_EQ(delegate->emptyReports.back(), c.empty);
        // Looks at no more than three cells because later ones are off screen. Items start at 24
        // and step by 120 + 14 = 134 points, so item 2 starts at 292, inside the 375-point strip,
        // and item 3 at 426, outside it.
        for (int i = 0; i < std::min(c.cells, 3); ++i) {
            auto cl = cell(i);
            ASSERT_NE(cl, nullptr);
            const bool isProject = std::size_t(i) < c.projects;
            EXPECT_EQ(cl->imgViewProjectType->isHidden(), !isProject);
            // Comparing two booleans checks both directions: a padding cell must show the shared
            // placeholder image, and a project's cell must not.
            EXPECT_EQ(cl->imgViewThumbneil->image() == ProjectCollectionView::placeholderImage(), !isProject);
            if (isProject) {
                EXPECT_NE(cl->imgViewProjectType->image(), nullptr);
            }
        }
    }
}

TEST_F(ProjectStripTest, KindIconsExistForTheThreeKindsOnly) {
    EXPECT_NE(ProjectCollectionView::getProjectImageForType(0), nullptr);
    EXPECT_NE(ProjectCollectionView::getProjectImageForType(1), nullptr);
    EXPECT_NE(ProjectCollectionView::getProjectImageForType(2), nullptr);
    EXPECT_EQ(ProjectCollectionView::getProjectImageForType(3), nullptr);
    EXPECT_NE(ProjectCollectionView::placeholderImage(), nullptr);
}

TEST_F(ProjectStripTest, CellsAreSquaresAsHighAsTheStripSpacedByTheWidth) {
    fill(5);
    // The gap scales with the strip's width: 375 - 48 = 327, and 327 * 14 / 327 = 14 points.
    const double spacing = (375.0 - 48) * 14 / 327;
    auto a = strip->layoutAttributesForItemAtIndexPath(IndexPath(0, 0));
    auto b = strip->layoutAttributesForItemAtIndexPath(IndexPath(0, 1));
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->frame.width(), 120);
    EXPECT_DOUBLE_EQ(a->frame.height(), 120);
    EXPECT_DOUBLE_EQ(a->frame.minX(), 24);
    // The gap is a difference of computed positions, so it is compared with a tolerance instead of
    // exactly.
    EXPECT_NEAR(b->frame.minX() - a->frame.maxX(), spacing, 1e-9);
    // On the 375-point phone the gap the layout left is 14 points.
    EXPECT_NEAR(b->frame.minX() - a->frame.maxX(), 14.0, 1e-9);
}

// The rectangle handed to the delegate must equal what frameForItemAtIndex gives for the same
// item, and a tap on a padding cell must add no selection.
TEST_F(ProjectStripTest, TapOnAProjectReportsItsThumbnailRectInTheContainer) {
    fill(2);
    strip->tapItemAtIndexPath(IndexPath(0, 1));
    ASSERT_EQ(delegate->selections.size(), 1u);
    EXPECT_EQ(delegate->selections[0].first, 1);
    EXPECT_EQ(delegate->visibleCalls, 1);
    const Rect expected = strip->frameForItemAtIndex(1);
    EXPECT_EQ(delegate->selections[0].second, expected);
    // In the host's coordinates: below the strip's own origin (y = 30).
    EXPECT_DOUBLE_EQ(expected.minY(), 30);

    strip->tapItemAtIndexPath(IndexPath(0, 2)); // the placeholder
    EXPECT_EQ(delegate->selections.size(), 1u);
}

TEST_F(ProjectStripTest, InsertShowsThePlaceholderUntilTheCellIsRefreshed) {
    fill(2);
    auto fresh = model(0);
    strip->insertItem(fresh, 0);
    strip->layoutIfNeeded();
    ASSERT_EQ(strip->arrDataSource.size(), 3u);
    // Compares pointers: the strip holds the very model it was given, at the front, with the two
    // older projects moved up by one.
    EXPECT_EQ(strip->arrDataSource[0], fresh);
    EXPECT_EQ(cell(0)->imgViewThumbneil->image(), ProjectCollectionView::placeholderImage());

    // At 30 pixels a side this picture is smaller than the 120-point cell, so the same image
    // object is expected back, unlike the large photos in RefreshedCellKeepsThePictureAtCellSize.
    auto thumb = solidImage(30, 30, Rgba::grey(200));
    strip->reloadAtIndex(0, thumb);
    EXPECT_EQ(fresh->cellThumbImage, thumb);
    EXPECT_EQ(cell(0)->imgViewThumbneil->image(), thumb);
    EXPECT_FALSE(cell(0)->isHidden());
}

// A project saved anew while its cell is scrolled off comes back with the new thumbnail, not
// the one kept from before the save.
TEST_F(ProjectStripTest, AProjectSavedAnewOffScreenComesBackWithItsNewThumbnail) {
    fill(12);
    strip->layoutIfNeeded();
    const std::int64_t last = 11;
    // Guards the premise: item 11 starts at 24 + 11 * 134 = 1498 points, far outside the strip, so
    // there is no cell for the refresh to update.
    ASSERT_EQ(cell(int(last)), nullptr) << "the last cell is off screen";
    auto thumb = solidImage(30, 30, Rgba::grey(40));
    strip->reloadAtIndex(last, thumb);
    // With no cell to look at, the check is on the model, which must carry the new thumbnail for
    // when the cell comes back.
    EXPECT_EQ(strip->arrDataSource[std::size_t(last)]->cellThumbImage, thumb);
}

// The gallery lives as long as the app: a refreshed cell keeps the picture at the size it
// is shown (covering the square cell at the screen's scale), not the full photo.
TEST_F(ProjectStripTest, RefreshedCellKeepsThePictureAtCellSize) {
    const double scale = Screen::main().scale();
    // The cell's side in pixels, rounded up so that the picture is never smaller than the cell;
    // 120 points at a scale of 2 give 240.
    const int side = static_cast<int>(std::ceil(strip->getCellWidth() * scale));
    struct Case {
        int width, height, keptWidth, keptHeight;
    };
    // To cover the square, the shorter side becomes the cell's side and the longer one keeps the
    // proportions. With a side of 240, 2048 x 1536 becomes 320 x 240 and 1200 x 2400 becomes 240 x
    // 480.
    for (const Case c : {Case{2048, 1536, side * 4 / 3, side}, Case{1200, 2400, side, side * 2}}) {
        SCOPED_TRACE(c.width);
        fill(1);
        auto photo = solidImage(c.width, c.height, Rgba::grey(90));
        strip->reloadAtIndex(0, photo);
        auto kept = strip->arrDataSource[0]->cellThumbImage;
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->pixelWidth(), c.keptWidth);
        EXPECT_EQ(kept->pixelHeight(), c.keptHeight);
        // Same point size, so whatever lays it out sees the photo's proportions and extent.
        EXPECT_NEAR(kept->size().width, photo->size().width, 1e-6);
        EXPECT_NEAR(kept->size().height, photo->size().height, 1e-6);
        // The loader must hold the reduced picture too, or it would keep the full photo in memory.
        EXPECT_EQ(strip->arrDataSource[0]->thumbLoader()->contentImage(), kept);
        EXPECT_EQ(cell(0)->imgViewThumbneil->image(), kept);
    }
}

TEST_F(ProjectStripTest, DeleteKeepsThreeCellsOrRemovesOneItem) {
    struct Case {
        std::size_t before;
        int cellsAfter;
    };
    // From 2 projects one is left and padding keeps the count at 3; from 5 the count really drops,
    // to 4.
    for (const Case c : {Case{2, 3}, Case{5, 4}}) {
        SCOPED_TRACE(c.before);
        fill(c.before);
        auto second = strip->arrDataSource[1];
        strip->deleteItemAtIndex(0);
        // Gives the deletion time to finish before the cells are laid out and counted.
        RunLoop::main().advance(1);
        strip->layoutIfNeeded();
        EXPECT_EQ(strip->arrDataSource.size(), c.before - 1);
        EXPECT_EQ(strip->arrDataSource[0], second);
        EXPECT_EQ(strip->numberOfItemsInSection(0), c.cellsAfter);
    }
    strip->deleteItemAtIndex(99); // out of range: nothing happens
    // The 4 projects are those left by the last round of the loop, which began with 5.
    EXPECT_EQ(strip->arrDataSource.size(), 4u);
}

TEST_F(ProjectStripTest, HidingIsImmediateAndShowingFadesTheOverlayIn) {
    fill(3);
    auto c = cell(1);
    strip->hideCell(true, 1);
    EXPECT_TRUE(c->isHidden());
    EXPECT_TRUE(c->imgViewThumbneil->isHidden());
    EXPECT_DOUBLE_EQ(c->effectView->alpha(), 0);

    strip->hideCell(false, 1);
    EXPECT_FALSE(c->isHidden());
    // The two advances bracket the fade: it must still be running after 0.15 s and be complete
    // after 0.35 s in all.
    RunLoop::main().advance(0.15);
    // Reads presentation(), the value as animated at this moment, since the fade in progress is
    // what is being tested.
    const double midway = c->effectView->presentation().alpha;
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    RunLoop::main().advance(0.2);
    EXPECT_DOUBLE_EQ(c->effectView->presentation().alpha, 1.0);
}

TEST_F(ProjectStripTest, FrameOfAnItemOffScreenIsZeroAndLogged) {
    fill(12);
    std::vector<std::string> lines;
    platform::foundation::log::setSink(
        [&](platform::foundation::log::Level, const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(strip->frameForItemAtIndex(11), Rect());
    // The sink refers to the local vector, so it has to be removed before that vector goes out of
    // scope.
    platform::foundation::log::setSink({});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TT: Cell Not found"), lines.end());
    EXPECT_FALSE(strip->frameForItemAtIndex(0).isEmpty());
}

TEST_F(ProjectStripTest, PressedCellShrinksWithinAFifthOfASecond) {
    fill(1);
    auto c = cell(0);
    c->setHighlighted(true);
    RunLoop::main().advance(0.2);
    // The transform's a component is the horizontal scale, so 0.9 means the pressed cell is drawn
    // at nine tenths of its width.
    EXPECT_NEAR(c->presentation().transform.a, 0.9, 1e-9);
    c->setHighlighted(false);
    RunLoop::main().advance(0.2);
    EXPECT_NEAR(c->presentation().transform.a, 1.0, 1e-9);
}

TEST_F(ProjectStripTest, PanelHoldsTheStripAndKnowsItsRatio) {
    auto panel = MyProjectsNib::create();
    ASSERT_NE(panel->projectCV, nullptr);
    EXPECT_TRUE(panel->projectCV->isDescendantOf(panel.get()));
    // Written as 156.0 because integer division of 156 by 327 would give 0.
    EXPECT_DOUBLE_EQ(panel->aspectRatioOfThisView(), 156.0 / 327);
}

// A plain test without the widget fixture, so it resets the main run loop and sets the virtual
// clock itself, then resets the loop again at the end so that later tests don't inherit its state.
TEST(AsynchImageTest, ReadsAFileInTheBackgroundAndKeepsTheImage) {
    RunLoop::main().reset();
    RunLoop::main().useVirtualClock(0);
    platform_test::TempDir folder("asynch");
    auto bytes = platform::graphics::ImageCodec::pngData(solidImage(8, 6, Rgba::grey(90)));
    const auto path = folder.write(
        "thumb.png", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto loader = AsynchImage::initWithLink(path.string());
    EXPECT_EQ(loader->imageLink, path.string());
    ImagePtr got;
    int calls = 0;
    loader->fetch([&](const ImagePtr& img) { got = img, ++calls; });
    EXPECT_EQ(calls, 0); // not before the main queue runs
    // Lets the background read and its main-queue callback run to completion; the count goes from
    // 0 before this call to exactly 1 after it.
    platform::foundation::dispatch::settle();
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->pixelWidth(), 8);

    // A given image answers at once, before fetch returns.
    auto given = solidImage(2, 2, Rgba::grey(1));
    loader->updateContent(given);
    ImagePtr now;
    loader->fetch([&](const ImagePtr& img) { now = img; });
    EXPECT_EQ(now, given);

    // An unreadable link completes with nothing.
    auto missing = AsynchImage::initWithLink("/nonexistent/thumb.png");
    bool answered = false;
    // Starts as a real image so that the null check below proves the callback delivered null,
    // rather than finding a variable nobody had set.
    ImagePtr missingImage = solidImage(1, 1, Rgba::grey(1));
    missing->fetch([&](const ImagePtr& img) {
        answered = true;
        missingImage = img;
    });
    platform::foundation::dispatch::settle();
    EXPECT_TRUE(answered);
    EXPECT_EQ(missingImage, nullptr);
    RunLoop::main().reset();
}

} // namespace
} // namespace tintora
