/*
 * Checks the collection view and its flow layout, and in one test the table view, against frames
 * and call lists worked out by hand. A test fills the source and the layout first and then calls
 * attach, which connects them and runs the first layout. After that it changes the source's items
 * before it tells the view about the change, because the view compares its own count with the
 * source's. Cells carry their item id in tag, so a test can tell whether a moved or recycled cell
 * still shows the right item. Time passes only when a test advances the run loop's virtual clock.
 */
#include "platform/ui/CollectionView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::foundation::RunLoop;
namespace flog = platform::foundation::log;

namespace {

class CountingCell : public CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // Counts how often this one cell object went back into use; a newly built cell starts at zero.
    int reuses = 0;
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++reuses;
    }
};

// Acts as data source and delegate at once, over plain vectors of ids that the tests edit
// directly. Selection callbacks are logged as text so their order can be compared.
struct Source : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
    std::vector<std::vector<int>> items; // item ids per section
    // Counts requests for a cell, recycled ones included, so it keeps growing while scrolling even
    // if no new cell is built.
    int cellsMade = 0;
    std::vector<std::string> calls;
    // When set, it is the size of item 0 in every section; other items fall back to the layout's
    // itemSize.
    std::optional<Size> bigFirst;
    bool refuseSelect = false;

    int numberOfSectionsInCollectionView(CollectionView*) override { return static_cast<int>(items.size()); }
    int collectionViewNumberOfItemsInSection(CollectionView*, int s) override {
        return static_cast<int>(items[s].size());
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                             const IndexPath& ip) override {
        ++cellsMade;
        auto cell = cv->dequeueReusableCell("cell", ip);
        // Set on every request, because a recycled cell still carries the tag of the item it
        // showed before.
        cell->tag = items[ip.section][ip.item];
        return cell;
    }
    bool collectionViewCanMoveItemAtIndexPath(CollectionView*, const IndexPath&) override { return true; }
    void collectionViewMoveItemAtIndexPath(CollectionView*, const IndexPath& from,
                                           const IndexPath& to) override {
        // The target index counts positions after the removal, so the erase must come before the
        // insert. Moving 0 to 2 in {0, 1, 2, 3} leaves {1, 2, 3} and then gives {1, 2, 0, 3}.
        int v = items[from.section][from.item];
        items[from.section].erase(items[from.section].begin() + from.item);
        items[to.section].insert(items[to.section].begin() + to.item, v);
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView*, CollectionViewLayout*,
                                                                   const IndexPath& ip) override {
        if (bigFirst && ip.item == 0) return bigFirst;
        return std::nullopt;
    }
    bool collectionViewShouldSelectItemAtIndexPath(CollectionView*, const IndexPath&) override {
        return !refuseSelect;
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) override {
        calls.push_back("select " + ip.description());
    }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView*, const IndexPath& ip) override {
        calls.push_back("deselect " + ip.description());
    }
};

// Gives n consecutive ids from start: range(3, 5) is {5, 6, 7}, and n of zero gives an empty
// vector. With the default start each id equals its index, which lets tests compare tags with item
// numbers.
std::vector<int> range(int n, int start = 0) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(start + i);
    return v;
}

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main run loop is shared by the whole process, so work left by an earlier test is
        // cleared before the virtual clock is switched on.
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock();
        layout = CollectionViewFlowLayout::create();
        cv = CollectionView::create(Rect(0, 0, 320, 400), layout);
        cv->registerCellClass<CountingCell>("cell");
        source = std::make_shared<Source>();
    }
    void TearDown() override { RunLoop::main().reset(); }
    // Separate from SetUp so that a test can set items, layout values or even another source
    // before the first layout reads them.
    void attach() {
        cv->setDataSource(source);
        cv->setDelegate(source);
        cv->layoutIfNeeded();
    }
    std::shared_ptr<CollectionViewFlowLayout> layout;
    std::shared_ptr<CollectionView> cv;
    std::shared_ptr<Source> source;
};

} // namespace

