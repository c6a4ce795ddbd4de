// The picker's fixed rules, each as a table of cases.

#include "PickerTestSupport.h"

#include "mediapicker/AlbumModel.h"
#include "mediapicker/AlbumPickerTableViewController.h"
#include "mediapicker/CameraPresenter.h"
#include "mediapicker/DLBottomTrackerView.h"
#include "mediapicker/DLSlideBarView.h"
#include "mediapicker/DLTitleBarItemView.h"
#include "mediapicker/MediaCollectionViewController.h"
#include "mediapicker/PickerColorCategory.h"
#include "mediapicker/PickerDownloadProgress.h"
#include "mediapicker/SelectedMediaCollectionView.h"
#include "mediapicker/VRTimeLabel.h"
#include "platform/photos/Camera.h"
#include "platform/ui/Screen.h"

using namespace mediapicker;
using namespace picker_test;

// Feeds the picker's fixed rules literal inputs and compares the results with literal answers,
// then builds a real slide bar on a test window and checks its layout. Most table tests loop over
// a local array of cases, and many stream the input into the failure text so that a broken row can
// be found. The slide bar tests go through the fixture's `bar` helper, then select, swipe or tap
// and read frames back. Those expected frames come from measured title rectangles, because title
// widths depend on the font.
TEST(PickerTables, GridGeometry) {
    struct Case {
        double width;
        bool pad;
        double side, gap, row;
    } cases[] = {
        {320, false, 78, 2, 3.2}, {375, false, 92, 2, 3.75}, {414, false, 101, 3, 4.14},
        {768, true, 130, 29, 30}, {1024, true, 174, 38, 30},
    };
    for (const auto& c : cases) {
        // One number is passed for both lengths, so the table does not show which of them a result
        // depends on. The cells fill the width: four of 78 and three gaps of 2 take 318 of 320,
        // and on a pad five of 130 and four gaps of 29 take 766 of 768.
        auto g = MediaCollectionViewController::geometry(c.width, c.width, c.pad);
        EXPECT_EQ(g.itemSide, c.side) << c.width;
        EXPECT_EQ(g.interitemSpacing, c.gap) << c.width;
        // Phone rows are 1% of the width apart (375 gives 3.75) and pad rows a flat 30. Such
        // fractions have no exact binary form, hence the tolerance here and the exact checks
        // above.
        EXPECT_NEAR(g.lineSpacing, c.row, 1e-9) << c.width;
    }
}

TEST(PickerTables, FooterTexts) {
    struct Case {
        std::int64_t p, v;
        const char* text;
    } cases[] = {{0, 0, "No Media"},          {0, 1, "1 Video"},    {0, 3, "3 Videos"},
                 {1, 0, "1 Photo"},           {12, 0, "12 Photos"}, {1, 2, "2 Videos & 1 Photo"},
                 {5, 1, "1 Video & 5 Photos"}};
    // Photos are the first argument, yet videos come first in the text: (1, 2) gives "2 Videos & 1
    // Photo". Each half takes its plural from its own count, and a zero half is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(MediaCollectionViewController::footerText(c.p, c.v), c.text);
}

