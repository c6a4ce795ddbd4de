/*
 * Checks how the tool bar turns two JSON files into placed tool items, and how taps and titles
 * then select them. The files are written into a temporary folder that serves as the main bundle
 * path, and they must be in place before a bar is created, since the tests read the finished
 * layout straight after creation. Insets in the files are given for a reference bar height and
 * scaled to the frame in hand, so the expected positions are worked out from both.
 */
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/UiTestFixture.h"

#include "platform/foundation/Bundle.h"
#include "ui/VRToolBar.h"

#include <filesystem>
#include <fstream>
#include <optional>

using namespace uitest;
using namespace tintora;
namespace fs = std::filesystem;

namespace {

// A tool bar whose files come from the test's own bundle.
class SortingToolBar : public VRToolBar {
public:
    using VRToolBar::VRToolBar;
    bool shouldSortToolsByOrder() const override { return true; }
};

struct RecordingToolBarDelegate : VRToolBarDelegate {
    std::vector<std::string> pressed;
    void toolPressed(VRToolItem& item) override { pressed.push_back(item.infoTool->title); }
};

class ToolBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        m_folder.emplace("toolbar-test");
        dir = m_folder->path();
        platform::foundation::Bundle::setMainPath(dir);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, so the bundle path stops naming the folder before the folder
        // object goes away.
        platform::foundation::Bundle::setMainPath("");
        m_folder.reset();
        WidgetTest::TearDown();
    }
    void writeFiles(const std::string& settings, int tools, const std::vector<int>& orders = {}) {
        // The stream is a temporary, so the file is closed and complete when this statement ends.
        std::ofstream(dir / "VRToolBarSettingInfo.json") << settings;
        std::string list = "[";
        for (int i = 0; i < tools; ++i) {
            if (i) list += ",";
            const int order = i < int(orders.size()) ? orders[i] : i;
            list += "{\"title\":\"T" + std::to_string(i) +
                    "\",\"image_default\":\"a\",\"image_selected\":\"b\",\"order\":" + std::to_string(order) +
                    "}";
        }
        std::ofstream(dir / "VRToolBarAllToolInfo.json") << list << "]";
    }
    static std::string settings(int rows, int maxVisible, double toolHeight = 40) {
        return "{\"toolBarWidth\":375,\"toolBarHeight\":80,\"toolBarRows\":" + std::to_string(rows) +
               ",\"maxVisibleTools\":" + std::to_string(maxVisible) +
               ",\"freeSpace\":100,\"minleftInset\":10,\"mintopInset\":10,\"spaceBetweenTools\":20,"
               "\"toolWidth\":50,\"toolHeight\":" +
               std::to_string(toolHeight) + "}";
    }
    std::optional<platform_test::TempDir> m_folder;
    fs::path dir;
};

} // namespace

// Bar 375 × 60: T = 60·10/80 = 7.5, G = (375 − 50·4)·20/100 = 35, s = 60, C = 95.
TEST_F(ToolBarTest, OneRowCentredWhenItFitsElseStartsAtMinimumInset) {
    // Three tools take 95·3 − 35 = 250 and are centred at 62.5. Six take 535 and overrun the bar,
    // so they start at the inset of 10, and the content ends 10 after the last item: 10 + 535 + 10
    // = 555.
    struct Case {
        int tools;
        double left;
        double contentWidth; // 0: unchanged
    } cases[] = {{3, (375 - (95 * 3 - 35)) / 2.0, 0}, {6, 10, 10 + (10 + 95 * 6) - 35}};
    for (auto& c : cases) {
        writeFiles(settings(1, 4), c.tools);
        auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
        auto items = bar->toolItems();
        ASSERT_EQ(int(items.size()), c.tools);
        for (int i = 0; i < c.tools; ++i) {
            EXPECT_DOUBLE_EQ(items[i]->frame().x(), c.left + 95 * i) << c.tools << " tools, item " << i;
            EXPECT_DOUBLE_EQ(items[i]->frame().y(), 7.5);
            EXPECT_EQ(items[i]->frame().size, (Size{60, 60}));
            EXPECT_EQ(items[i]->tag, i);
        }
        EXPECT_DOUBLE_EQ(bar->scViewToolContainer->contentSize().width, c.contentWidth);
    }
}

