// The home screen's landing list: its panels and their order, the show/hide rules of the
// optional panels, the layout numbers, and how tool taps travel up to the delegate.

#include "app/DefaultToolsNib.h"
#include "app/LandingCV.h"
#include "app/LandingCVCell.h"
#include "app/QuickToolsCV.h"
#include "app/QuickToolsCVCell.h"
#include "app/QuickToolsList.h"
#include "app/QuickToolsNib.h"
#include "content/InspirationNib.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"
#include "projects/screens/MyProjectsNib.h"
#include "tests/support/platform/UiTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tintora {
namespace {

using namespace platform::ui;
using platform::foundation::RunLoop;

// Builds a landing list in a test window and checks its panel order, its layout numbers and the
// calls its tools send. RecordingLandingDelegate writes down the name of each opener it receives,
// so a test can compare the whole sequence, including calls that should not have come. The
// fixture's set-up adds the list to the window, sets the delegate and runs a first layout, which
// gives the panels the sizes later checks rely on. From there a tap goes from a tile or strip cell
// to its panel, then through the list to the delegate.
struct RecordingLandingDelegate : LandingCVDelegate {
    std::vector<std::string> calls;
    void openTintora() override { calls.push_back("openTintora"); }
    void openCollage() override { calls.push_back("openCollage"); }
    void openPhotoEdit() override { calls.push_back("openPhotoEdit"); }
    void openColorization() override { calls.push_back("openColorization"); }
    void openAIArt() override { calls.push_back("openAIArt"); }
    void openDoubleExpo() override { calls.push_back("openDoubleExpo"); }
    void openSplitColor() override { calls.push_back("openSplitColor"); }
    void openPhotoPop() override { calls.push_back("openPhotoPop"); }
    void openBackgroundBlur() override { calls.push_back("openBackgroundBlur"); }
};

class LandingListTest : public uitest::WidgetTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the window used below belongs to it.
        WidgetTest::SetUp();
        list = LandingCV::create(Rect(0, 0, 375, 667));
        window->addSubview(list);
        delegate = std::make_shared<RecordingLandingDelegate>();
        list->setLandingCVDelegate(delegate);
        // Without this layout the panels would not yet have their final width, and the tile and
        // strip checks would measure stale sizes.
        list->layoutIfNeeded();
    }
    // Reads the list as class names, so a failed comparison prints the panel order and not
    // pointers.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const auto& p : list->panelsToBeLoaded)
            names.push_back(p->className());
        return names;
    }
    // Indexes 0 and 2 hold for the tool panels whichever optional panels are shown, because those
    // go in at index 4 or later. A wrong type gives null, a missing index throws.
    std::shared_ptr<DefaultToolsNib> tools() const {
        return std::dynamic_pointer_cast<DefaultToolsNib>(list->panelsToBeLoaded.at(0));
    }
    std::shared_ptr<QuickToolsNib> quick() const {
        return std::dynamic_pointer_cast<QuickToolsNib>(list->panelsToBeLoaded.at(2));
    }

    std::shared_ptr<LandingCV> list;
    std::shared_ptr<RecordingLandingDelegate> delegate;
};

const std::string kTools = "DefaultToolsNib", kPh = "PlaceHolderViews", kQuick = "QuickToolsNib",
                  kMine = "MyProjectsNib", kInsp = "InspirationNib";

TEST_F(LandingListTest, StartsWithToolsQuickToolsAndFourPlaceholders) {
    EXPECT_EQ(order(), (std::vector<std::string>{kTools, kPh, kQuick, kPh, kPh, kPh}));
    EXPECT_EQ(list->numberOfItemsInSection(0), 6);
    // Asking for the strips makes the panels without listing them.
    EXPECT_NE(list->getProjectsCV(), nullptr);
    // The strips can be filled before their panels are shown, so creating a panel and listing it
    // are separate steps.
    EXPECT_NE(list->getInspirationCV(), nullptr);
    EXPECT_EQ(list->panelsToBeLoaded.size(), 6u);
}

TEST_F(LandingListTest, MyProjectsGoesToIndexFourOnceAndHidingReusesThePanel) {
    list->showMyProjectsPanel();
    // The second call must change nothing: the list grows from six entries to seven, not eight.
    list->showMyProjectsPanel();
    EXPECT_EQ(order(), (std::vector<std::string>{kTools, kPh, kQuick, kPh, kMine, kPh, kPh}));
    EXPECT_EQ(list->numberOfItemsInSection(0), 7);
    // Kept to show that hiding only takes the panel off the list. The same object returns to index
    // 4, so its contents need not be built again.
    auto panel = list->myProjectsPanel;
    list->hideMyProjectsPanel();
    list->hideMyProjectsPanel(); // not listed: nothing changes
    EXPECT_EQ(order(), (std::vector<std::string>{kTools, kPh, kQuick, kPh, kPh, kPh}));
    list->showMyProjectsPanel();
    EXPECT_EQ(list->panelsToBeLoaded[4], panel);
}

