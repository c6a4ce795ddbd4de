// Sticker packs, the sticker store and its containers, the chooser's grids and the
// catalogue's geometry and download bookkeeping.

#include "tests/content/ContentFixture.h"

#include "content/ArtWorkCollectionViewCell.h"
#include "content/ArtworkDataController.h"
#include "content/ArtworksContainerView.h"
#include "content/ArtworksController.h"
#include "content/DownloadedFonts.h"
#include "content/SPFilter.h"
#include "content/SPShopProgress.h"
#include "content/StoreCollectionPromotionViewFlowLayout.h"
#include "content/StoreCollectionView.h"
#include "content/TNContentDownloadableShopVC.h"
#include "content/VRNArtWorkCollectionView.h"
#include "content/VRNArtWorkViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "ui/ResizeableContainerView.h"

#include <cmath>
#include <set>

namespace content_test {
namespace {

namespace fnd = platform::foundation;
using platform::graphics::Size;
using tintora::ArtworkDataController;
using tintora::ArtworksController;

// The pack list, the sticker store and the chooser are shared instances, so each test has to start
// and end with them emptied.
class StickersTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        ArtworkDataController::sharedInstance().resetForTesting();
        tintora::ResizeableContainerView::resetForTesting();
    }
    // The stickers go first, then the packs and the chooser, and the base fixture last, as it was
    // the first to be set up. Dropping the chooser makes the next test build its pages from its
    // own packs.
    void TearDown() override {
        ArtworksController::sharedInstance().removeAllArtworksModel();
        ArtworkDataController::sharedInstance().resetForTesting();
        tintora::VRNArtWorkViewController::resetSharedInstance();
        ContentFixture::TearDown();
    }
    // Hands the pack list a node as a parsed value, without a database. Empty text stands for a
    // node that is not there and becomes a null value; other text must be valid JSON, as the
    // result is dereferenced unchecked.
    static void deliver(const std::string& json) {
        ArtworkDataController::sharedInstance().applyNodeValue(json.empty() ? fnd::Value()
                                                                            : *fnd::Json::parse(json));
    }
};

TEST_F(StickersTest, PackListKeepsThePackagedPackFirstAndSkipsUnusableEntries) {
    // Counts the change notices over the whole test, through both ways of delivery; the total is
    // checked at the end.
    int announced = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        tintora::kArtWorkChangedNotification, nullptr, [&](const fnd::Notification&) { ++announced; });
    auto& packs = ArtworkDataController::sharedInstance();
    // The names are the full list expected after the delivery, the packaged pack included.
    struct Case {
        const char* node;
        std::vector<std::string> names;
    } cases[] = {
        {"", {"Birthday"}},
        {R"({"items": 3})", {"Birthday"}},
        {R"({"items": [{"category": "Party", "items": 12}, null, {"items": 4}, {"category": "Doodles",
             "colorable": true, "items": 16}]})",
         {"Birthday", "Party", "Doodles"}},
        // A keyed collection gives its values in its own order, not sorted by name.
        {R"({"items": {"a": {"category": "Zoo"}, "b": {"category": "Apple"}, "c": {"category": "Moon"}}})",
         {"Birthday", "Zoo", "Apple", "Moon"}},
        // Packs after one left out keep their own fields (below).
        {R"({"items": [{"category": ""}, {"category": 7}, {"category": "Kept", "items": 5},
             {"category": "Big", "items": 100000000}, {"category": "Last", "colorable": true, "items": 9}]})",
         {"Birthday", "Kept", "Last"}},
    };
    // As a value, and as the bundled snapshot hands the node out (read in place).
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "read in place" : "a value");
        // Both ways must give the same packs. Reading in place needs a document to read from, so a
        // missing node is written as the JSON word null.
        auto deliverAs = [&](const std::string& json) {
            if (inPlace)
                packs.applyNode(documentNode(json.empty() ? "null" : json, ArtworkDataController::kNodePath));
            else
                deliver(json);
        };
        // The pack list is not reset between cases: each delivery has to replace the packs of the
        // one before, not add to them.
        for (const auto& c : cases) {
            deliverAs(c.node);
            EXPECT_EQ(packs.getArtWorkPacks(), c.names) << c.node;
        }
        // Still the last case. Indexes count the packs kept, not the elements of the node: "Kept"
        // is the third element but pack 1, and "Last" is the fifth but pack 2. An index carried
        // over from the node would read the wrong record's count and colour flag here.
        EXPECT_EQ(packs.numberOfFilesInCategory(1), 5);
        EXPECT_FALSE(packs.isColorable(1));
        EXPECT_EQ(packs.numberOfFilesInCategory(2), 9);
        EXPECT_TRUE(packs.isColorable(2));
        deliverAs(
            R"({"items": [{"category": "Doodles", "colorable": true, "items": 16}, {"category": "Odd"}]})");
        // Pack 0 is the packaged one with its 24 pictures, whatever the node says.
        EXPECT_EQ(packs.numberOfFilesInCategory(0), 24);
        EXPECT_TRUE(packs.isColorable(1));
        EXPECT_EQ(packs.numberOfFilesInCategory(1), 16);
        // "Odd" gives neither field, so it is listed with no pictures and not colourable. Index 3
        // is past the end of the three packs and reads as not colourable too.
        EXPECT_FALSE(packs.isColorable(2));
        EXPECT_EQ(packs.numberOfFilesInCategory(2), 0);
        EXPECT_FALSE(packs.isColorable(3));
    }
    // Five cases and one further delivery make 6 notices, and the two ways of delivery make 12. A
    // delivery that leaves just the packaged pack is announced as well.
    EXPECT_EQ(announced, 12);
}

