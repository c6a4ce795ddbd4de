/*
 * Checks a strip of inspiration thumbnails from its database node to the full-size previewer.
 * Records reach the strip as an InspirationList, made either from a parsed value or in place from
 * a snapshot, and models are made from it as items are shown. The data tests run queued work with
 * dispatch::settle and force layout before they look at cells; the previewer tests drive taps and
 * drags through a window. The data manager is a singleton whose observer outlives the test that
 * registers it, so the node's content carries over between tests.
 */
#include "ContentFixture.h"
#include "content/CVInspirationDelegate.h"
#include "content/InspirationCollectionView.h"
#include "content/InspirationCollectionViewCell.h"
#include "content/InspirationDataManager.h"
#include "content/InspirationList.h"
#include "content/InspirationPreviewer.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "tests/support/platform/UiTestFixture.h"

#include <map>

namespace {

using platform::foundation::Json;
using platform::graphics::Image;
using platform::ui::DeviceProfile;
using tintora::InspirationDataManager;
using tintora::InspirationPreviewer;

// Runs on the widget fixture rather than the content one, because the previewer needs a window
// that delivers touches and a clock that can be advanced.
class InspirationPreviewerTest : public uitest::WidgetTest {
protected:
    // Lays the window out before returning, so geometry the previewer takes from its own size is
    // ready. The default size is a phone's; a caller that adds several in turn removes the earlier
    // one itself.
    std::shared_ptr<InspirationPreviewer> previewer(double width = 375, double height = 667) {
        auto p = InspirationPreviewer::create(uitest::Rect(0, 0, width, height));
        window->addSubview(p);
        window->layoutIfNeeded();
        return p;
    }
};

TEST_F(InspirationPreviewerTest, TheImageGrowsToTheWidthLessItsMargin) {
    struct Case {
        bool pad;
        double width;
        int w, h;
        double expectedW, expectedH;
    };
    // The longer side is scaled to the width less a margin, 375 - 20 = 355 on the phone and 768 -
    // 60 = 708 on the pad, and the other side follows the proportions: 355 * 800 / 1200 = 236.67.
    // The 500 x 500 row shows that a small image is enlarged.
    const Case cases[] = {
        {false, 375, 1200, 800, 355, 236.6666667},
        {false, 375, 800, 1200, 236.6666667, 355},
        {true, 768, 500, 500, 708, 708},
    };
    for (const auto& c : cases) {
        DeviceProfile::setCurrent(c.pad ? DeviceProfile::pad() : DeviceProfile::phone());
        auto p = previewer(c.width);
        // The buffer has four bytes a pixel, and the size is widened to size_t before the
        // multiplication.
        p->imgVIew->setImage(
            Image::create(c.w, c.h, std::vector<std::uint8_t>(std::size_t(c.w) * c.h * 4, 255)));
        const auto size = p->getSizeForSelectedImg();
        EXPECT_NEAR(size.width, c.expectedW, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(size.height, c.expectedH, 1e-6) << c.w << "x" << c.h;
        p->removeFromSuperview();
    }
}

TEST_F(InspirationPreviewerTest, ATapBesideTheImageOrASwipeDownClosesItAndATapOnItDoesNot) {
    auto p = previewer();
    // The frame the image grows from and has to return to when the previewer closes.
    const uitest::Rect thumb(24, 300, 100, 100);
    int closed = 0;
    // Presents and then waits out the opening animation, so the frames read afterwards are the
    // final ones. The callback is passed again at each opening, and `closed` adds up across both.
    auto open = [&] {
        p->presentInspirationViewerWithImageUrl("https://inspirations.test/a.jpg", "A description", thumb,
                                                [&] { ++closed; });
        advance(InspirationPreviewer::kAnimationDuration + 0.1);
    };
    open();
    EXPECT_FALSE(p->isHidden());
    EXPECT_EQ(p->lblDescrioption->text(), "A description");
    const auto image = p->imgVIew->frame();
    EXPECT_NEAR(image.midX(), p->ptOriginalCenter.x, 1e-9);
    EXPECT_NEAR(image.midY(), p->ptOriginalCenter.y, 1e-9);
    EXPECT_NEAR(image.width(), 355, 1e-9);

    // The centre of the image is the clearest inside point. The clock moves on by a second so that
    // a closing animation, had one begun, would have ended and shown itself.
    tap({image.midX(), image.midY()});
    advance(1);
    EXPECT_FALSE(p->isHidden()) << "a tap inside the image";
    EXPECT_EQ(closed, 0);

    // 20 points below the image's lower edge, so inside the previewer but outside the picture.
    tap({image.midX(), image.maxY() + 20});
    advance(1);
    EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(p->imgVIew->frame(), thumb) << "back into the thumbnail";
    // The rounding follows the thumbnail's size: 100 * 2 / 15 = 13.33.
    EXPECT_NEAR(p->imgVIew->cornerRadius(), 100 * 2.0 / 15, 1e-9);

    open();
    // x stays at 187, so the movement is straight down, by 220 points.
    drag({187, 200}, {187, 420}, 4);
    advance(1);
    EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(closed, 2);
}

class InspirationDataTest : public content_test::ContentFixture {};

TEST_F(InspirationDataTest, TheStripFollowsTheNodeAndSkipsNullRecords) {
    // Set before the manager starts to observe, so the first delivery already carries these
    // records.
    database->setNode("Inspiration",
                      *Json::parse(R"({"x": {"imageUrl": "https://i.test/1.jpg", "title": "One"},
        "y": null, "z": {"title": "Two", "description": "Second"}})"));
    // One entry per callback, in order of arrival: the success flag and the number of models, with
    // 0 standing for no list at all.
    std::vector<std::pair<bool, std::size_t>> deliveries;
    std::map<std::string, std::pair<std::string, std::string>> records; // title -> image, description
    std::vector<std::string> logged;
    platform::foundation::log::setSink(
        [&](platform::foundation::log::Level, const std::string& line) { logged.push_back(line); });
    InspirationDataManager::sharedInstance().getInspirationData(
        [&](bool ok, const std::optional<InspirationDataManager::Models>& models) {
            // The models are made on a worker; each delivery still comes on the main thread.
            EXPECT_TRUE(dispatch::main().isCurrent());
            deliveries.emplace_back(ok, models ? models->size() : 0);
            if (models)
                for (std::size_t i = 0; i < models->size(); ++i) {
                    const auto m = models->at(i);
                    records[m->strTitle] = {m->strImageUrl, m->strDescription};
                }
        });
    dispatch::settle();
    // The sink writes to the local `logged`, so it is taken away as soon as the lines have been
    // gathered.
    platform::foundation::log::setSink({});
    // Each record read is logged with its running count and its content.
    std::size_t recordLines = 0;
    for (const auto& line : logged)
        if (line.find("Inspiration 2 => ") != std::string::npos && line.find("Second") != std::string::npos)
            ++recordLines;
    EXPECT_EQ(recordLines, 1u);
    ASSERT_EQ(deliveries.size(), 1u);
    // Three keys but two models: the null under "y" is neither delivered nor counted, which is why
    // the log gives "z" the running count 2.
    EXPECT_EQ(deliveries[0], std::make_pair(true, std::size_t(2)));
    // Each field from its own key; a missing one is empty.
    using Fields = std::pair<std::string, std::string>;
    EXPECT_EQ(records["One"], Fields("https://i.test/1.jpg", ""));
    EXPECT_EQ(records["Two"], Fields("", "Second"));

    // A null node is reported as a failure without a list, not as a success with an empty one.
    database->setNode("Inspiration", platform::foundation::Value());
    platform::services::Database::database()->refresh();
    dispatch::settle();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1], std::make_pair(false, std::size_t(0)));