// In the vertical cases a fourth 90-point item would need 4 * 90 + 3 * 5 = 375 of the 300 points,
// so rows hold three, and the 30 points left over make two gaps of 15. The lone item sits at (320
// - 100) / 2 = 110. In the horizontal case 400 - 3 * 120 leaves two gaps of 20 and the second
// column starts at 60 + 8 = 68.
TEST_F(CollectionViewTest, FlowLayoutPlacesItems) {
    struct Case {
        const char* name;
        int count;
        Size item;
        EdgeInsets inset;
        double lineSpacing, itemSpacing;
        ScrollDirection dir;
        std::vector<Rect> expected; // the first frames
        Size contentSize;
    } cases[] = {
        // 300 pt of room: three 90-pt items per row spread over the row (15 pt gaps).
        {"vertical rows",
         7,
         {90, 50},
         {10, 10, 10, 10},
         5,
         5,
         ScrollDirection::Vertical,
         {Rect(10, 10, 90, 50), Rect(115, 10, 90, 50), Rect(220, 10, 90, 50), Rect(10, 65, 90, 50),
          Rect(115, 65, 90, 50), Rect(220, 65, 90, 50), Rect(10, 120, 90, 50)},
         {320, 10 + 50 * 3 + 5 * 2 + 10}},
        // The last row keeps the spacing of the rows above and starts at the left.
        {"last row",
         5,
         {90, 50},
         {10, 10, 10, 10},
         5,
         5,
         ScrollDirection::Vertical,
         {Rect(10, 10, 90, 50), Rect(115, 10, 90, 50), Rect(220, 10, 90, 50), Rect(10, 65, 90, 50),
          Rect(115, 65, 90, 50)},
         {320, 125}},
        {"lone item centred",
         1,
         {100, 40},
         {0, 0, 0, 0},
         10,
         10,
         ScrollDirection::Vertical,
         {Rect(110, 0, 100, 40)},
         {320, 40}},
        // Horizontal: columns of 400 pt; three 120-pt items per column with 20-pt gaps.
        {"horizontal columns",
         4,
         {60, 120},
         {0, 0, 0, 0},
         8,
         10,
         ScrollDirection::Horizontal,
         {Rect(0, 0, 60, 120), Rect(0, 140, 60, 120), Rect(0, 280, 60, 120), Rect(68, 0, 60, 120)},
         {128, 400}},
    };
    for (auto& c : cases) {
        // Called again by hand so each case starts with a new layout, view and source, and no
        // setting leaks from the case before.
        SetUp();
        source->items = {range(c.count)};
        layout->itemSize = c.item;
        layout->sectionInset = c.inset;
        layout->minimumLineSpacing = c.lineSpacing;
        layout->minimumInteritemSpacing = c.itemSpacing;
        layout->scrollDirection = c.dir;
        attach();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            auto a = cv->layoutAttributesForItemAtIndexPath({0, static_cast<int>(i)});
            ASSERT_TRUE(a) << c.name;
            EXPECT_EQ(a->frame, c.expected[i]) << c.name << " item " << i;
        }
        EXPECT_EQ(cv->contentSize(), c.contentSize) << c.name;
    }
}

TEST_F(CollectionViewTest, HeadersFootersAndDelegateSizes) {
    source->items = {range(2), range(3)};
    source->bigFirst = Size{300, 100};
    layout->itemSize = {100, 50};
    // The zero width has no effect when scrolling vertically: the header is expected to span the
    // full 320 points, and only the height counts.
    layout->headerReferenceSize = {0, 30};
    layout->footerReferenceSize = {0, 20};
    layout->sectionInset = {0, 10, 0, 10};
    cv->registerSupplementaryViewClass<CollectionReusableView>(CollectionElementKindSectionHeader, "h");
    struct Src : Source {
        std::shared_ptr<CollectionReusableView>
        collectionViewViewForSupplementaryElementOfKind(CollectionView* cv, const std::string& kind,
                                                        const IndexPath& ip) override {
            // Only the header class is registered, so a footer gets no view. Its 20 points are
            // still reserved in the layout, which is why section 1 starts at 210.
            if (kind != CollectionElementKindSectionHeader) return nullptr;
            return cv->dequeueReusableSupplementaryView(kind, "h", ip);
        }
    };
    auto src = std::make_shared<Src>();
    src->items = source->items;
    src->bigFirst = source->bigFirst;
    // The fixture's pointer has to be replaced before attach, which hands whatever source holds to
    // the view.
    source = src;
    attach();
    // Section 0: header 0-30, big item alone on its line (centred), then item 1.
    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({0, 0})->frame, Rect(10, 30, 300, 100));
    // The big item ends at 130, and the line spacing, left at its default here, adds 10.
    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({0, 1})->frame, Rect(10, 140, 100, 50));
    // Footer 190-210, section 1 header 210-240.
    auto header1 = layout->layoutAttributesForSupplementaryView(CollectionElementKindSectionHeader, {1, 0});
    ASSERT_TRUE(header1);
    EXPECT_EQ(header1->frame, Rect(0, 210, 320, 30));
    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({1, 0})->frame.y(), 240);
    ASSERT_TRUE(cv->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {0, 0}));
    EXPECT_FALSE(cv->supplementaryViewForElementKind(CollectionElementKindSectionFooter, {0, 0}));
}