TEST_F(StickersTest, RemotePackImagesAreURLsWithTheNameAsOneEncodedSegment) {
    auto& packs = ArtworkDataController::sharedInstance();
    // The expected addresses are built from the configured base, which must end with its own
    // separator since the pack name is appended directly.
    const std::string base = tintora::ShopInfoCenter::shared().baseURLForKey("artworks");
    ASSERT_FALSE(base.empty());
    deliver(R"({"items": [{"category": "Party", "items": 12}, {"category": "Road Trip", "items": 3},
                          {"category": "Birthday", "items": 40}, {"category": "a/b?c", "items": 1}]})");
    // Pack 1 is the first database pack because the packaged one holds index 0. The picture's
    // index is its file name, counted from 0.
    EXPECT_EQ(packs.getArtWorkPathForPack(1, 7), base + "Party/7.png");
    EXPECT_EQ(packs.getArtWorkPathForPack(2, 0), base + "Road%20Trip/0.png");
    // A database pack that is also called "Birthday" is still fetched from the server.
    EXPECT_EQ(packs.getArtWorkPathForPack(3, 30), base + "Birthday/30.png");
    // Left as they are, the slash would split the name into two path segments and the question
    // mark would start a query. Encoded as %2F and %3F, they stay part of the one segment.
    EXPECT_EQ(packs.getArtWorkPathForPack(4, 0), base + "a%2Fb%3Fc/0.png");
    // The packaged pack's pictures are files of the app.
    const std::string local = packs.getArtWorkPathForPack(0, 23);
    EXPECT_TRUE(fs::is_regular_file(local)) << local;
    EXPECT_EQ(fs::path(local).filename(), "23.png");
    // The packaged files run from 0 to 23; the first index past them gives an empty path, not a
    // name that leads nowhere.
    EXPECT_TRUE(packs.getArtWorkPathForPack(0, 24).empty());
    // The name must match exactly, with its case and no trailing space. This check goes by name,
    // while the path above goes by position: pack 3 carries the same name and still gets a server
    // address.
    EXPECT_TRUE(ArtworkDataController::isCategoryLocal("Birthday"));
    for (const char* other : {"birthday", "Birthday ", "Party", ""})
        EXPECT_FALSE(ArtworkDataController::isCategoryLocal(other)) << other;
}

TEST_F(StickersTest, NewStickersFitHalfTheCanvasMask) {
    struct Case {
        // The picture's size in its own pixels and the visible canvas area it has to fit.
        Size image, mask;
        bool pad;
        Size expected;
    } cases[] = {
        {{600, 600}, {320, 320}, false, {160, 160}}, {{800, 400}, {320, 320}, false, {160, 80}},
        {{400, 800}, {320, 320}, false, {80, 160}},  {{1000, 200}, {320, 320}, false, {160, 32}},
        {{500, 500}, {768, 1024}, true, {256, 256}}, {{400, 1600}, {768, 1024}, true, {128, 512}},
    };
    // The proportions are kept throughout. On the phone 800 x 400 is scaled by 0.2 to 160 x 80,
    // the width being half of 320. On the pad 500 x 500 becomes 256 wide, a third of 768, and 400
    // x 1600 is scaled by 0.32 to 128 x 512, half of the height 1024.
    for (const auto& c : cases) {
        const Size s = ArtworksController::newArtworkSize(c.image, c.mask, c.pad);
        EXPECT_NEAR(s.width, c.expected.width, 1e-9) << c.image.width << "x" << c.image.height;
        EXPECT_NEAR(s.height, c.expected.height, 1e-9) << c.image.width << "x" << c.image.height;
    }
}

