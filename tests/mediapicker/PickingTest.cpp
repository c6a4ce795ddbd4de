// Picking in a test host with real touches on the virtual clock: the limit and its banner,
// the host's veto, replace mode, the image feed, removals, host-driven selection, the
// strip's reordering and library changes while the picker is open.

#include "PickerTestSupport.h"

#include "mediapicker/AlbumPickerTableViewController.h"
#include "mediapicker/CollectionViewCell.h"
#include "mediapicker/SelectedMediaCellCollectionViewCell.h"

#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Touch.h"

using namespace mediapicker;
using namespace picker_test;

namespace {

class PickingTest : public PickerTest {
protected:
    // `n` photos p00.jpg … in the library root, oldest first.
    void photos(int n, const std::string& folder = {}) {
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%02d.jpg", i);
            photo((folder.empty() ? "" : folder + "/") + name, kBase + i, 64, 48,
                  static_cast<std::uint8_t>(20 * i));
        }
        library().checkForChanges();
    }
    static std::string name(int i) {
        char n[32];
        std::snprintf(n, sizeof n, "p%02d.jpg", i);
        return n;
    }
};

} // namespace

TEST_F(PickingTest, LoadingPairComesOnceBeforeTheViewIsReady) {
    photos(2);
    showPicker();
    EXPECT_EQ(host->log, (std::vector<std::string>{"willStartLoading", "didEndLoading"}));
    EXPECT_EQ(picker->lblTitle->text(), "Select Photos");
    EXPECT_TRUE(picker->btnCamera->isHidden());
    EXPECT_EQ(picker->lblLimitationWarning->text(), "9 items at a time.");
}

TEST_F(PickingTest, TenthPickShowsTheBannerForThreeSeconds) {
    photos(10);
    showPicker();
    for (int i = 0; i < 9; ++i)
        tapCell(name(i));
    ASSERT_EQ(picker->dicPickedModel.size(), 9u);
    EXPECT_TRUE(host->limitation.empty());
    tapCell(name(9)); // 0.3 s pass inside
    EXPECT_EQ(picker->dicPickedModel.size(), 9u);
    EXPECT_EQ(host->limitation, std::vector<bool>{true});
    EXPECT_FALSE(picker->viewPhotoLimitationWarning->isHidden());
    run(2.6); // 2.9 s after the tap
    EXPECT_EQ(host->limitation, std::vector<bool>{true});
    run(0.2);
    EXPECT_EQ(host->limitation, (std::vector<bool>{true, false}));
    EXPECT_TRUE(picker->viewPhotoLimitationWarning->isHidden());
    run(5);
    EXPECT_EQ(host->limitation.size(), 2u);
    // The refused cell stays unpicked.
    EXPECT_FALSE(picker->photoManager->isSelected(idOf(name(9))));
}

// The banner rests at the top under a notch (a top inset over 20 points, the pad's 24 too) and
// 44 points higher under a plain status bar.
TEST_F(PickingTest, TheBannerRestsAtTheTopOnlyUnderANotch) {
    struct Case {
        platform::ui::DeviceProfile profile;
        double restY;
    };
    photos(3);
    for (const Case& c :
         {Case{platform::ui::DeviceProfile::phone(), -44}, Case{platform::ui::DeviceProfile::notch(), 0},
          Case{platform::ui::DeviceProfile::pad(), 0}}) {
        SCOPED_TRACE(c.profile.name);
        platform::ui::DeviceProfile::setCurrent(c.profile);
        showPicker(1, 1, 2);
        tapCell(name(0));
        tapCell(name(1));
        tapCell(name(2)); // refused: the banner slides in
        run(0.4);
        EXPECT_DOUBLE_EQ(picker->viewPhotoLimitationWarning->frame().origin.y, c.restY);
        run(3);
    }
    platform::ui::DeviceProfile::setCurrent(platform::ui::DeviceProfile::phone());
}