TEST_F(CollectionViewTest, CellsAreReusedWhileScrolling) {
    source->items = {range(200)};
    layout->itemSize = {100, 100};
    layout->minimumLineSpacing = 10;
    attach();
    // 400 pt shows rows 0-3 (y up to 430): 4 rows of 3.
    EXPECT_EQ(cv->visibleCells().size(), 12u);
    // Taken after the first screenful, so the later comparison shows that scrolling asked for more
    // cells.
    int made = source->cellsMade;
    // Moves half a row at a time, since rows are 110 points apart, and ends at 2200. That is the
    // top of row 20, so the first visible item is 60.
    for (int i = 1; i <= 40; ++i)
        cv->setContentOffset({0, i * 55.0});
    auto visible = cv->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front().item, (2200 / 110) * 3);
    // Four rows fill the view at this offset; the bound leaves room for one more row of three.
    EXPECT_LE(cv->visibleCells().size(), 15u);
    EXPECT_GT(source->cellsMade, made);
    // Only a screenful of cells was ever built; the rest were recycled.
    int reused = 0;
    for (auto& c : cv->visibleCells())
        reused += std::static_pointer_cast<CountingCell>(c)->reuses;
    EXPECT_GT(reused, 0);
    // Ids equal item numbers here, so a matching tag proves that a recycled cell was filled again
    // for its new position.
    for (auto& c : cv->visibleCells())
        EXPECT_EQ(c->tag, cv->indexPathForCell(c.get())->item);
}

TEST_F(CollectionViewTest, SelectionByTapsCallsTheDelegate) {
    source->items = {range(6)};
    layout->itemSize = {100, 100};
    // Taps are injected through a window, so the view has to be inside one. Both start at the
    // origin and nothing is scrolled, so window points and content points agree.
    auto window = Window::create(Rect(0, 0, 320, 400));
    window->makeKeyAndVisible();
    window->addSubview(cv);
    attach();
    // Advancing the clock after each tap lets work waiting on the run loop finish before the next
    // tap begins. Columns start at 0, 110 and 220, so x values of 50, 160 and 270 hit items 0, 1
    // and 2.
    auto tapAt = [&](Point p) {
        window->injectTouch(1, TouchPhase::Began, p);
        window->injectTouch(1, TouchPhase::Ended, p);
        RunLoop::main().advance(0.5);
    };
    tapAt({50, 50});
    tapAt({160, 50});
    EXPECT_EQ(source->calls, (std::vector<std::string>{"select {0, 0}", "deselect {0, 0}", "select {0, 1}"}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 1)});
    EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 0})->isSelected());

    source->calls.clear();
    // Switching modes keeps the current selection, item 1, so the first tap adds item 0 and the
    // second takes item 1 away.
    cv->allowsMultipleSelection = true;
    tapAt({50, 50});
    tapAt({160, 50}); // tapping a selected item deselects it in multiple selection
    EXPECT_EQ(source->calls, (std::vector<std::string>{"select {0, 0}", "deselect {0, 1}"}));

    source->calls.clear();
    source->refuseSelect = true;
    tapAt({270, 50});
    EXPECT_TRUE(source->calls.empty());
    // Item 0 is left from the taps before, and a refused tap neither adds to the selection nor
    // clears it.
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 0)});
}