TEST_F(StickersTest, StoreTracksStickersAndOffersTheNewestAfterARemoval) {
    auto& store = ArtworksController::sharedInstance();
    // Both sizes must be set before a sticker is added: the canvas gives its centre, the mask its
    // size.
    store.setCanvasSize({400, 300});
    store.setCanvasMaskSize({320, 320});
    auto image = solidImage(60, 30, {255, 0, 0});
    // The three share one image object. The middle one is added with the flag set, which gives it
    // a first selected colour below.
    auto a = store.addNewArtworkWithImage(image, false);
    auto b = store.addNewArtworkWithImage(image, true);
    auto c = store.addNewArtworkWithImage(image, false);
    ASSERT_TRUE(a && b && c);
    // Two stickers of one picture are separate stickers.
    EXPECT_NE(a->uniqueIdentifier, b->uniqueIdentifier);
    EXPECT_EQ(b->colorSelectedIndex, 1);
    EXPECT_EQ(b->flOpacity, 1.0);
    // Half of 400 x 300. The size comes from the mask instead: the 60 x 30 picture is enlarged
    // until its width is 160, half of 320, so small pictures grow to the same bound as large ones
    // shrink to.
    EXPECT_EQ(a->artworksContainerView->center(), (platform::graphics::Point{200, 150}));
    EXPECT_EQ(a->artworksContainerView->contentViewSize(), (Size{160, 80}));
    EXPECT_FALSE(a->artworksContainerView->shouldEnableDoubleTapGesture());
    EXPECT_EQ(a->artworksContainerView->MIN_CONTENT_SIZE, 50);
    EXPECT_EQ(a->artworksContainerView->MAX_ZOOM_SCALE, 3);

    // The newest sticker is the one offered. Once it is removed, the next newest takes its place,
    // not the oldest.
    EXPECT_EQ(store.findAvailableArtworkModel(), c);
    store.removeArtworksModelById(c->uniqueIdentifier);
    EXPECT_EQ(store.findAvailableArtworkModel(), b);
    // A restored sticker counts as placed now.
    auto restored = std::make_shared<tintora::ArtworkModel>();
    // A restored sticker brings its own picture and content size. The store must build the view
    // from these: 30 x 20 stays, where a new sticker of this picture would get 160 x 80.
    restored->imgArtwork = image;
    restored->sizeContentView = {30, 20};
    store.addArtWorkModelFromPrevState(restored);
    EXPECT_EQ(store.findAvailableArtworkModel(), restored);
    EXPECT_EQ(restored->artworksContainerView->contentViewSize(), (Size{30, 20}));
    store.removeAllArtworksModel();
    // An empty store answers with null, so callers have to check for it.
    EXPECT_EQ(store.findAvailableArtworkModel(), nullptr);
    store.removeArtworksModelById(12345); // unknown: nothing happens
}