TEST_F(PickingTest, TwoRefusalsOneSecondApart) {
    photos(3);
    showPicker(1, 1, 2);
    tapCell(name(0));
    tapCell(name(1));
    tapCell(name(2));
    run(0.7);
    tapCell(name(2));
    EXPECT_EQ(host->limitation, (std::vector<bool>{true, true}));
    run(2.2); // the second slide-in ended 0.5 s after its tap; the hide starts 2 s later
    EXPECT_EQ(host->limitation, (std::vector<bool>{true, true}));
    run(0.6);
    EXPECT_EQ(host->limitation, (std::vector<bool>{true, true, false}));
    run(3);
    EXPECT_EQ(host->limitation.size(), 3u);
}

TEST_F(PickingTest, HostVetoOnTheFifthPick) {
    photos(6);
    showPicker();
    host->vetoAtCount = 4;
    for (int i = 0; i < 5; ++i)
        tapCell(name(i));
    EXPECT_EQ(host->askedWithCount, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(picker->dicPickedModel.size(), 4u);
    EXPECT_EQ(picker->selectedMedia->size(), 4u);
    EXPECT_FALSE(picker->photoManager->isSelected(idOf(name(4))));
    EXPECT_EQ(page()->iCount, 4);
}

TEST_F(PickingTest, ReplaceModeKeepsThePick) {
    photos(2);
    showPicker(1, 2, 9);
    EXPECT_EQ(picker->lblTitle->text(), "Replace Photo");
    tapCell(name(0));
    tapCell(name(0));
    EXPECT_EQ(picker->dicPickedModel.size(), 1u);
    EXPECT_TRUE(picker->photoManager->isSelected(idOf(name(0))));
    EXPECT_EQ(picker->selectedMediaNoFromIdentifier(idOf(name(0))), -1);
    EXPECT_TRUE(host->removed.empty());
}

// The replace picker offers no "Select All". Selecting every photo would mark them all, and in
// replace mode a tap on a marked photo keeps it marked and does nothing more: no photo could
// then be picked to replace the cell's until all were deselected again. The multiple picker
// offers it once the library has photos.
TEST_F(PickingTest, OnlyThePickerOfSeveralPhotosOffersSelectAll) {
    photos(3);
    for (auto [type, offered] : {std::pair{2L, false}, std::pair{1L, true}}) {
        SCOPED_TRACE(type);
        showPicker(1, type, 9);
        run(0.2);
        EXPECT_EQ(!picker->btnSelectAll->isHidden(), offered);
    }
    // What a marked photo does in replace mode, the reason above.
    showPicker(1, 2, 9);
    picker->selectItem(idOf(name(0)));
    tapCell(name(0));
    EXPECT_EQ(picker->dicPickedModel.size(), 1u);
    EXPECT_TRUE(host->feed.empty()) << "a tap on the marked photo feeds nothing to replace with";
}

// The collage's replace panel: the panel selects the cell's photo, the user picks another and
// the panel, fed its first image, selects that one alone. The add button counts one photo.
TEST_F(PickingTest, ReplacePickerCountsThePhotosPickedNow) {
    photos(3);
    showPicker(1, 2, 9);
    picker->selectItem(idOf(name(0)));
    tapCell(name(1));
    run(0.2);
    EXPECT_EQ(picker->lblCount->text(), "(2)");
    picker->selectItem(idOf(name(1)));
    EXPECT_EQ(picker->dicPickedModel.size(), 1u);
    EXPECT_EQ(picker->lblCount->text(), "(1)");
    picker->selectItem(std::nullopt);
    EXPECT_EQ(picker->lblCount->text(), "(0)");
}

TEST_F(PickingTest, FeedSendsDegradedThenFullOnTheMainThread) {
    photos(2);
    showPicker();
    tapCell(name(1));
    run(0.2);
    const std::string id = idOf(name(1));
    ASSERT_EQ(host->feed.size(), 2u);
    EXPECT_EQ(host->feed[0].first, "add:" + id);
    EXPECT_EQ(host->feed[1].first, "update:" + id);
    EXPECT_LT(host->feed[0].second->pixelWidth(), host->feed[1].second->pixelWidth());
    EXPECT_EQ(host->feed[1].second->pixelWidth(), 64); // fitted, never enlarged
    EXPECT_FALSE(host->calledOffMain);
}

TEST_F(PickingTest, FeedImageAfterAnUnpickIsDropped) {
    photos(2);
    showPicker();
    auto c = cellOf(name(0));
    ASSERT_TRUE(c);
    tapView(*c); // pick: the feed request starts; its results wait for the main queue
    const std::string id = idOf(name(0));
    picker->deselectItem(id); // the strip's cross, before any result came back
    run(0.5);
    EXPECT_EQ(host->removed, std::vector<std::string>{id});
    for (const auto& [what, image] : host->feed)
        EXPECT_NE(what.substr(what.find(':') + 1), id) << what;
}

// The replace picker selects the photo it was just fed again: the full image still comes.
TEST_F(PickingTest, SelectingAPickedPhotoAgainKeepsItsFeed) {
    photos(2);
    showPicker();
    auto c = cellOf(name(0));
    ASSERT_TRUE(c);
    tapView(*c); // pick: the feed request starts; its results wait for the main queue
    const std::string id = idOf(name(0));
    picker->selectItem(id);
    run(0.5);
    ASSERT_EQ(host->feed.size(), 2u);
    EXPECT_EQ(host->feed[0].first, "add:" + id);
    EXPECT_EQ(host->feed[1].first, "update:" + id);
    EXPECT_EQ(picker->dicPickedModel.size(), 1u);
    EXPECT_TRUE(picker->photoManager->isSelected(id));
}

TEST_F(PickingTest, RemovalsReachTheHostOnlyForStripItems) {
    photos(4);
    showPicker();
    for (int i = 0; i < 3; ++i)
        tapCell(name(i));
    tapCell(name(1)); // unpick from the page
    EXPECT_EQ(host->removed, std::vector<std::string>{idOf(name(1))});
    // The numbers follow the strip: the third pick is now second.
    EXPECT_EQ(picker->selectedMediaNoFromIdentifier(idOf(name(2))), 2);
    picker->deselectItem(idOf(name(0))); // the strip's cross
    run(0.2);
    EXPECT_EQ(host->removed, (std::vector<std::string>{idOf(name(1)), idOf(name(0))}));
    EXPECT_FALSE(picker->photoManager->isSelected(idOf(name(0))));
    tapCell(name(3));
    picker->clearSelections();
    run(0.2);
    EXPECT_EQ(host->removed.size(), 2u);
    EXPECT_TRUE(picker->dicPickedModel.empty());
    EXPECT_TRUE(picker->selectedMedia->empty());
    EXPECT_TRUE(picker->photoManager->dictSelection.empty());
    EXPECT_EQ(page()->iCount, 0);
}

TEST_F(PickingTest, HostSelectionFollowsLibraryOrder) {
    photos(3);
    showPicker();
    picker->imageSelectForIdentifiers({idOf(name(2)), idOf(name(0))});
    EXPECT_EQ(stripIds(), (std::vector<std::string>{idOf(name(0)), idOf(name(2))}));
    picker->selectItem(idOf(name(1)));
    EXPECT_EQ(stripIds(), std::vector<std::string>{idOf(name(1))});
    picker->selectItem(std::string("no-such-asset"));
    EXPECT_TRUE(picker->dicPickedModel.empty());
    EXPECT_TRUE(host->removed.empty());
}

TEST_F(PickingTest, SelectAllKeepsTheLimitAndFeedsEachPick) {
    photos(12);
    showPicker();
    picker->btnSelectAllPressed();
    run(0.5);
    ASSERT_EQ(picker->selectedMedia->size(), 9u);
    // In display order: newest first.
    EXPECT_EQ(stripIds().front(), idOf(name(11)));
    EXPECT_EQ(stripIds().back(), idOf(name(3)));
    EXPECT_EQ(host->limitation, std::vector<bool>{true});
    std::set<std::string> fed;
    for (const auto& [what, image] : host->feed)
        fed.insert(what.substr(what.find(':') + 1));
    EXPECT_EQ(fed.size(), 9u);
    EXPECT_EQ(picker->btnSelectAll->currentTitle(), "Select All");
    picker->btnSelectAllPressed(); // nothing more fits: the page stays as it is
    EXPECT_EQ(picker->selectedMedia->size(), 9u);
}

TEST_F(PickingTest, AnEmptyAlbumCountsAsAllSelected) {
    photos(1);
    showPicker();
    auto empty = std::make_shared<AlbumModel>();
    EXPECT_EQ(page()->getSelectionStateForAlbumModel(empty), 1);
    EXPECT_EQ(page()->iCount, 0);
    picker->selectionState(page()->selectionState);
    EXPECT_EQ(picker->btnSelectAll->currentTitle(), "Deselect All");
    // The page's own album of one unpicked photo offers select-all, which picks it.
    EXPECT_EQ(page()->getSelectionStateForAlbumModel(page()->albumModel), 0);
    page()->btnSelectionPressed();
    EXPECT_EQ(page()->selectionState, 1);
    EXPECT_TRUE(picker->photoManager->isSelected(idOf(name(0))));
}

TEST_F(PickingTest, DraggingTheThirdToTheFrontRenumbers) {
    photos(3);
    showPicker();
    for (int i = 0; i < 3; ++i)
        tapCell(name(i));
    run(0.5);
    window->layoutIfNeeded();
    auto strip = picker->selectedMediaCollectionView;
    auto third = strip->cellForItemAtIndexPath({0, 2});
    auto first = strip->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(third && first);
    const auto from = third->convertPointTo(third->bounds().center(), nullptr);
    const auto to = first->convertPointTo({4, first->bounds().height() / 2}, nullptr);
    window->injectTouch(1, ui::TouchPhase::Began, from);
    advance(0.6);
    for (int i = 1; i <= 10; ++i) {
        advance(1.0 / 60);
        window->injectTouch(1, ui::TouchPhase::Moved,
                            {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    window->injectTouch(1, ui::TouchPhase::Ended, to);
    run(0.3);
    EXPECT_EQ(stripIds(), (std::vector<std::string>{idOf(name(2)), idOf(name(0)), idOf(name(1))}));
    EXPECT_EQ(picker->selectedMediaNoFromIdentifier(idOf(name(2))), 1);
    EXPECT_EQ(picker->selectedMediaNoFromIdentifier(idOf(name(1))), 3);
}

TEST_F(PickingTest, DeletedPickedFileIsDroppedAndTheAlbumKept) {
    photo("a.jpg", kBase);
    for (int i = 0; i < 3; ++i)
        photo("Trips/t" + std::to_string(i) + ".jpg", kBase + 10 + i);
    library().checkForChanges();
    showPicker();
    auto trips = picker->slideBarView->barItemViewArray.at(1);
    picker->slideBarView->tapAt(trips->frame().center());
    run(0.3);
    ASSERT_EQ(page()->albumModel->getAlbumName(), "Trips");
    tapCell("t0.jpg");
    tapCell("t1.jpg");
    const std::string gone = idOf("t0.jpg");
    fs::remove(lib / "Trips/t0.jpg");
    library().checkForChanges();
    run(0.5);
    EXPECT_EQ(host->removed, std::vector<std::string>{gone});
    EXPECT_EQ(stripIds(), std::vector<std::string>{idOf("t1.jpg")});
    EXPECT_EQ(page()->albumModel->getAlbumName(), "Trips");
    EXPECT_EQ(picker->slideBarView->selectedIndex(), 1);
}

namespace {

std::uint32_t pickingPngCrc(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header declares `side` x `side` pixels and which holds no picture data.
std::vector<std::uint8_t> pngDeclaring(std::uint32_t side) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<std::uint8_t>(x >> s));
    };
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
        be32(out, static_cast<std::uint32_t>(body.size()));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        be32(out, pickingPngCrc(typed.data(), typed.size()));
    };
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, side);
    be32(ihdr, side);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IEND", {});
    return out;
}

class UnreadablePickTest : public PickingTest {
protected:
    // A good photo, a JPEG cut off halfway and a PNG declaring 100000² pixels.
    void SetUp() override {
        PickingTest::SetUp();
        photo("good.jpg", kBase + 3);
        auto jpeg = gfx::ImageCodec::jpegData(solidImage(200, 150, {200, 40, 40}), 0.9);
        jpeg.resize(jpeg.size() / 2);
        writeBytes(lib / "cut.jpg", jpeg);
        setFileTime(lib / "cut.jpg", kBase + 2);
        writeBytes(lib / "huge.png", pngDeclaring(100000));
        setFileTime(lib / "huge.png", kBase + 1);
        library().checkForChanges();
        showPicker();
        // Picked one after the other before any image came back: one alert counts both.
        for (const char* file : {"good.jpg", "cut.jpg", "huge.png"}) {
            auto c = cellOf(file);
            ASSERT_TRUE(c) << file;
            tapView(*c);
        }
        run(0.5);
    }
    std::vector<std::string> fedIds() const {
        std::vector<std::string> out;
        for (const auto& [what, image] : host->feed)
            if (what.starts_with("update:")) out.push_back(what.substr(7));
        return out;
    }
};

} // namespace