TEST_F(ToolBarTest, TwoRowsWrapAfterMaxVisibleTools) {
    writeFiles(settings(2, 4), 6);
    auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    auto items = bar->toolItems();
    ASSERT_EQ(items.size(), 6u);
    // A full row holds four tools and is 345 wide. The second row uses the same left edge, not one
    // centred on its own two tools, and lies one step of 95 lower.
    const double L = (375 - (95 * 4 - 35)) / 2.0; // 15
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[i]->frame().origin, (Point{L + 95 * i, 7.5}));
    EXPECT_EQ(items[4]->frame().origin, (Point{L, 7.5 + 95}));
    EXPECT_EQ(items[5]->frame().origin, (Point{L + 95, 7.5 + 95}));
    EXPECT_DOUBLE_EQ(bar->scViewToolContainer->contentSize().height, 102.5 + 60 + 7.5);
}

TEST_F(ToolBarTest, PadUsesPadValuesAndMissingPadKeysReadAsZero) {
    DeviceProfile::setCurrent(DeviceProfile::pad());
    writeFiles(settings(1, 4), 3);
    auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    ASSERT_TRUE(bar->settingInfo);
    EXPECT_EQ(bar->settingInfo->maxVisibleTools, 0);
    EXPECT_EQ(bar->settingInfo->toolHeight, 0);
    // Zero divisors give a zero inset and gap rather than infinities.
    EXPECT_EQ(bar->settingInfo->mintopInset, 0);
    EXPECT_EQ(bar->settingInfo->spaceBetweenTools, 0);
    auto items = bar->toolItems();
    ASSERT_EQ(items.size(), 3u);
    // Items keep the bar's height of 60 as their size, and with a zero gap three of them make 180,
    // centred at 97.5.
    EXPECT_EQ(items[0]->frame(), Rect((375 - 180) / 2.0, 0, 60, 60));

    // With pad keys present they replace the phone values.
    std::ofstream(dir / "VRToolBarSettingInfo.json")
        << "{\"toolBarHeight\":80,\"toolBarRows\":1,\"maxVisibleTools\":4,\"freeSpace\":100,\"toolWidth\":50,"
           "\"toolBarHeight_iPad\":60,\"toolBarRows_iPad\":1,\"maxVisibleTools_iPad\":3,\"freeSpace_iPad\":"
           "200,"
           "\"minleftInset_iPad\":5,\"mintopInset_iPad\":6,\"spaceBetweenTools_iPad\":40,\"toolWidth_iPad\":"
           "75,"
           "\"toolHeight_iPad\":30}";
    auto padBar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    EXPECT_EQ(padBar->settingInfo->maxVisibleTools, 3);
    EXPECT_FLOAT_EQ(padBar->settingInfo->mintopInset, 6);                               // 60·6/60
    EXPECT_FLOAT_EQ(padBar->settingInfo->spaceBetweenTools, (375 - 225) * 40 / 200.0f); // 30
}

TEST_F(ToolBarTest, SortByOrderIsTheExchangeSort) {
    // T0 and T1 both have order 2. Comparing position 0 with position 2 swaps T0 and T2, which
    // leaves T1 ahead of T0; a stable sort would give T2, T0, T1.
    writeFiles(settings(1, 4), 3, {2, 2, 1});
    auto bar = VRToolBar::initWithFrame<SortingToolBar>(Rect(0, 600, 375, 60));
    std::vector<std::string> titles;
    for (auto& t : bar->arrAllToolInfo)
        titles.push_back(t->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"T2", "T1", "T0"}));
    EXPECT_EQ(bar->toolItems()[0]->infoTool->title, "T2");
}

TEST_F(ToolBarTest, RespacingForFiveAndAHalfVisibleTools) {
    writeFiles(settings(1, 4, 50), 8);
    auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 50));
    // Tools are 50 wide here. After the inset of 10, 365 points remain; five and a half tools use
    // 275, and the other 90 make five gaps of 18, hence the step of 68. The sixth tool spans 350
    // to 400, so the 375-wide bar shows half of it.
    bar->adjustToolsForMaxVisibleTool(5.5, 10);
    auto items = bar->toolItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_DOUBLE_EQ(items[i]->frame().x(), 10 + 68.0 * i);
    EXPECT_DOUBLE_EQ(bar->scViewToolContainer->contentSize().width, 10 + 68.0 * 8 - 18 + 10);
}