TEST_F(StickersTest, ColourableStickerShowsTheSwatchThroughItsAlphaOnly) {
    // A soft-edged disc in green: alpha 255 inside, falling off over the edge.
    const int side = 40;
    // Four bytes a pixel, row by row without padding.
    std::vector<std::uint8_t> px(side * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Measured from the middle of the pixel, hence the 0.5, to the disc's centre at 20,
            // 20.
            const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            // Full alpha up to a distance of 15, none from 16 on, and a straight fall between: at
            // 15.4 the clamp gives 0.6, which is an alpha of 153.
            const double a = std::clamp(16 - d, 0.0, 1.0) * 255;
            const auto i = std::size_t(y * side + x) * 4;
            px[i] = 0, px[i + 1] = std::uint8_t(a), px[i + 2] = 0,
            px[i + 3] = std::uint8_t(a); // premultiplied
        }
    auto silhouette = platform::graphics::Image::create(side, side, std::move(px));
    // The swatch: a two-colour stripe pattern, blue and yellow columns.
    std::vector<std::uint8_t> sw(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto i = std::size_t(y * 4 + x) * 4;
            const bool blue = x < 2;
            // The bytes stand in the order blue, green, red, alpha. The left two columns are blue,
            // the right two have green and red full, which is yellow.
            sw[i] = blue ? 255 : 0, sw[i + 1] = blue ? 0 : 255, sw[i + 2] = blue ? 0 : 255, sw[i + 3] = 255;
        }
    auto swatch = platform::graphics::Color::pattern(platform::graphics::Image::create(4, 4, std::move(sw)));
    // The content is as large as the picture, 40 x 40, and the snapshot is taken at scale 1. One
    // picture pixel is thus one snapshot pixel, which the comparison below relies on.
    auto content = tintora::ArtworksContainerView::makeArtworkContent(silhouette, {40, 40}, true, swatch);
    auto shot = content->snapshotImage(1.0);
    ASSERT_TRUE(shot);
    int edges = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* p = shot->pixelAt(x, y);
            const std::uint8_t* m = silhouette->pixelAt(x, y);
            // The swatch is 4 pixels wide and repeats from the left edge: columns 0, 1, 4 and 5
            // are blue, 2, 3, 6 and 7 yellow.
            const bool blue = x % 4 < 2;
            // Premultiplied: the swatch's channel scaled by the silhouette's alpha.
            EXPECT_NEAR(p[3], m[3], 1) << x << "," << y;
            // The tolerance of 1 is for rounding when the channel is scaled by the alpha.
            EXPECT_NEAR(p[0], blue ? m[3] : 0, 1) << x << "," << y;
            EXPECT_NEAR(p[2], blue ? 0 : m[3], 1) << x << "," << y;
            // The silhouette itself is green, so a zero in the blue columns shows that its own
            // colour does not come through.
            EXPECT_NEAR(p[1], blue ? 0 : m[3], 1) << x << "," << y;
            // Adds 1 for each pixel that is partly transparent. Without a good number of these the
            // loop would have compared just full and empty pixels, and said nothing about the
            // scaling by alpha.
            edges += m[3] > 0 && m[3] < 255;
        }
    EXPECT_GT(edges, 20);
}

TEST_F(StickersTest, ChooserGridGeometryAndPageRounding) {
    // Sides, gaps and margins have to fill the width. On the phone 2 x 40 + 2 x 107 + 120 is 414.
    // At 768 two margins of 70 and three gaps of 70 leave 418 for four columns, 104.5 each; at
    // 1024 the margins and four gaps leave 604 for five, 120.8 each.
    struct Grid {
        double width;
        bool pad;
        double screenHeight;
        int columns;
        double side, interItem, line;
    } grids[] = {
        {414, false, 896, 2, 107, 120, 60},
        {768, true, 1024, 4, (768 - 140 - 210) / 4.0, 70, 70},
        {1024, true, 1366, 5, (1024 - 140 - 280) / 5.0, 70, 70},
    };
    for (const auto& g : grids) {
        // The second argument is the side margin, 70 on the pad and 40 on the phone.
        const auto m = tintora::VRNArtWorkCollectionView::metricsForWidth(g.width, g.pad ? 70 : 40, g.pad,
                                                                          g.screenHeight);
        EXPECT_EQ(m.columns, g.columns) << g.width;
        EXPECT_NEAR(m.side, g.side, 1e-9) << g.width;
        EXPECT_NEAR(m.interItem, g.interItem, 1e-9) << g.width;
        EXPECT_NEAR(m.line, g.line, 1e-9) << g.width;
    }
    using tintora::VRNArtWorkViewController;
    EXPECT_EQ(VRNArtWorkViewController::pageForOffset(0, 375), 0);
    // Rounds to the nearest page, with the half going up: 187.4 of 375 is just under a half and
    // stays on page 0, 187.5 moves to page 1.
    EXPECT_EQ(VRNArtWorkViewController::pageForOffset(187.4, 375), 0);
    EXPECT_EQ(VRNArtWorkViewController::pageForOffset(187.5, 375), 1);
    EXPECT_EQ(VRNArtWorkViewController::pageForOffset(750, 375), 2);
    // The result is not held to the existing pages. Dragging past the left edge gives -1, so
    // whoever uses it as an index must check the range.
    EXPECT_EQ(VRNArtWorkViewController::pageForOffset(-200, 375), -1);
}