// Photos the collage cannot read are not kept picked in silence: the import's table says
// so, and its answer leaves the strip and the host's photos the same.
TEST_F(UnreadablePickTest, TheTableNamesThePhotosThatCannotBeReadAndContinueDropsThem) {
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "Unsupported Files!");
    EXPECT_EQ(shown->message(),
              "There are some unsupported files. You can continue without these unsupported files.");
    ASSERT_EQ(shown->actions().size(), 2u);
    EXPECT_EQ(shown->actions()[0]->title(), "Continue");
    EXPECT_EQ(shown->actions()[1]->title(), "Cancel");
    EXPECT_EQ(fedIds(), std::vector<std::string>{idOf("good.jpg")});

    shown->chooseAction(shown->actions()[0]);
    run(0.5);
    EXPECT_EQ(stripIds(), std::vector<std::string>{idOf("good.jpg")});
    EXPECT_EQ(picker->dicPickedModel.size(), 1u);
    EXPECT_FALSE(picker->photoManager->isSelected(idOf("cut.jpg")));
    EXPECT_FALSE(alert());
}

TEST_F(UnreadablePickTest, CancelUnpicksEveryPhotoAndTellsTheHost) {
    auto shown = alert();
    ASSERT_TRUE(shown);
    shown->chooseAction(shown->actions()[1]);
    run(0.5);
    EXPECT_TRUE(stripIds().empty());
    EXPECT_TRUE(picker->dicPickedModel.empty());
    auto removed = host->removed;
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> all = {idOf("good.jpg"), idOf("cut.jpg"), idOf("huge.png")};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(removed, all);
}