TEST_F(LandingListTest, BothOptionalPanelsEndInTheSameOrderWhicheverComesFirst) {
    // With both shown, projects sit at 4 and inspiration at 6, each followed by a placeholder that
    // keeps it apart from its neighbour.
    const std::vector<std::string> expected{kTools, kPh, kQuick, kPh, kMine, kPh, kInsp, kPh};
    list->showInspiredPanel();
    list->showMyProjectsPanel();
    EXPECT_EQ(order(), expected);
    // Hides both and shows them the other way round. An insertion that ignored whether the other
    // panel was listed would swap them in one of the two runs.
    list->hideInspiredPanel();
    list->hideMyProjectsPanel();
    list->showMyProjectsPanel();
    list->showInspiredPanel();
    list->showInspiredPanel();
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(list->numberOfItemsInSection(0), 8);
}

TEST_F(LandingListTest, PanelsAreAsWideAsTheListAndTheirRatioTimesAsHigh) {
    list->showMyProjectsPanel();
    list->showInspiredPanel();
    struct Case {
        std::string panel;
        double height;
    };
    // Heights follow from the list's width: at 375 points the quick tools get 375 * 221 / 327,
    // about 253.44, and the projects about 178.90. Placeholders have no height of their own.
    const std::vector<Case> cases{{kTools, 375.0 * 214 / 327},
                                  {kQuick, 375.0 * 221 / 327},
                                  {kMine, 375.0 * 156 / 327},
                                  {kInsp, 375.0 * 167 / 327},
                                  {kPh, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        // Goes through the whole list, since several placeholders share one class name and each
        // has to be 375 wide and 0 high.
        for (std::size_t i = 0; i < list->panelsToBeLoaded.size(); ++i) {
            if (list->panelsToBeLoaded[i]->className() != c.panel) continue;
            auto attrs = list->layoutAttributesForItemAtIndexPath(IndexPath(0, int(i)));
            ASSERT_TRUE(attrs);
            EXPECT_DOUBLE_EQ(attrs->frame.width(), 375);
            EXPECT_NEAR(attrs->frame.height(), c.height, 1e-9);
        }
    }
    // The tool panel on a 375-point list, as the layout computed it.
    auto tools = list->layoutAttributesForItemAtIndexPath(IndexPath(0, 0));
    ASSERT_TRUE(tools);
    ASSERT_EQ(list->panelsToBeLoaded[0]->className(), kTools);
    EXPECT_NEAR(tools->frame.height(), 245.41, 0.005);
    // A placeholder between two panels leaves 15 + 15 points; the section ends 20 below.
    auto first = list->layoutAttributesForItemAtIndexPath(IndexPath(0, 0));
    auto second = list->layoutAttributesForItemAtIndexPath(IndexPath(0, 2));
    ASSERT_TRUE(first && second);
    // The placeholder at index 1 has no height, so the gap is just the line spacing above it and
    // below it.
    EXPECT_NEAR(second->frame.minY() - first->frame.maxY(), 30, 1e-9);
    // The last item is itself a placeholder of no height, so the 20 points measured here are
    // purely the section's bottom inset.
    auto last =
        list->layoutAttributesForItemAtIndexPath(IndexPath(0, int(list->panelsToBeLoaded.size()) - 1));
    EXPECT_NEAR(list->collectionViewLayout()->collectionViewContentSize().height - last->frame.maxY(), 20,
                1e-9);
}

TEST_F(LandingListTest, ToolTilesFollowThePanelWidth) {
    auto panel = tools();
    ASSERT_NE(panel, nullptr);
    // The cell gave the panel its final width; the tiles' radius is W * 16/327.
    EXPECT_DOUBLE_EQ(panel->bounds().width(), 375);
    for (auto tile : {panel->tintoraGrid, panel->photoEditGrid, panel->collageGrid}) {
        // 375 * 16 / 327 is about 18.35.
        EXPECT_NEAR(tile->cornerRadius(), 18.35, 0.005);
        EXPECT_DOUBLE_EQ(tile->borderWidth(), 1);
        EXPECT_EQ(tile->shadow.offset, Size(0, 4));
        EXPECT_DOUBLE_EQ(tile->shadow.radius, 10);
        // Keeps two tiles from being pressed at once, which could otherwise open two tools.
        EXPECT_TRUE(tile->exclusiveTouch);
    }
    panel->setFrame(Rect(0, 0, 327, 214));
    // The radius is worked out in this call, so it is made by hand after the frame is set
    // directly. At a width of 327 the formula gives exactly 16.
    panel->updatePanelLayout();
    EXPECT_DOUBLE_EQ(panel->tintoraGrid->cornerRadius(), 16);
}

TEST_F(LandingListTest, QuickToolsStripShowsFiveToolsSizedByItsHeight) {
    auto tools = QuickToolsList::getQuickTools();
    std::vector<std::string> names;
    for (const auto& t : tools) {
        names.push_back(t->toolName);
        EXPECT_NE(t->thumb, nullptr) << t->toolName;
        // The aiart type exists and has its own delegate call, but the list of quick tools must
        // not offer it.
        EXPECT_NE(t->toolType, QuickToolsType::aiart);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Double Exposure", "Split Colors", "Photo Pop",
                                               "Background Blur", "Colorization"}));

    auto strip = quick()->quickToolsCV;
    strip->layoutIfNeeded();
    const double h = strip->bounds().height(), w = strip->bounds().width();
    ASSERT_EQ(strip->numberOfItemsInSection(0), 5);
    auto a = strip->layoutAttributesForItemAtIndexPath(IndexPath(0, 0));
    auto b = strip->layoutAttributesForItemAtIndexPath(IndexPath(0, 1));
    ASSERT_TRUE(a && b);
    // Cell width comes from the strip's height: a strip 93 high gives cells 65 wide.
    EXPECT_NEAR(a->frame.width(), h * 65 / 93, 1e-9);
    EXPECT_DOUBLE_EQ(a->frame.height(), h);
    EXPECT_DOUBLE_EQ(a->frame.minX(), 24);
    // The gap scales with the width left after 24 points on each side. For a strip 375 wide that
    // is 327 * 14 / 327 = 14.
    EXPECT_NEAR(b->frame.minX() - a->frame.maxX(), (w - 48) * 14 / 327, 1e-9);
    auto cell = std::dynamic_pointer_cast<QuickToolsCVCell>(strip->cellForItemAtIndexPath(IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    cell->layoutIfNeeded();
    // The radius follows the cell's own width, so a cell 65 wide gets 8. The layout call before it
    // lets the cell reach its final size.
    EXPECT_NEAR(cell->cornerRadius(), cell->bounds().width() * 8 / 65, 1e-9);
    EXPECT_EQ(cell->label->displayedText(), "Double Exposure");
}

TEST_F(LandingListTest, EveryToolCallReachesTheDelegate) {
    auto strip = quick()->quickToolsCV;
    strip->layoutIfNeeded();
    for (int i = 0; i < 5; ++i)
        strip->tapItemAtIndexPath(IndexPath(0, i));
    // No cell in the strip has this type, so the panel is called directly to cover its route to
    // the delegate.
    quick()->didSelectQuickTool(QuickToolsType::aiart);
    auto panel = tools();
    panel->highlightableViewDidTap(*panel->tintoraGrid);
    panel->highlightableViewDidTap(*panel->photoEditGrid);
    panel->highlightableViewDidTap(*panel->collageGrid);
    auto stray = HighlightableUIVIew::create();
    // A view that is none of the three tiles must open nothing; a fallback to some tool would add
    // a tenth call to the nine expected.
    panel->highlightableViewDidTap(*stray); // not a tile of the panel
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"openDoubleExpo", "openSplitColor", "openPhotoPop",
                                        "openBackgroundBlur", "openColorization", "openAIArt", "openTintora",
                                        "openPhotoEdit", "openCollage"}));

    // Without a delegate the calls are dropped.
    delegate->calls.clear();
    // The list must cope with having no delegate. The old recorder is still alive in the fixture,
    // so a call that still reached it would be seen.
    list->setLandingCVDelegate(nullptr);
    panel->highlightableViewDidTap(*panel->tintoraGrid);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(LandingListTest, ATapOnTheSelectiveColourTileOpensItAfterTheSpringBack) {
    auto tile = tools()->tintoraGrid;
    // Touches are injected in window coordinates, and a null target converts the tile's centre to
    // those.
    const Point centre =
        tile->convertPointTo(Point(tile->bounds().width() / 2, tile->bounds().height() / 2), nullptr);
    window->injectTouch(1, TouchPhase::Began, centre);
    RunLoop::main().advance(0.05);
    window->injectTouch(1, TouchPhase::Ended, centre);
    // Nothing may open at the moment the finger lifts. The call comes only after the tile has
    // sprung back, within the 0.2 s that follow.
    EXPECT_TRUE(delegate->calls.empty());
    RunLoop::main().advance(0.2);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"openTintora"}));
}

TEST_F(LandingListTest, ARecycledCellNeverTakesAPanelAwayFromAnotherCell) {
    auto a = make<LandingCVCell>(Rect(0, 0, 375, 100));
    auto b = make<LandingCVCell>(Rect(0, 0, 375, 100));
    auto panel = View::create();
    a->loadPanel(panel);
    b->loadPanel(panel); // the panel moves on to b
    // Cell a still remembers the panel it once loaded. When it takes a new one it may drop the old
    // view only if that is still its own, or it would pull the panel out of b.
    a->loadPanel(View::create());
    EXPECT_TRUE(panel->isDescendantOf(b.get()));
}

} // namespace
} // namespace tintora