TEST_F(StickersTest, AGridCancelsOnlyItsOwnLoads) {
    // Two grids and another screen load from a host that never answers.
    test_support::PackServer server(root() / "server");
    trustTestServer();
    // Keeps the loads running, so that a load found cancelled was cancelled by the grid and had
    // not simply ended.
    server.holdAfter(0);
    auto first = tintora::VRNArtWorkCollectionView::initWithFrame({0, 0, 375, 500});
    auto second = tintora::VRNArtWorkCollectionView::initWithFrame({0, 0, 375, 500});
    auto& images = platform::net::WebImageManager::shared();
    // The last argument tags the load with a group. Each grid has a group of its own, and
    // cancelling goes by that tag.
    auto load = [&](const std::string& path, const std::string& group) {
        return images.loadImageWithURL(
            server.url(path), 0, [](auto&&...) {}, group);
    };
    auto a = load("/a.png", first->cancelGroup());
    auto b = load("/b.png", second->cancelGroup());
    auto other = load("/c.png", "elsewhere");
    // The manager is shared by all screens. Cancelling everything here would also stop the second
    // grid's pictures and those of the other screen.
    first->cancelRunningDownloads();
    EXPECT_TRUE(a->isCancelled());
    EXPECT_FALSE(b->isCancelled());
    EXPECT_FALSE(other->isCancelled());
    // Ends the two loads still waiting before the server lets go of the requests it held back.
    images.cancelAll();
    server.release();
}

TEST_F(StickersTest, ChooserBuildsATabAndPagePerPackAndRebuildsWhenPacksChange) {
    using tintora::VRNArtWorkViewController;
    auto picker = VRNArtWorkViewController::sharedInstance();
    // Asking for the view loads it, which builds the tabs and pages; the members read below are
    // filled by then.
    picker->view();
    const double w = picker->scViewArtworksContainer->frame().width();
    // Only the packaged pack: "More" and its offline page, no grid for it.
    EXPECT_EQ(picker->arrArtWorkPack, (std::vector<std::string>{"Birthday", "More"}));
    // One grid but two pages of width: the offline page takes up a page without being counted
    // among the grids.
    EXPECT_EQ(picker->arrViews.size(), 1u);
    ASSERT_TRUE(picker->viewOffline);
    EXPECT_EQ(picker->scViewArtworksContainer->contentSize().width, 2 * w);
    ASSERT_TRUE(picker->gridForPage(0));
    EXPECT_EQ(picker->gridForPage(0)->intNumberOfCells, 24);

    // The chooser is already on screen. It has to follow the new list by itself, as nothing is
    // called on it here.
    deliver(R"({"items": [{"category": "Party", "items": 12}, {"category": "Doodles", "colorable": true,
                          "items": 16}]})");
    EXPECT_EQ(picker->arrArtWorkPack, (std::vector<std::string>{"Birthday", "Party", "Doodles"}));
    // Grids for the page shown and the one beside it; the third comes into reach with it.
    EXPECT_EQ(picker->arrViews.size(), 2u);
    // With packs from the database there is no "More" tab any more, so its page must go with it.
    EXPECT_FALSE(picker->viewOffline);
    EXPECT_EQ(picker->scViewArtworksContainer->contentSize().width, 3 * w);

    // A tab press moves to its page, and the scroll it starts does not re-select tabs.
    picker->tabToolPressed(2);
    EXPECT_EQ(picker->iSelectedCategory, 2);
    // Set while the scroll started by the tab is under way. The pages passed on the way would
    // otherwise select their own tabs.
    EXPECT_TRUE(picker->ignoreScrollviewDidScroll);
    // Moves the main loop on by a second, enough for the animated scroll to reach the third page.
    fnd::RunLoop::main().advance(1.0);
    EXPECT_EQ(picker->scViewArtworksContainer->contentOffset().x, 2 * w);
    ASSERT_TRUE(picker->gridForPage(2));
    EXPECT_EQ(picker->gridForPage(2)->intNumberOfCells, 16);
    // A rebuild goes back to the first tab and page.
    deliver(R"({"items": [{"category": "Party", "items": 12}]})");
    // The list now has two packs, so the selected index 2 would point past the end. Going back to
    // 0 keeps selection, tab and page together.
    EXPECT_EQ(picker->iSelectedCategory, 0);
    EXPECT_EQ(picker->tabToolBar->currentToolIndex(), 0);
    EXPECT_EQ(picker->arrViews.size(), 2u);
}