TEST_F(PickingTest, AnUnreadablePhotoAlonePromptsForAnotherFile) {
    auto jpeg = gfx::ImageCodec::jpegData(solidImage(200, 150, {200, 40, 40}), 0.9);
    jpeg.resize(jpeg.size() / 2);
    writeBytes(lib / "cut.jpg", jpeg);
    library().checkForChanges();
    showPicker();
    tapCell("cut.jpg");
    run(0.5);
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "Unsupported File!");
    EXPECT_EQ(shown->message(), "Please choose another file to continue.");
    ASSERT_EQ(shown->actions().size(), 1u);
    EXPECT_EQ(shown->actions()[0]->title(), "OK");
    shown->chooseAction(shown->actions()[0]);
    run(0.5);
    EXPECT_TRUE(stripIds().empty());
    EXPECT_TRUE(picker->dicPickedModel.empty());
    EXPECT_FALSE(alert());
}

namespace {
// Records what the album list asks and tells.
class RecordingAlbumDelegate : public AlbumPickerDelegate {
public:
    void pickedAlbumWithAlbumModel(const AlbumModelPtr& album) override {
        picked.push_back(album->getAlbumName());
    }
    std::optional<platform::graphics::Font> fontsForKey(const std::string& key) override {
        keys.push_back(key);
        return platform::graphics::Font::systemFont(14);
    }
    std::vector<std::string> picked, keys;
};
} // namespace