TEST_F(CollectionViewTest, BatchUpdatesMoveCellsAndSelection) {
    source->items = {range(5)};
    layout->itemSize = {100, 100};
    attach();
    cv->selectItemAtIndexPath({0, 3}, false);
    // Held so that the later checks can compare the cell object itself, not just what it shows.
    auto cell3 = cv->cellForItemAtIndexPath({0, 3});
    bool done = false;
    // Delete 1, insert a new item at 0: old 3 → new 3; old 4 → new 4.
    source->items[0] = {100, 0, 2, 3, 4};
    cv->performBatchUpdates(
        [&] {
            // The deletion uses an index from before the update and the insertion one from after
            // it. Removing 1 from {0, 1, 2, 3, 4} leaves {0, 2, 3, 4}, and the new id at the front
            // gives {100, 0, 2, 3, 4}.
            cv->deleteItems({{0, 1}});
            cv->insertItems({{0, 0}});
        },
        [&](bool finished) { done = finished; });
    EXPECT_EQ(cv->numberOfItemsInSection(0), 5);
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 3}), cell3);
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 0})->tag, 100);
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 3)});
    // The new counts, cells and selection are in place as soon as the call returns; only the
    // completion waits for the run loop.
    EXPECT_FALSE(done);
    RunLoop::main().advance(0);
    EXPECT_TRUE(done);

    source->items[0].erase(source->items[0].begin());
    // A single deletion outside a batch also shifts the selection, from 3 to 2, and keeps the same
    // cell object.
    cv->deleteItems({{0, 0}});
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 2)});
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 2}), cell3);
}

// Deleting items under a view scrolled to the end: the view comes back to rest at the end
// of what is left (at the top when it all fits) instead of staying over nothing.
TEST_F(CollectionViewTest, DeletesThatShrinkTheContentBringTheOffsetBack) {
    source->items = {range(12)};
    layout->itemSize = {300, 100};
    layout->minimumLineSpacing = 0;
    attach();
    ASSERT_DOUBLE_EQ(cv->contentSize().height, 1200);
    // This is the furthest offset, 1200 of content less the 400-point view. Each row holds one
    // item, because two 300-point items don't fit in 320.
    cv->setContentOffset({0, 800});
    cv->layoutIfNeeded();
    source->items[0].resize(6);
    cv->deleteItems({{0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 11}});
    EXPECT_DOUBLE_EQ(cv->contentOffset().y, 200) << "600 of content under a 400-point view";
    EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 5})) << "the last item shows";
    source->items[0].resize(1);
    // One row of 100 points is shorter than the view, so the resting place is the top rather than
    // 100 - 400.
    cv->deleteItems({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    EXPECT_DOUBLE_EQ(cv->contentOffset().y, 0);
    // An offset inside the content stays where it is.
    source->items = {range(12)};
    cv->reloadData();
    cv->layoutIfNeeded();
    cv->setContentOffset({0, 300});
    source->items[0].pop_back();
    // Eleven rows still allow offsets up to 1100 - 400 = 700, so 300 needs no correction.
    cv->deleteItems({{0, 11}});
    EXPECT_DOUBLE_EQ(cv->contentOffset().y, 300);
}

TEST_F(CollectionViewTest, InconsistentUpdateReloadsInsteadOfCrashing) {
    source->items = {range(3)};
    attach();
    std::vector<std::string> errors;
    // The sink is global and writes to a local vector, so it has to be removed before this test
    // returns. That happens ahead of the ASSERT below, which could leave early.
    flog::setSink([&](flog::Level l, const std::string& m) {
        if (l == flog::Level::Error) errors.push_back(m);
    });
    cv->selectItemAtIndexPath({0, 1}, false);
    // Starts as true so that the false expected later can only come from the completion.
    bool result = true;
    source->items[0].push_back(9); // the data source says 4, the update says 4 - 1
    // The three items laid out by attach less one deletion would make two, while the source now
    // reports four. The mismatch is logged once, the completion gets false, and the view takes the
    // source's count.
    cv->performBatchUpdates([&] { cv->deleteItems({{0, 0}}); }, [&](bool ok) { result = ok; });
    RunLoop::main().advance(0);
    flog::setSink({});
    EXPECT_FALSE(result);
    ASSERT_EQ(errors.size(), 1u);
    cv->layoutIfNeeded();
    EXPECT_EQ(cv->numberOfItemsInSection(0), 4);
    EXPECT_EQ(cv->visibleCells().size(), 4u);
    // The selection made before the update doesn't survive the reload.
    EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, InteractiveMovementReordersThroughTheDataSource) {
    source->items = {range(4)};
    layout->itemSize = {100, 100};
    attach();
    ASSERT_TRUE(cv->beginInteractiveMovementForItemAtIndexPath({0, 0}));
    // Over item 2 (row 0, third column): items 1 and 2 shift left while dragging.
    cv->updateInteractiveMovementTargetPosition({270, 50});
    // During the drag, cells are still found by their old index paths: item 1 already sits in the
    // first column, and the dragged item 0 is centred on the given point.
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 1})->frame().x(), 0);
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 0})->center(), Point(270, 50));
    // Only now does the data source hear of the move; afterwards index paths follow the new order,
    // so the dragged item is found at 2, in the column at 2 * 110 = 220.
    cv->endInteractiveMovement();
    EXPECT_EQ(source->items[0], (std::vector<int>{1, 2, 0, 3}));
    for (auto& c : cv->visibleCells()) {
        auto ip = cv->indexPathForCell(c.get());
        EXPECT_EQ(c->tag, source->items[0][ip->item]);
    }
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 2})->frame().x(), 220);
}