// With many packs the chooser keeps grids only for the page shown and the pages beside it;
// a grid moved to another page shows that pack's stickers in its reused cells.
TEST_F(StickersTest, ChooserReusesPageGridsAndTheirCellsShowTheRightPack) {
    using tintora::VRNArtWorkViewController;
    // Twelve packs and the packaged one make 13 pages, far more than the grids kept at a time, so
    // paging must move grids about.
    std::string items;
    for (int i = 0; i < 12; ++i)
        items +=
            std::string(i ? ", " : "") + R"({"category": "Pack)" + std::to_string(i) + R"(", "items": 10})";
    deliver(R"({"items": [)" + items + "]}");
    auto picker = VRNArtWorkViewController::sharedInstance();
    picker->view();
    const double w = picker->scViewArtworksContainer->frame().width();
    // Checks that a page has a grid with the right number of cells, and that each visible cell
    // carries the address of its own pack's picture. A failed assertion inside leaves this helper,
    // not the whole test.
    auto shows = [&](long page) {
        SCOPED_TRACE(page);
        auto grid = picker->gridForPage(page);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->intNumberOfCells,
                  long(tintora::ArtworkDataController::sharedInstance().numberOfFilesInCategory(
                      std::size_t(page))));
        // Cells exist after a layout pass; without it the visible list could be empty or still
        // belong to the former page.
        grid->layoutIfNeeded();
        const auto visible = grid->indexPathsForVisibleItems();
        EXPECT_FALSE(visible.empty());
        for (const auto& ip : visible) {
            auto cell = std::dynamic_pointer_cast<tintora::ArtWorkCollectionViewCell>(
                grid->cellForItemAtIndexPath(ip));
            ASSERT_TRUE(cell);
            // A reused cell that was not filled again would still hold the address from the pack
            // it showed before.
            EXPECT_EQ(cell->presentingImageUrl, picker->getArtworkImageURLofCategory(page, ip.item))
                << ip.item;
        }
    };
    shows(0);
    // On the second page every grid there will be is made.
    picker->scViewArtworksContainer->setContentOffset({w, 0}, false);
    // Kept as addresses, for identity alone. Each cell seen at the end must be one of these, which
    // shows that paging made no new ones.
    std::set<const platform::ui::View*> cellsAtFirst;
    for (const auto& grid : picker->arrViews) {
        grid->layoutIfNeeded();
        for (const auto& cell : grid->visibleCells())
            cellsAtFirst.insert(cell.get());
    }
    // Page by page to the eighth pack, as a swipe goes, then straight back to the first.
    for (long page : {2L, 3L, 4L, 5L, 6L, 7L, 0L}) {
        // Set without animation, so the change of pages is complete before the checks and needs no
        // run of the main loop.
        picker->scViewArtworksContainer->setContentOffset({w * double(page), 0}, false);
        EXPECT_LE(picker->arrViews.size(), VRNArtWorkViewController::kLivePages);
        shows(page);
        // The page behind must still be there with its right pictures, ready for a swipe back.
        // Page 0 has none behind it.
        if (page > 0) shows(page - 1);
        // Two pages ahead is out of reach: grids are kept for the current page and its direct
        // neighbours.
        EXPECT_FALSE(picker->gridForPage(page + 2));
    }
    // After the jump from page 7 straight to page 0 the grids have all been moved, yet their cells
    // must be the early ones.
    for (const auto& grid : picker->arrViews) {
        grid->layoutIfNeeded();
        for (const auto& cell : grid->visibleCells())
            EXPECT_TRUE(cellsAtFirst.count(cell.get())) << "a cell made after the second page";
    }
}