TEST_F(PickingTest, AlbumListMarksTheFirstAlbumAndAsksForItsFonts) {
    photos(2, "Trips");
    photos(1);
    showWindow();
    auto manager = PhotoManager::photoManagerWithType(1, nullptr);
    ASSERT_GE(manager->getAlbumCount(), 2);
    auto delegate = std::make_shared<RecordingAlbumDelegate>();
    auto page =
        AlbumPickerTableViewController::initWithStoryBoard(PickerStoryboard::create(), manager, delegate);
    ASSERT_TRUE(page);
    auto root = ui::make<ui::ViewController>();
    window->setRootViewController(root);
    root->presentViewController(page, false);
    window->layoutIfNeeded();
    run(0.3);
    // 0.1 s after loading, the first album is chosen and reported; its row asks for the bold font.
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_EQ(delegate->picked[0], manager->getAlbumModelAtIndex(0)->getAlbumName());
    window->layoutIfNeeded();
    EXPECT_NE(std::find(delegate->keys.begin(), delegate->keys.end(), "Raleway-Bold:14"),
              delegate->keys.end());
    EXPECT_NE(std::find(delegate->keys.begin(), delegate->keys.end(), "Raleway-Medium:14"),
              delegate->keys.end());
    // Rows are as high as 16 % of the root screen's width (rounded up).
    EXPECT_EQ(page->flImageWidth, std::ceil(0.16 * root->view()->bounds().width()));
}

