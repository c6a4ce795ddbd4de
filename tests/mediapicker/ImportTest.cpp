// Importing after Done against a real folder library and a loopback server for cloud-only
// photos: strip order, downloads with progress, offline failures, retry, unsupported
// videos and cancel.

#include "PickerTestSupport.h"
#include "tests/support/platform/RealTimeBound.h"

#include "mediapicker/CollectionViewCell.h"

#include "mediapicker/ReachabilityNotification.h"
#include "platform/foundation/NotificationCenter.h"

#include <chrono>

using namespace mediapicker;
using namespace picker_test;

namespace {

class ImportTest : public PickerTest {
protected:
    // Names of the photos handed to the host in one delivery, in order. A run that never happened
    // gives an empty list, so the comparison fails instead of reading past the end.
    std::vector<std::string> deliveredNames(std::size_t run = 0) {
        std::vector<std::string> out;
        if (run < host->delivered.size())
            for (const auto& m : host->delivered[run])
                out.push_back(m->getAsset()->originalFilename());
        return out;
    }
    // Runs the main queue until `done` holds (a download runs on its own threads meanwhile).
    template <class F> bool runMainUntil(F done) {
        // The limit is real time, because the server and the download threads do not follow the
        // time that the main queue is advanced by. On timeout the result is false, so callers
        // assert on it.
        const auto end = std::chrono::steady_clock::now() + platform_test::realTimeBound(20);
        while (std::chrono::steady_clock::now() < end) {
            // Due work runs before the condition is tested, so results already posted by other
            // threads are seen in the same round.
            platform::foundation::RunLoop::main().runDue();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Presses the alert's button with this title, then runs the queue so that its effects are
    // visible to the caller. A missing alert or button is recorded as a failure, which ends this
    // helper but not the calling test.
    void chooseAlertButton(const std::string& title) {
        auto a = alert();
        ASSERT_TRUE(a);
        for (const auto& action : a->actions())
            if (action->title() == title) {
                a->chooseAction(action);
                run(0.5);
                return;
            }
        ADD_FAILURE() << "no button " << title;
    }
};

} // namespace

TEST_F(ImportTest, LocalPhotosArriveUprightInStripOrder) {
    photo("a.jpg", kBase, 40, 30);
    photo("b.jpg", kBase + 1, 40, 30);
    photo("c.jpg", kBase + 2, 40, 30);
    library().checkForChanges();
    showPicker();
    tapCell("a.jpg");
    tapCell("b.jpg");
    tapCell("c.jpg");
    // Despite its name the call moves an item rather than exchanging two: a, b, c becomes c, a, b,
    // where an exchange would give c, b, a.
    picker->selectedMediaCollectionView->swapMusicPropertyFirstIndex(2, 0); // c to the front
    picker->btnDonePressed();
    run(0.5);
    ASSERT_EQ(host->delivered.size(), 1u);
    EXPECT_EQ(deliveredNames(), (std::vector<std::string>{"c.jpg", "a.jpg", "b.jpg"}));
    for (const auto& m : host->delivered[0]) {
        EXPECT_EQ(m->fetchCompletionStatus, 0);
        ASSERT_TRUE(m->getMediaImage());
        EXPECT_EQ(m->getMediaImage()->orientation(), gfx::Orientation::Up);
        EXPECT_EQ(m->getMediaImage()->pixelWidth(), 40);
    }
    // After a delivery the picker must be ready for another round: overlay gone, picks, strip and
    // import run emptied, and Done accepting taps again.
    EXPECT_TRUE(picker->viewProgress->isHidden());
    EXPECT_TRUE(picker->dicPickedModel.empty());
    EXPECT_TRUE(picker->selectedMedia->empty());
    EXPECT_TRUE(picker->importRun->arrPickedModel.empty());
    EXPECT_TRUE(picker->btnDone->userInteractionEnabled);
}

TEST_F(ImportTest, CloudPhotoShowsRisingProgressThenArrives) {
    CloudServer server;
    photo("a.jpg", kBase);
    cloudPhoto("sky.jpg", server, kBase + 5, 640, 480);
    library().checkForChanges();
    showPicker(1, 1, 9, /*feed=*/false); // no collage host: nothing asks for the picture before Done
    auto cloudCell = std::dynamic_pointer_cast<mediapicker::CollectionViewCell>(cellOf("sky.jpg"));
    ASSERT_TRUE(cloudCell);
    EXPECT_FALSE(cloudCell->imgViewCloud->isHidden());
    // Its thumbnail comes from the cloud; the original stays there until it is imported.
    ASSERT_TRUE(runMainUntil([&] { return cloudCell->imgViewImagIcon->image() != nullptr; }));
    // The thumbnail alone already costs at least one request, which is why the import's own
    // request is counted from a baseline taken later.
    EXPECT_GE(server.requests("sky.jpg"), 1);
    EXPECT_TRUE(fs::exists(lib / "sky.jpg.cloud.json"));
    EXPECT_FALSE(fs::exists(lib / "sky.jpg"));
    tapCell("sky.jpg");
    run(0.5); // the strip's thumbnail
    // Taken after the cell's and the strip's thumbnails have been fetched, so any increase from
    // here on belongs to the import.
    const int beforeImport = server.requests("sky.jpg");
    EXPECT_FALSE(fs::exists(lib / "sky.jpg")); // picking alone brings nothing in
    EXPECT_EQ(picker->viewProgress->lblHeader1->text(), "IMPORTING");
    // Small pieces and a closed gate hold the download partway, so progress between 0 and 1 can be
    // observed reliably. Both must be set before Done starts the request.
    server.chunkSize = 4096;
    server.closeGate();
    picker->btnDonePressed();
    // Waits for the server's side first; the loop after it then runs the main queue until that
    // piece shows up as progress.
    server.waitForFirstPiece();
    ASSERT_TRUE(runMainUntil([&] {
        return !picker->viewProgress->isHidden() &&
               picker->viewProgress->viewDownloadProgress->progress() > 0;
    }));
    const float early = picker->viewProgress->viewDownloadProgress->progress();
    EXPECT_EQ(picker->viewProgress->lblHeader1->text(), "DOWNLOADING");
    EXPECT_EQ(picker->viewProgress->lblHeader2->text(), "from iCloud");
    EXPECT_FALSE(picker->viewProgress->btnCancel->isHidden());
    EXPECT_GT(early, 0.f);
    EXPECT_LT(early, 1.f);
    // The rest of the file can flow only now; everything that needs a half-finished download has
    // been checked above.
    server.openGate();
    run(0.5);
    EXPECT_EQ(picker->viewProgress->viewDownloadProgress->progress(), 1.f);
    ASSERT_EQ(deliveredNames(), std::vector<std::string>{"sky.jpg"});
    // The stored photo is 640 wide, but the delivered picture is 256: this test sets no image
    // size, and the import brings the original to disk while handing over a smaller picture.
    EXPECT_EQ(host->delivered[0][0]->getMediaImage()->pixelWidth(), 256);
    EXPECT_EQ(server.requests("sky.jpg"), beforeImport + 1);
    // The original takes the place of its cloud placeholder, so the library now holds the photo
    // itself.
    EXPECT_TRUE(fs::exists(lib / "sky.jpg"));
    EXPECT_FALSE(fs::exists(lib / "sky.jpg.cloud.json"));
    EXPECT_TRUE(picker->viewProgress->isHidden());
}

TEST_F(ImportTest, CloudPhotoComesDownForTheFeedAsItIsPicked) {
    CloudServer server;
    photo("a.jpg", kBase);
    cloudPhoto("sky.jpg", server, kBase + 5, 640, 480);
    library().checkForChanges();
    showPicker();
    // The size asked for is larger than the 640 x 480 original, so the picture fed to the host is
    // the original at 640 and is not enlarged.
    picker->setImageSize({1024, 1024}); // the collage's size: the original itself comes down
    tapCell("sky.jpg");
    const std::string id = idOf("sky.jpg");
    // Waits for the update entry, which marks the full picture; the add entry with the quick one
    // has to come before it.
    ASSERT_TRUE(
        runMainUntil([&] { return !host->feed.empty() && host->feed.back().first == "update:" + id; }));
    // The host got the quick picture first, then the full one, before any Done.
    ASSERT_GE(host->feed.size(), 2u);
    EXPECT_EQ(host->feed.front().first, "add:" + id);
    EXPECT_EQ(host->feed.back().second->pixelWidth(), 640);
    EXPECT_TRUE(host->delivered.empty());
    EXPECT_TRUE(fs::exists(lib / "sky.jpg"));
    EXPECT_FALSE(fs::exists(lib / "sky.jpg.cloud.json"));
    // Done finds it on the device: no second download, no overlay, one picture fed.
    const int before = server.requests("sky.jpg");
    // Baselines for the Done step: neither the server's request count nor the feed may grow from
    // here.
    const auto fed = host->feed.size();
    picker->btnDonePressed();
    run(0.5);
    EXPECT_EQ(server.requests("sky.jpg"), before);
    EXPECT_TRUE(picker->viewProgress->isHidden());
    ASSERT_EQ(deliveredNames(), std::vector<std::string>{"sky.jpg"});
    EXPECT_EQ(host->feed.size(), fed);
}

TEST_F(ImportTest, OfflineCloudPhotoOffersContinueAndRetryAsksOnlyForIt) {
    CloudServer server;
    photo("a.jpg", kBase);
    photo("b.jpg", kBase + 1);
    cloudPhoto("sky.jpg", server, kBase + 5);
    library().checkForChanges();
    showPicker();
    // Two switches make the failure: the flag reports no connection and the server refuses with
    // 503. Both have to be turned back before Retry can succeed.
    online = false;
    server.failStatus = 503;
    tapCell("a.jpg");
    tapCell("b.jpg");
    tapCell("sky.jpg");
    run(0.5);
    // The feed could not bring it down: no picture, and no alert until the import says why.
    EXPECT_FALSE(alert());
    // The feed may hold the two local photos, but no entry of any kind may carry the cloud photo's
    // identifier.
    for (const auto& [what, image] : host->feed)
        EXPECT_EQ(what.find(idOf("sky.jpg")), std::string::npos) << what;
    picker->btnDonePressed();
    run(0.5);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "");
    EXPECT_NE(alert()->message().find("without the iCloud file."), std::string::npos);
    std::vector<std::string> buttons;
    for (const auto& a : alert()->actions())
        buttons.push_back(a->title());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Continue", "Retry", "Cancel"}));
    EXPECT_TRUE(host->delivered.empty());
    EXPECT_TRUE(ReachabilityNotification::sharedMonitor(false)); // made by this kind of failure
    // The import run keeps the identifiers of its cloud requests, so growth by exactly one shows
    // that Retry asked for sky.jpg and left the two local photos alone.
    const auto requestsBefore = picker->importRun->arrCloudReqId.size();
    // Back online: Retry requests the cloud photo only.
    online = true;
    server.failStatus = 0;
    chooseAlertButton("Retry");
    run(0.5);
    EXPECT_EQ(picker->importRun->arrCloudReqId.size(), requestsBefore + 1);
    ASSERT_EQ(host->delivered.size(), 1u);
    // One delivery holds all three in the order they were picked, although the cloud photo arrived
    // only on the second attempt.
    EXPECT_EQ(deliveredNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "sky.jpg"}));
}