// A catalogue of 100,000 packs reaches the chooser's first page with tabs and grids made for
// what is on screen and beside it only, and keeps only what the tabs and pages need of each
// pack: whether the node came as a value or is read in place from the bundled snapshot.
TEST_F(StickersTest, AHundredThousandPacksBuildOnlyTheTabsAndPagesOnScreen) {
    using tintora::VRNArtWorkViewController;
    constexpr int kPacks = 100000;
    // Each record also has a subtitle and a nested detail that the chooser has no use for; they
    // make a full copy of the records costly enough to show up. The colour flag is true for odd
    // numbers.
    std::string node = R"({"items": [)";
    for (int i = 0; i < kPacks; ++i)
        node += std::string(i ? ", " : "") + R"({"category": "Pack )" + std::to_string(i) +
                R"(", "items": 10, "colorable": )" + (i % 2 ? "true" : "false") +
                R"(, "subtitle": "10 stickers", "detail": {"count": 2, "directory": "preview"}})";
    node += "]}";
    auto& packs = ArtworkDataController::sharedInstance();
    const std::string base = tintora::ShopInfoCenter::shared().baseURLForKey("artworks");
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "read in place" : "a value");
        // The second way of delivery must start with a new chooser, not with the one built in the
        // first pass.
        VRNArtWorkViewController::resetSharedInstance();
        if (inPlace)
            packs.applyNode(documentNode(node, ArtworkDataController::kNodePath));
        else
            packs.applyNodeValue(*fnd::Json::parse(node));
        // The packaged pack is the one more.
        ASSERT_EQ(packs.getArkworkPackCount(), std::size_t(kPacks) + 1);
        // A name and a count each ("Pack 99999": 10 bytes), no copy of the records.
        EXPECT_LT(packs.heldBytes(), std::size_t(kPacks) * 24);

        auto picker = VRNArtWorkViewController::sharedInstance();
        picker->view();
        picker->view()->layoutIfNeeded();
        const double w = picker->scViewArtworksContainer->frame().width();
        // The scroll area spans all pages from the start, though grids exist for a few of them;
        // the rest is empty width.
        EXPECT_EQ(picker->scViewArtworksContainer->contentSize().width, double(kPacks + 1) * w);
        EXPECT_LE(picker->arrViews.size(), VRNArtWorkViewController::kLivePages);
        ASSERT_TRUE(picker->gridForPage(0));
        const auto tabs = picker->tabToolBar->toolButtons();
        EXPECT_LT(tabs.size(), 40u) << "tabs are built for the row in sight";
        ASSERT_FALSE(tabs.empty());
        // The tag is the index of the pack, so a tab can be matched to its pack even if the row
        // has been built from somewhere else than the start.
        EXPECT_EQ(tabs.front()->tag, 0);
        EXPECT_TRUE(tabs.front()->isSelected());
        // The packs shown are the records in their order, with their own fields.
        ASSERT_GE(tabs.size(), 3u);
        EXPECT_EQ(tabs[1]->titleForState(platform::ui::ControlStateNormal), "Pack 0");
        EXPECT_EQ(tabs[2]->titleForState(platform::ui::ControlStateNormal), "Pack 1");
        EXPECT_EQ(picker->arrArtWorkPack.back(), "Pack 99999");
        auto page = picker->gridForPage(1);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->intNumberOfCells, 10);
        EXPECT_EQ(picker->getArtworkImageURLofCategory(1, 3), base + "Pack%200/3.png");
        // Pack indexes are one ahead of the numbers in the names: index 1 is "Pack 0", even and
        // not colourable, index 2 is "Pack 1", and the last index is "Pack 99999", odd and
        // colourable.
        EXPECT_FALSE(packs.isColorable(1));
        EXPECT_TRUE(packs.isColorable(2));
        EXPECT_TRUE(packs.isColorable(kPacks));
        EXPECT_EQ(packs.getArtWorkPathForPack(kPacks, 9), base + "Pack%2099999/9.png");
    }

    // Paging on keeps both bounded; the tab of the page shown is there and chosen.
    auto picker = VRNArtWorkViewController::sharedInstance();
    // This is the chooser of the second pass, read in place and still on its first page.
    const double w = picker->scViewArtworksContainer->frame().width();
    for (long page : {1L, 2L, 3L}) {
        picker->scViewArtworksContainer->setContentOffset({w * double(page), 0}, false);
        // Gives the tab row time to follow the page before its selection is read.
        fnd::RunLoop::main().advance(0.5);
        EXPECT_LE(picker->arrViews.size(), VRNArtWorkViewController::kLivePages);
        EXPECT_LT(picker->tabToolBar->toolButtons().size(), 40u);
        EXPECT_EQ(picker->tabToolBar->currentToolIndex(), page);
    }
}

TEST_F(StickersTest, CatalogueRowsAndStripPagingFollowTheirRules) {
    using tintora::StoreCollectionView;
    // The first flag adds 13 in both forms: 162 becomes 175 and 176 becomes 189. The pad's height
    // is its own and not the phone's one enlarged, which would be about 388 at this width.
    EXPECT_EQ(StoreCollectionView::rowHeight(320, false, false), 162);
    EXPECT_EQ(StoreCollectionView::rowHeight(320, true, false), 175);
    EXPECT_EQ(StoreCollectionView::rowHeight(768, false, true), 176);
    EXPECT_EQ(StoreCollectionView::rowHeight(768, true, true), 189);
    // On the phone the height grows with the width from 162 at 320 and is cut to whole points:
    // 189.84 gives 189.
    EXPECT_EQ(StoreCollectionView::rowHeight(375, false, false), std::floor(375 * 162 / 320.0));

    using L = tintora::StoreCollectionPromotionViewFlowLayout;
    // Phone, one card a screen, four cards: flicks on stop at the fourth card.
    long i = 0;
    // Six flicks are more than the way to the end needs, so the index has to be held at the last
    // stop. One card of 355 fits in 375, which makes 4 - 1 = 3 the last stop.
    for (int flick = 0; flick < 6; ++flick)
        i = L::nextIndex(i, 1, 4, 375, 355);
    EXPECT_EQ(i, 3);
    // Pad, two cards a screen: the third card is the last stop.
    i = 0;
    for (int flick = 0; flick < 6; ++flick)
        i = L::nextIndex(i, 1, 4, 768, 350);
    // Two whole cards of 350 fit in 768, so the strip is at its end when the third card is on the
    // left: 4 - 2 = 2.
    EXPECT_EQ(i, 2);
    // A flick back at the first card stays there. Below, a drag without a direction keeps the card
    // it was on.
    EXPECT_EQ(L::nextIndex(0, -1, 4, 375, 355), 0);
    EXPECT_EQ(L::nextIndex(2, -1, 4, 375, 355), 1);
    EXPECT_EQ(L::nextIndex(2, 0, 4, 375, 355), 2);
}