namespace {
// Counts the album broadcasts it hears.
class CountingSubscriber : public MediaPickerBroadcastProtocol {
public:
    void mediaPickerSelectedAlbum(VRNMediaPickerController*, const AlbumModelPtr& album) override {
        albums.push_back(album ? album->getAlbumName() : "");
    }
    std::vector<std::string> albums;
};
} // namespace

TEST_F(PickingTest, BroadcastsReachSubscribersInOrderUntilTheyLeave) {
    photos(2);
    showPicker();
    auto first = std::make_shared<CountingSubscriber>(), second = std::make_shared<CountingSubscriber>();
    picker->subscribe(first);
    picker->subscribe(second);
    auto album = picker->photoManager->getAlbumModelAtIndex(0);
    std::vector<CountingSubscriber*> heard;
    picker->broadcastSelector([&](MediaPickerBroadcastProtocol& s) {
        heard.push_back(static_cast<CountingSubscriber*>(&s));
        s.mediaPickerSelectedAlbum(picker.get(), album);
    });
    EXPECT_EQ(heard, (std::vector<CountingSubscriber*>{first.get(), second.get()}));
    picker->removeSubscription(first);
    picker->broadcastSelector(
        [&](MediaPickerBroadcastProtocol& s) { s.mediaPickerSelectedAlbum(picker.get(), album); });
    EXPECT_EQ(first->albums.size(), 1u);
    EXPECT_EQ(second->albums.size(), 2u);
    // The identifiers of picked items, in the items' order.
    tapCell(name(1));
    tapCell(name(0));
    EXPECT_EQ(VRNMediaPickerController::getSelectedMediaIdentifiers(*picker->selectedMedia),
              (std::vector<std::string>{idOf(name(1)), idOf(name(0))}));
}

TEST_F(PickingTest, PhotoCellsKeepTheShadedStripWithoutDurationOrGlyph) {
    photos(1);
    showPicker();
    auto cell = std::dynamic_pointer_cast<mediapicker::CollectionViewCell>(cellOf(name(0)));
    ASSERT_TRUE(cell);
    // The grid cell: the strip shaded with the host's picture, no time and no video glyph.
    EXPECT_FALSE(cell->durationUIView->isHidden());
    EXPECT_TRUE(
        cell->durationUIView->backgroundColor().value_or(platform::graphics::Color::clear()).isPattern());
    EXPECT_TRUE(cell->lblVideoLength->isHidden());
    EXPECT_TRUE(cell->imageMediaType->isHidden());
    // The picked strip's cell: the same shade, the type icon transparent and no time.
    tapCell(name(0));
    window->layoutIfNeeded();
    std::shared_ptr<SelectedMediaCellCollectionViewCell> picked;
    for (const auto& c : picker->selectedMediaCollectionView->visibleCells())
        if (auto p = std::dynamic_pointer_cast<SelectedMediaCellCollectionViewCell>(c)) picked = p;
    ASSERT_TRUE(picked);
    EXPECT_FALSE(picked->viewMediaDuration->isHidden());
    EXPECT_TRUE(picked->viewMediaDuration->backgroundColor()
                    .value_or(platform::graphics::Color::clear())
                    .isPattern());
    EXPECT_TRUE(picked->selectedAssetDuartion->isHidden());
    EXPECT_EQ(picked->imgViewMediaType->alpha(), 0);
}