TEST_F(ImportTest, OfflineContinueDeliversTheLocalPhotos) {
    CloudServer server;
    photo("a.jpg", kBase);
    photo("b.jpg", kBase + 1);
    cloudPhoto("sky.jpg", server, kBase + 5);
    library().checkForChanges();
    showPicker();
    online = false;
    server.stop(); // nobody answers
    // The failing photo is picked first, so Continue has to drop an item from the front and keep
    // a, b in order behind it.
    tapCell("sky.jpg");
    tapCell("a.jpg");
    tapCell("b.jpg");
    picker->btnDonePressed();
    run(0.5);
    chooseAlertButton("Continue");
    ASSERT_EQ(host->delivered.size(), 1u);
    EXPECT_EQ(deliveredNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    // The photo that was left out is forgotten as well; it does not stay picked for the next
    // import.
    EXPECT_TRUE(picker->dicPickedModel.empty());
}

TEST_F(ImportTest, UnreadableVideoAloneIsUnsupported) {
    photo("a.jpg", kBase);
    writeBytes(lib / "broken.mp4", {});
    // The file already exists from the line above, so the copy needs the overwrite option.
    fs::copy_file(fs::path(MEDIA_FIXTURES_DIR) / "truncated.mp4", lib / "broken.mp4",
                  fs::copy_options::overwrite_existing);
    // The time is set after the copy, because writing the contents would change it again.
    setFileTime(lib / "broken.mp4", kBase + 3);
    library().checkForChanges();
    showPicker(0, 1, 9, false);
    if (!cellOf("broken.mp4")) GTEST_SKIP() << "the library does not list the truncated video";
    tapCell("broken.mp4");
    picker->btnDonePressed();
    run(1.0);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Unsupported File!");
    EXPECT_EQ(alert()->message(), "Please choose another file to continue.");
    // With nothing else picked there is nothing to continue with, so the only button is OK, unlike
    // the three offered when a cloud photo fails offline.
    ASSERT_EQ(alert()->actions().size(), 1u);
    EXPECT_EQ(alert()->actions()[0]->title(), "OK");
    chooseAlertButton("OK");
    EXPECT_TRUE(host->delivered.empty());
    EXPECT_TRUE(picker->dicPickedModel.empty());
}

TEST_F(ImportTest, CancelMidDownloadDeliversNothingAndLeavesNoFile) {
    CloudServer server;
    cloudPhoto("sky.jpg", server, kBase, 640, 480);
    photo("a.jpg", kBase + 1);
    library().checkForChanges();
    showPicker(1, 1, 9, /*feed=*/false);
    // A local photo is picked too, so an empty delivery shows that cancelling drops the whole
    // import and not just the unfinished download.
    tapCell("a.jpg");
    tapCell("sky.jpg");
    server.chunkSize = 4096;
    server.closeGate();
    picker->btnDonePressed();
    // Cancelling must hit a transfer that has really begun, so the test waits for the first piece
    // and then for the overlay.
    server.waitForFirstPiece();
    ASSERT_TRUE(runMainUntil([&] { return !picker->viewProgress->isHidden(); }));
    picker->viewProgress->btnDownloadCancelPressed();
    // Checked before the queue runs again: the button must hide within the press itself, so it
    // cannot be pressed twice.
    EXPECT_TRUE(picker->viewProgress->btnCancel->isHidden());
    // Lets the server send the rest after the cancel, so a late finish would show up below as a
    // delivery, an alert or a file.
    server.openGate();
    run(0.5);
    EXPECT_FALSE(alert());
    EXPECT_TRUE(host->delivered.empty());
    EXPECT_TRUE(picker->dicPickedModel.empty());
    EXPECT_TRUE(picker->selectedMedia->empty());
    EXPECT_TRUE(picker->viewProgress->isHidden());
    EXPECT_FALSE(fs::exists(lib / "sky.jpg"));
    // The whole library tree is searched, since a partial download could be left in a folder other
    // than the photo's own.
    for (const auto& e : fs::recursive_directory_iterator(lib))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
    // The placeholder must survive, which leaves the photo cloud-only as it was before the import.
    EXPECT_TRUE(fs::exists(lib / "sky.jpg.cloud.json"));
}