TEST_F(CollectionViewTest, ScrollToItemAndHitTesting) {
    source->items = {range(60)};
    layout->itemSize = {100, 100};
    layout->minimumLineSpacing = 10;
    attach();
    cv->scrollToItemAtIndexPath({0, 30}, CollectionViewScrollPosition::Top, false);
    // Rows hold three items, so item 30 opens row 10, and each row takes 100 points plus a gap of
    // 10.
    EXPECT_EQ(cv->contentOffset().y, 10 * 110);
    auto ip = cv->indexPathForItemAtPoint({50, 1100 + 50});
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->item, 30);
    EXPECT_FALSE(cv->indexPathForItemAtPoint({50, 1100 + 105})); // in the line gap
    // Item 59 is in row 19, at 2090. The content is 20 * 100 + 19 * 10 = 2190 high, so the offset
    // stops at 2190 - 400 = 1790 and the row can't reach the top.
    cv->scrollToItemAtIndexPath({0, 59}, CollectionViewScrollPosition::Top, false);
    EXPECT_EQ(cv->contentOffset(), cv->maximumContentOffset());
}

namespace {
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> rows;
    std::vector<IndexPath> selected;
    int tableViewNumberOfRowsInSection(TableView*, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tv,
                                                                  const IndexPath& ip) override {
        auto cell = tv->dequeueReusableCell("row");
        // The table view has no registered class here, so an empty reuse pool gives null and the
        // cell is built by hand. It uses the same "row" identifier, so that it can be found again
        // later.
        if (!cell) cell = TableViewCell::create(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(rows[ip.row()]);
        return cell;
    }
    // Row 0 is 80 points high; null for the others leaves them at the table's own height, which
    // the test expects to be 44.
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) override {
        return ip.row() == 0 ? std::optional<double>(80) : std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) override {
        selected.push_back(ip);
    }
};
} // namespace

TEST_F(CollectionViewTest, TableViewRowsHeightsSelectionAndDeletes) {
    auto rows = std::make_shared<Rows>();
    for (int i = 0; i < 30; ++i)
        rows->rows.push_back("Row " + std::to_string(i));
    auto tv = TableView::create(Rect(0, 0, 320, 300));
    tv->setDataSource(rows);
    tv->setDelegate(rows);
    tv->layoutIfNeeded();
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 1}), Rect(0, 80, 320, 44));
    EXPECT_EQ(tv->contentSize().height, 80 + 29 * 44);
    EXPECT_EQ(tv->cellForRowAtIndexPath({0, 2})->displayedText(), "Row 2");
    // Row 20 starts at 80 + 19 * 44 = 916, far below the 300-point view, so it has no cell.
    EXPECT_FALSE(tv->cellForRowAtIndexPath({0, 20}));

    tv->tapRowAtIndexPath({0, 3});
    EXPECT_EQ(rows->selected, std::vector<IndexPath>{IndexPath(0, 3)});
    rows->rows.erase(rows->rows.begin() + 1);
    // The strings are erased first, so the table finds the new count when it handles the deletion.
    // The selected row 3 becomes row 2, and "Row 2" moves up to index 1.
    tv->deleteRows({{0, 1}});
    EXPECT_EQ(tv->indexPathForSelectedRow(), IndexPath(0, 2));
    EXPECT_EQ(tv->cellForRowAtIndexPath({0, 1})->displayedText(), "Row 2");
    // This is y = 134. Row 2 now covers 124 to 168, after the 80-point row and one of 44.
    auto hit = tv->indexPathForRowAtPoint({10, 80 + 44 + 10});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->row(), 2);
}