TEST(PickerTables, TimeTexts) {
    struct Case {
        std::int32_t s;
        const char* label;
    } labels[] = {
        {59, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {36000, "10:00:00"}, {3725, "01:02:05"}};
    // The hour field appears only from 3600 on, and each field is padded to two digits: 3725 is 1
    // × 3600 + 2 × 60 + 5, so "01:02:05".
    for (const auto& c : labels)
        EXPECT_EQ(VRTimeLabel::timeText(c.s), c.label);
    struct StripCase {
        std::int32_t s;
        const char* text;
    } strip[] = {{45, "45 s"}, {125, "2:5"}, {3605, "1:0:5"}, {65, "1:5"}};
    // The strip has a format of its own, without padding: 125 is 2 × 60 + 5 and reads "2:5", while
    // a time under a minute is written with its unit.
    for (const auto& c : strip)
        EXPECT_EQ(SelectedMediaCollectionView::setTime(c.s), c.text);
    // The model's duration text does not wrap minutes into hours.
    ph::Asset::Properties p;
    p.localIdentifier = "v";
    p.mediaType = ph::MediaType::Video;
    // 62 whole minutes are 3720 seconds and leave 5.7, so the expected "05" also proves that the
    // fraction is cut off, not rounded.
    p.duration = 3725.7;
    EXPECT_EQ(MediaModel::initMediaModelWithPHAsset(std::make_shared<ph::Asset>(p))->getVedioDurationString(),
              "62:05");
    // The duration stays at 3725.7, so the missing text below can only come from the media type.
    p.mediaType = ph::MediaType::Image;
    EXPECT_FALSE(
        MediaModel::initMediaModelWithPHAsset(std::make_shared<ph::Asset>(p))->getVedioDurationString());
}

TEST(PickerTables, HexColours) {
    auto c = PickerColorCategory::colorWithHexaValue("FC6767", 1);
    // Each pair of hex digits is one channel out of 255: FC is 252 and 67 is 103.
    EXPECT_NEAR(c.red, 252 / 255.0, 1e-9);
    EXPECT_NEAR(c.green, 103 / 255.0, 1e-9);
    EXPECT_NEAR(c.blue, 103 / 255.0, 1e-9);
    // The leading "#" is not skipped. The result is black, and the alpha passed in is still kept.
    auto hash = PickerColorCategory::colorWithHexaValue("#FC6767", 0.5);
    EXPECT_EQ(hash.red + hash.green + hash.blue, 0);
    EXPECT_EQ(hash.alpha, 0.5);
    auto pink = PickerColorCategory::colorWithHexaValue("EC008C", 1);
    EXPECT_NEAR(pink.red, 236 / 255.0, 1e-9);
    EXPECT_EQ(pink.green, 0);
}

TEST(PickerTables, ProgressTexts) {
    struct Case {
        double p;
        const char* text;
    } cases[] = {{0.004, "Processing..."}, {0.07, "07 %"}, {0.5, "50 %"}, {1, "100 %"}};
    // Below one percent a word stands in for the number (0.004), and single digits are padded, so
    // 0.07 reads "07 %".
    for (const auto& c : cases)
        EXPECT_EQ(PickerDownloadProgress::progressText(c.p), c.text) << c.p;
}

TEST(PickerTables, StripMoveIsAMove) {
    struct Case {
        std::int64_t from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D"}}, {3, 0, {"D", "A", "B", "C"}},  {1, 1, {"A", "B", "C", "D"}},
        {3, 4, {"A", "B", "C", "D"}}, {-1, 2, {"A", "B", "C", "D"}},
    };
    // Moving 0 to 2 takes A out, leaving B C D, and puts it back at index 2: B C A D. A swap would
    // give C B A D. An index below zero or equal to the count (3 to 4 in a list of four) leaves
    // the order alone.
    for (const auto& c : cases) {
        auto strip = SelectedMediaCollectionView::create();
        auto list = std::make_shared<MediaList>();
        for (const char* id : {"A", "B", "C", "D"}) {
            ph::Asset::Properties p;
            p.localIdentifier = id;
            p.mediaType = ph::MediaType::Image;
            list->push_back(Media::initMediaWithPHAsset(std::make_shared<ph::Asset>(p)));
        }
        // The strip works on this same shared list, not a copy, so the move can be read from
        // `list` afterwards. Each case needs a new list for that reason.
        strip->setSelectedMedia(list);
        strip->swapMusicPropertyFirstIndex(c.from, c.to);
        std::vector<std::string> got;
        for (const auto& m : *list)
            got.push_back(*m->getMediaIdentifier());
        EXPECT_EQ(got, c.expected) << c.from << " -> " << c.to;
    }
}

TEST(PickerTables, AlertTable) {
    struct Case {
        bool imported;
        std::int64_t u, c;
        const char* title;
        const char* messageStart;
        std::vector<std::string> buttons;
    } cases[] = {
        {true,
         1,
         1,
         "Inaccessible Files!",
         "There is an unsupported file and an iCloud file.",
         {"Continue Anyway", "Retry", "Cancel"}},
        {true, 0, 1, "", "iCloud downloading was not successful", {"Continue", "Retry", "Cancel"}},
        {true,
         2,
         0,
         "Unsupported Files!",
         "There are some unsupported files. You can continue",
         {"Continue", "Cancel"}},
        {false,
         1,
         2,
         "Inaccessible Files!",
         "Please choose another file since there is an unsupported file.\n",
         {"Cancel", "Retry"}},
        {false, 0, 1, "", "iCloud downloading was not successful", {"Cancel", "Retry"}},
        {false, 1, 0, "Unsupported File!", "Please choose another file to continue.", {"OK"}},
    };
    for (const auto& c : cases) {
        // `u` counts unsupported files and `c` iCloud files. With `imported` true the choices
        // start with a way to continue; with it false there is none, and "Retry" is offered only
        // when an iCloud file is involved.
        auto a = VRNMediaPickerController::alertTextFor(c.imported, c.u, c.c);
        EXPECT_EQ(a.title, c.title);
        // `rfind` with position 0 can match only at the start, so this is a prefix test and the
        // rest of the message is left open.
        EXPECT_EQ(a.message.rfind(c.messageStart, 0), 0u) << a.message;
        EXPECT_EQ(a.buttons, c.buttons);
    }
    // The singular and plural endings lie beyond the prefixes in the table, so they are looked up
    // separately.
    EXPECT_NE(VRNMediaPickerController::alertTextFor(true, 0, 1).message.find("without the iCloud file."),
              std::string::npos);
    EXPECT_NE(VRNMediaPickerController::alertTextFor(true, 0, 2).message.find("without these iCloud files."),
              std::string::npos);
}

TEST(PickerTables, CameraMediaTypes) {
    auto& camera = CameraPresenter::sharedInstance();
    struct Case {
        std::int64_t type;
        std::vector<std::string> kinds;
    } cases[] = {
        {0, {"public.movie", "public.image"}}, {1, {"public.image"}}, {2, {"public.movie"}}, {5, {}}};
    for (const auto& c : cases) {
        // The presenter is shared by the whole process and reads this field in the call below, so
        // it must be set first. It keeps the last value, 5, after the test.
        camera.mediaType = c.type;
        EXPECT_EQ(camera.setMediaType(), c.kinds) << c.type;
    }
}

TEST(PickerTables, AlbumListRowHeights) {
    EXPECT_EQ(AlbumPickerTableViewController::rowHeight(375, false), 60);
    EXPECT_EQ(AlbumPickerTableViewController::rowHeight(768, true), 54);
}

class SlideBarTest : public uitest::WidgetTest {
protected:
    // Items and tracker must be in place before `rebuildTabbar`, which lays them out. The sizes
    // given here are only starting values: the rebuild replaces the 150-point items and the 10 ×
    // 20 tracker.
    std::shared_ptr<DLSlideBarView> bar(const std::vector<std::string>& titles) {
        auto b = ui::make<DLSlideBarView>(gfx::Rect(0, 0, 375, 44));
        window->addSubview(b);
        auto config = std::make_shared<DLTitleBarItemConfiguration>();
        std::vector<ui::ViewPtr> items;
        for (const auto& t : titles)
            items.push_back(DLTitleBarItemView::initWithFrame(gfx::Rect(0, 0, 150, 44), t, config));
        b->setBarItemViewArray(items);
        auto tracker = ui::make<DLBottomTrackerView>(gfx::Rect(0, 0, 10, 20));
        tracker->bottomPadding = 20;
        b->setTrackerView(tracker);
        b->rebuildTabbar();
        return b;
    }
    static DLTitleBarItemView& item(DLSlideBarView& b, int i) {
        // The cast is unchecked and holds because `bar` puts only title items in the array. The
        // index must be in range too.
        return static_cast<DLTitleBarItemView&>(*b.barItemViewArray[static_cast<std::size_t>(i)]);
    }
};

TEST_F(SlideBarTest, CentresShortRowsAndPlacesTheTracker) {
    auto b = bar({"Recents", "Trips", "Favorites"});
    const double content = b->scrollView->contentSize().width;
    // The free width is split evenly, and the offset is the negative inset: a 235-point row would
    // get an inset of 70 and an offset of -70.
    EXPECT_NEAR(b->scrollView->contentInset().left, (375 - content) / 2, 1e-9);
    EXPECT_NEAR(b->scrollView->contentOffset().x, -(375 - content) / 2, 1e-9);
    // Items are 30 points apart and as wide as their titles.
    EXPECT_NEAR(item(*b, 1).frame().origin.x, item(*b, 0).frame().maxX() + 30, 1e-9);
    EXPECT_LT(item(*b, 1).frame().width(), item(*b, 0).frame().width());
    // The pill: 30 × 26 with radius 13 until the first selection, in the middle of the bar.
    auto& t = static_cast<DLBottomTrackerView&>(*b->trackerView);
    EXPECT_EQ(t.frame().size, (gfx::Size{30, 26}));
    EXPECT_EQ(t.cornerRadius(), 13);
    EXPECT_EQ(t.animeTime, 0);
    // The animation time becomes 0.3 only with this first selection, so the pill does not slide in
    // from the middle of the bar.
    b->setSelectedIndex(0);
    EXPECT_EQ(t.animeTime, 0.3);
    auto label0 = item(*b, 0).titleLabel;
    // The label's bounds are converted to the scroll view's space, in which the pill's frame is
    // given. The pill reaches 10 points past the title on each side, hence -10 and +20.
    auto r0 = label0->convertRectTo(label0->bounds(), b->scrollView.get());
    EXPECT_NEAR(t.frame().origin.x, r0.origin.x - 10, 1e-9); // the first selection is immediate
    EXPECT_NEAR(t.frame().width(), r0.width() + 20, 1e-9);
}

TEST_F(SlideBarTest, HalfwaySwipeAndOutOfRangeTarget) {
    auto b = bar({"Recents", "Trips"});
    b->setSelectedIndex(0);
    auto& t = static_cast<DLBottomTrackerView&>(*b->trackerView);
    auto rect = [&](int i) {
        auto l = item(*b, i).titleLabel;
        return l->convertRectTo(l->bounds(), b->scrollView.get());
    };
    // Halfway, position and width are the means of the two titles' values: widths of 60 and 40
    // would give 50 + 20 = 70.
    b->switchingFromIndex(0, 1, 0.5f);
    EXPECT_NEAR(t.frame().width(), (rect(0).width() + rect(1).width()) / 2 + 20, 1e-9);
    EXPECT_NEAR(t.frame().origin.x, (rect(0).origin.x + rect(1).origin.x) / 2 - 10, 1e-9);
    const auto blended = item(*b, 0).titleLabel->textColor();
    // The two title colours have red values of 125 and 56, so both titles meet at 90.5 / 255.
    EXPECT_NEAR(blended.red, (125 + 56) / 2.0 / 255, 1e-6);
    EXPECT_NEAR(item(*b, 1).titleLabel->textColor().red, blended.red, 1e-6);
    // Past the last page: the pill moves by that fraction of its title's width.
    b->setSelectedIndex(1);
    // Lets the 0.3-second selection animation finish before the next swipe is measured.
    advance(0.5);
    // With two items, index 2 has no title to blend towards, so the width stays that of the last
    // title.
    b->switchingFromIndex(1, 2, 0.25f);
    EXPECT_NEAR(t.frame().origin.x, rect(1).origin.x + rect(1).width() * 0.25 - 10, 1e-9);
    EXPECT_NEAR(t.frame().width(), rect(1).width() + 20, 1e-9);
    // An index equal to the count deselects and marks nothing.
    b->setSelectedIndex(2);
    EXPECT_FALSE(item(*b, 1).selected());
    EXPECT_EQ(b->selectedIndex(), 2);
}

TEST_F(SlideBarTest, TapBetweenTitlesSelectsNothing) {
    struct Recorder : DLSlideBarViewDelegate {
        std::vector<std::int64_t> taps;
        void slideBarDidSelect(DLSlideBarView*, std::int64_t index) override { taps.push_back(index); }
    };
    auto b = bar({"Recents", "Trips"});
    auto rec = std::make_shared<Recorder>();
    b->delegate = rec;
    // Items are 30 points apart, so 15 past the first one is the middle of the gap.
    const auto gapX = item(*b, 0).frame().maxX() + 15;
    b->tapAt({gapX, 22});
    EXPECT_TRUE(rec->taps.empty());
    b->tapAt(item(*b, 1).frame().center());
    // The list holds both taps' results, so a single entry also shows that the first tap reported
    // nothing.
    EXPECT_EQ(rec->taps, std::vector<std::int64_t>{1});
    EXPECT_TRUE(item(*b, 1).selected());
}