    // Two changes delivered before either's models are made arrive in the order they came:
    // the later list is the one the home keeps.
    database->setNode("Inspiration", *Json::parse(R"([{"title": "A"}, {"title": "B"}, {"title": "C"}])"));
    platform::services::Database::database()->refresh();
    database->setNode("Inspiration", *Json::parse(R"([{"title": "D"}])"));
    platform::services::Database::database()->refresh();
    // There is no settle between the two refreshes above, so both changes are pending together. If
    // the worker's results could overtake each other, the counts 3 and 1 might arrive swapped.
    dispatch::settle();
    EXPECT_EQ(deliveries,
              (std::vector<std::pair<bool, std::size_t>>{{true, 2}, {false, 0}, {true, 3}, {true, 1}}));
    // The observer stays for the process: the node is left empty, as the next test finds it.
    database->setNode("Inspiration", platform::foundation::Value());
    platform::services::Database::database()->refresh();
    dispatch::settle();

    auto strip = tintora::InspirationCollectionView::initWithFrame(platform::ui::Rect(0, 0, 375, 100));
    strip->setArrDataSource(InspirationDataManager::getParsedModel(
        *Json::parse(R"([{"imageUrl": "https://i.test/1.jpg"}, {"imageUrl": "https://i.test/2.jpg"}])")));
    strip->reloadData();
    strip->layoutIfNeeded();
    auto first = strip->layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, 0));
    auto second = strip->layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, 1));
    ASSERT_TRUE(first && second);
    // Items are 100 wide, the first begins at 24 and the gap is 14, so the second begins at 24 +
    // 100 + 14 = 138.
    EXPECT_EQ(first->frame, platform::ui::Rect(24, 0, 100, 100));
    EXPECT_NEAR(second->frame.origin.x - first->frame.maxX(), 14, 1e-9);
    // Showing the cells started loads for their links; they are dropped here so that none finishes
    // after the strip is gone.
    strip->cancelImageLoads();
}