TEST_F(ToolBarTest, TapSelectsPopsScrollsAndBlocksTouchesDuringThePop) {
    writeFiles(settings(1, 4), 8);
    auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    auto delegate = std::make_shared<RecordingToolBarDelegate>();
    bar->customDelegate = delegate;
    window->addSubview(bar);
    auto items = bar->toolItems();
    const double maxOffset = bar->scViewToolContainer->contentSize().width - 375;
    ASSERT_GT(maxOffset, 0);

    // Item 7 has to be in view to be tapped. The content is 745 wide, so the largest offset is
    // 370; centring the item would need 517.5, and the offset therefore stays at its maximum after
    // the tap.
    bar->scViewToolContainer->setContentOffset(Point{maxOffset, 0});
    tapView(*items[7]);
    EXPECT_EQ(delegate->pressed, std::vector<std::string>{"T7"});
    EXPECT_TRUE(items[7]->isSelected());
    // Touches are blocked and the item is enlarged as soon as the tap returns. The block is over
    // by 0.25 seconds, before the check for normal size, and the second tap below relies on it
    // having ended.
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_DOUBLE_EQ(items[7]->transform().a, 1.2);
    advance(0.25);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    advance(0.2);
    EXPECT_DOUBLE_EQ(items[7]->transform().a, 1.0);
    EXPECT_DOUBLE_EQ(bar->scViewToolContainer->contentOffset().x, maxOffset);

    bar->scViewToolContainer->setContentOffset(Point{30, 0});
    tapView(*items[0]);
    advance(0.5);
    EXPECT_EQ(bar->scViewToolContainer->contentOffset().x, 0);
    EXPECT_TRUE(items[0]->isSelected());
    EXPECT_FALSE(items[7]->isSelected());

    // Selecting by title is exact: a different letter case selects nothing.
    bar->selectToolOfTitle("t3");
    // A title that matches nothing clears the old selection rather than keeping it.
    for (auto& i : items)
        EXPECT_FALSE(i->isSelected());
    bar->selectToolOfTitle("T3");
    EXPECT_TRUE(items[3]->isSelected());
    // The count stays at the two taps: selecting by title does not tell the delegate.
    EXPECT_EQ(delegate->pressed.size(), 2u);
    EXPECT_EQ(bar->getToolRectOfTitle("T1"),
              bar->scViewToolContainer->convertRectTo(items[1]->frame(), bar.get()));
    EXPECT_EQ(bar->getToolRectOfTitle("none"), Rect());
}

TEST_F(ToolBarTest, MissingOrBrokenFilesGiveAnEmptyBar) {
    auto bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    EXPECT_TRUE(bar->toolItems().empty());
    // The first bar found no files at all; these give cut-off JSON and a list that is an object.
    // The last case below pairs valid settings with a wrong list, so the list's type is tested by
    // itself.
    std::ofstream(dir / "VRToolBarSettingInfo.json") << "[1, 2";
    std::ofstream(dir / "VRToolBarAllToolInfo.json") << "{}";
    bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    EXPECT_TRUE(bar->toolItems().empty());
    writeFiles(settings(1, 4), 0);
    std::ofstream(dir / "VRToolBarAllToolInfo.json") << "{\"not\": \"an array\"}";
    bar = VRToolBar::initWithFrame(Rect(0, 600, 375, 60));
    EXPECT_TRUE(bar->toolItems().empty());
}

TEST_F(ToolBarTest, PackagedFilesLayOutTheAppBar) {
    // Nothing is written to the temporary folder in this test, so the path set in SetUp is
    // replaced before the bar is made.
    platform::foundation::Bundle::setMainPath("");
    auto bar = VRToolBar::initWithFrame(Rect(0, 587, 375, 80));
    EXPECT_EQ(bar->toolItems().size(), 8u);
    EXPECT_TRUE(bar->toolItems()[0]->imageForState(ControlStateNormal));
    EXPECT_TRUE(bar->toolItems()[0]->imageForState(ControlStateSelected));
}