TEST_F(StickersTest, AFailedDownloadIsReportedOnceWhetherTheHandlerCameBeforeOrAfter) {
    tintora::SPShopProgress early, late;
    int earlyCalls = 0, lateCalls = 0;
    std::string reason;
    // The first object has its handler before the failure, so it is called at once with the
    // reason.
    early.setFailureHandler([&](const std::string& r) {
        ++earlyCalls;
        reason = r;
    });
    early.progressFailed("archive refused");
    late.progressFailed("not found");
    // The failure came before anyone listened. It must be kept and handed over when the handler is
    // set, or a download that fails early would leave its row waiting.
    late.setFailureHandler([&](const std::string&) { ++lateCalls; });
    EXPECT_EQ(earlyCalls, 1);
    EXPECT_EQ(reason, "archive refused");
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(StickersTest, GettingAnItemThatQueuesNothingAnnouncesNoDownload) {
    // Reports the network as reachable, so that the missing download is due to the refused address
    // and not to a lost connection.
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
    int started = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        tintora::TNContentDownloadableShopVC::kItemDownLoadStartedNotification, nullptr,
        [&](const fnd::Notification&) { ++started; });
    auto shop = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(shop);
    // Loads the shop's view first, as it would be when an item is tapped.
    shop->view();
    // A content URL off the allow-list: the centre refuses it, so no row follows a download.
    auto item = std::make_shared<tintora::SPFilter>();
    item->content = "https://elsewhere.example/packs/Autumn.zip";
    shop->downloadContentForItem(item);
    // The notice must not be sent before the centre has accepted the download, since listeners
    // would then wait for progress that never comes.
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(tintora::ShopInfoCenter::shared().progressListenerFor(item->content));
    // The probe is shared by the whole process, so it is taken back for the tests that follow.
    platform::net::Reachability::setDefaultProbe(nullptr);
}

TEST_F(StickersTest, DownloadedFontPacksAreRegisteredForDrawing) {
    // Downloaded font packs lie in the documents folder, one folder for each pack under "Fonts".
    const fs::path pack = fnd::Sandbox::documents() / "Fonts" / "Sans";
    fs::create_directories(pack);
    // Needs the DejaVu fonts installed on the machine; without them the copy throws and the test
    // fails here.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", pack / "DejaVuSans.ttf");
    // The stream is a temporary and closes at the end of this line, so the file is complete before
    // the folders are read.
    std::ofstream(pack / "notes.txt") << "not a font";
    auto& fonts = tintora::DownloadedFonts::shared();
    fonts.resetForTesting();
    // Registers the packs already on disk. The text file in the same folder must be passed over,
    // which leaves one entry.
    fonts.install();
    auto entries = fonts.fontEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["fontName"].toString(), "DejaVuSans.ttf");
    // A pack unpacked later is registered when its download is announced.
    const fs::path later = fnd::Sandbox::documents() / "Fonts" / "Mono";
    fs::create_directories(later);
    // The font has to be in its folder before the notice goes out, because the notice is what
    // makes the pack be read.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", later / "DejaVuSansMono.ttf");
    // The new entry is expected on the very next line, with no run of the main loop between, so
    // the notice must be handled at once.
    tintora::ContentPackInstalled::post(tintora::ContentPackInstalled::fontPack("Mono"));
    EXPECT_EQ(fonts.fontEntries().size(), 2u);
    // Clears the shared registry again, so the two fonts do not show up in later tests.
    fonts.resetForTesting();
}

} // namespace
} // namespace content_test