// Every dictionary record is an item (one without the usual fields too), in the node's order;
// nulls and anything else are left out. The same whether the node came as a value or is read
// in place from the bundled snapshot.
TEST_F(InspirationDataTest, ItemsAreTheDictionaryRecordsInTheNodesOrder) {
    using Items = std::vector<std::pair<std::string, std::string>>; // title, image
    // In the first row null, "text" and [1, 2] fall away, while {} stays as an item with two empty
    // fields, which leaves four. In the row with an object for a node the order is that of the
    // keys, so "a" comes before "b" although it is written second. A bare number gives an empty
    // list.
    const struct {
        const char* node;
        Items items;
    } cases[] = {
        {R"([{"title": "A"}, null, "text", {"title": "B", "imageUrl": "b"}, [1, 2], {}, {"imageUrl": "u"}])",
         {{"A", ""}, {"B", "b"}, {"", ""}, {"", "u"}}},
        {R"([{"title": "A"}, 3, {"title": "C"}, {"other": 1}])", {{"A", ""}, {"C", ""}, {"", ""}}},
        {R"({"b": {"title": "B"}, "a": {"title": "A"}, "c": null, "d": 5})", {{"A", ""}, {"B", ""}}},
        {R"([{"title": "A"}])", {{"A", ""}}},
        {R"(7)", {}},
    };
    for (const auto& c : cases) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.node) + (inPlace ? " read in place" : " as a value"));
            const auto list = inPlace ? tintora::InspirationList::fromSnapshot(
                                            content_test::documentNode(c.node, "Inspiration"))
                                      : InspirationDataManager::getParsedModel(*Json::parse(c.node));
            Items items;
            for (std::size_t i = 0; i < list.size(); ++i)
                items.emplace_back(list[i]->strTitle, list[i]->strImageUrl);
            EXPECT_EQ(items, c.items);
            // Asking at() for the place just past the end gives null, so a caller can test the
            // result instead of the index.
            EXPECT_EQ(list.at(list.size()), nullptr);
        }
    }
}

// A list of 100,000 read in place: the strip has models made for the items it shows only,
// and shows the records at their places, near the start or far along.
TEST_F(InspirationDataTest, AHundredThousandInspirationsMakeModelsOnlyForTheItemsShown) {
    constexpr int kCount = 100000;
    // Building the link from the index lets a cell be checked against its position without keeping
    // 100,000 expected strings.
    auto link = [](long i) { return "https://i.test/" + std::to_string(i) + ".jpg"; };
    std::string node = "[";
    for (int i = 0; i < kCount; ++i)
        node += std::string(i ? ", " : "") + R"({"imageUrl": ")" + link(i) + R"(", "title": "T)" +
                std::to_string(i) + R"(", "description": "An example"})";
    node += "]";
    const auto list = tintora::InspirationList::fromSnapshot(content_test::documentNode(node, "Inspiration"));
    ASSERT_EQ(list.size(), std::size_t(kCount));
    EXPECT_EQ(list.modelsMade(), 0u) << "reading the list makes no model";

    auto strip = tintora::InspirationCollectionView::initWithFrame(platform::ui::Rect(0, 0, 375, 100));
    // The strip is given `list`, and the models it has made are counted through `list` itself
    // further down.
    strip->setArrDataSource(list);
    strip->reloadData();
    strip->layoutIfNeeded();
    // Checks that the visible cells start no earlier than `first` and that each shows its own
    // record's link. An ASSERT in here leaves the lambda, not the test.
    auto shows = [&](long first) {
        SCOPED_TRACE(first);
        const auto visible = strip->indexPathsForVisibleItems();
        ASSERT_FALSE(visible.empty());
        // Items come every 114 points, so four show at the start, at 24, 138, 252 and 366.
        // Scrolled along, the tail of the previous item shows as well, which makes five.
        EXPECT_LE(visible.size(), 5u);
        for (const auto& ip : visible) {
            auto cell = std::dynamic_pointer_cast<tintora::InspirationCollectionViewCell>(
                strip->cellForItemAtIndexPath(ip));
            ASSERT_TRUE(cell);
            EXPECT_GE(ip.item, first);
            EXPECT_EQ(cell->loadingLink, link(ip.item));
        }
    };
    shows(0);
    // Kept as the baseline, so that the models made after the jump can be told from those of the
    // first page.
    const std::size_t firstPage = list.modelsMade();
    EXPECT_GT(firstPage, 0u);
    EXPECT_LE(firstPage, strip->indexPathsForVisibleItems().size());

    // Far along the strip: those items' records, and models for them alone.
    const auto far = strip->layoutAttributesForItemAtIndexPath(platform::ui::IndexPath(0, 60000));
    ASSERT_TRUE(far);
    // Puts item 60000 at x = 24, as item 0 was at first. Item 59999 then covers -90 to 10 and is
    // still partly visible, hence the lower bound passed below.
    strip->setContentOffset({far->frame.x() - 24, 0}, false);
    strip->layoutIfNeeded();
    shows(59999);
    // A jump that made models for the items it passed over would go beyond this sum by tens of
    // thousands.
    EXPECT_LE(list.modelsMade(), firstPage + strip->indexPathsForVisibleItems().size());
    // Read after the count has been checked, because indexing the list hands out a model and could
    // add to it.
    EXPECT_EQ(list[60000]->strTitle, "T60000");
    strip->cancelImageLoads();
}

TEST_F(InspirationDataTest, AThumbnailThatNeverLoadsKeepsItsIndicatorAndCannotBeOpened) {
    // Counts selections and ignores their details; the count has to stay at 0.
    struct Delegate : tintora::CVInspirationDelegate {
        int selections = 0;
        void selectedItem(std::int64_t, platform::graphics::Rect,
                          const tintora::InspirationDataModelPtr&) override {
            ++selections;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto strip = tintora::InspirationCollectionView::initWithFrame(platform::ui::Rect(0, 0, 375, 100));
    strip->setCustomDelegate(delegate);
    // A link the loader refuses: its answer is a failure.
    strip->setArrDataSource(
        InspirationDataManager::getParsedModel(*Json::parse(R"([{"imageUrl": "http://i.test/1.jpg"}])")));
    strip->reloadData();
    strip->layoutIfNeeded();
    // Lets the loader's failure reach the cell first. Without this the indicator would be seen
    // running merely because the load was still pending.
    dispatch::settle();
    auto cell = std::dynamic_pointer_cast<tintora::InspirationCollectionViewCell>(
        strip->cellForItemAtIndexPath(platform::ui::IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    auto indicator = std::dynamic_pointer_cast<platform::ui::ActivityIndicatorView>(
        cell->contentView()->viewWithTag(tintora::InspirationCollectionViewCell::kActivityIndicatorTag));
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(cell->thumbImage->image(), nullptr) << "no placeholder over the indicator";
    // Calls the strip's selection handler directly, so the refusal has to come from the handler
    // and not from a tap that missed.
    strip->collectionViewDidSelectItemAtIndexPath(strip.get(), platform::ui::IndexPath(0, 0));
    EXPECT_EQ(delegate->selections, 0);
    strip->cancelImageLoads();
}

} // namespace
