#include "SaveFixture.h"

#include "device/VRNUserDefaults.h"
#include "projects/services/PhotoLibraryManager.h"

#include "projects/screens/SharePresenter.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "routing/ProjectType.h"
#include "routing/RoutingKeys.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"

namespace tintora::testing {
namespace {

using platform::graphics::ImageCodec;
using platform::photos::AuthorizationStatus;
using platform::ui::ProgressHUD;

class ShareManagerTest : public SaveFixture {
protected:
    std::shared_ptr<ProgressHUD> hud() const { return ProgressHUD::HUDForView(screen->view().get()); }
    // The access answer, the indicator, the step that starts the write and the library's answer.
    void writeToLibrary() {
        harness->settle();
        harness->advance(0.01);
    }
    static std::string hudText(const std::shared_ptr<ProgressHUD>& h) {
        return h ? h->label()->text() : "<no overlay>";
    }
    // The red channel of the one picture saved into the album.
    static int savedRed() {
        auto files = albumFiles();
        if (files.size() != 1) return -1;
        auto decoded = ImageCodec::decodeFile(files[0].string());
        return decoded ? decoded.image->pixelAt(0, 0)[2] : -1;
    }
};

TEST_F(ShareManagerTest, SaveOnlyShowsProgressThenTheResultAndWritesTheImageIntoTheAlbum) {
    auto presenter = SharePresenter::create(screen);
    presenter->saveImage(image(40, 30), TNShareType::SaveOnly);
    harness->settle();
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hudText(hud()), "Saving\u2026");
    writeToLibrary();
    EXPECT_EQ(hudText(hud()), "Saving\u2026");

    harness->advance(0.5);
    EXPECT_EQ(hudText(hud()), "Saved to Library");
    ASSERT_NE(hud()->customView(), nullptr);
    EXPECT_EQ(hud()->customView()->accessibilityIdentifier, "sp_share_save_done");
    auto files = albumFiles();
    ASSERT_EQ(files.size(), 1u);
    auto decoded = ImageCodec::decodeFile(files[0].string());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.image->pixelWidth(), 40); // the content at its own size
    EXPECT_EQ(decoded.image->pixelHeight(), 30);

    harness->advance(1.0);
    EXPECT_EQ(hud(), nullptr);
    EXPECT_EQ(shareSheetOnScreen(), nullptr); // save only: no share sheet
    EXPECT_TRUE(TintoraShareManager::sharedInstance().isSaved());
    // An in-memory editor's save with no placement left by an earlier request sends no event.
    EXPECT_TRUE(events("PHOTO_SAVED").empty());
}

TEST_F(ShareManagerTest, SaveAndShareOpensTheShareSheetOneSecondAfterTheResult) {
    auto presenter = SharePresenter::create(screen);
    auto picture = image(20, 20);
    presenter->saveImage(picture, TNShareType::SaveAndShare);
    writeToLibrary();
    harness->advance(0.5);
    EXPECT_EQ(hudText(hud()), "Saved to Library");
    EXPECT_EQ(shareSheetOnScreen(), nullptr);
    harness->advance(0.5);
    auto sheet = shareSheetOnScreen();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(sheet->activityItems()[0], picture);
}

TEST_F(ShareManagerTest, ASecondRequestWithoutAFreshImageFailsAndOpensNothing) {
    auto presenter = SharePresenter::create(screen);
    presenter->saveImage(image(10, 10), TNShareType::SaveOnly);
    harness->settle();
    harness->advance(2);
    ASSERT_EQ(albumFiles().size(), 1u);

    // The handed-over image was taken by the first save.
    EXPECT_EQ(TintoraShareManager::sharedInstance().imageForUnsavedProjectShare(), nullptr);
    presenter->saveImage(nullptr, TNShareType::SaveAndShare);
    writeToLibrary();
    harness->advance(0.5);
    EXPECT_EQ(hudText(hud()), "Failed to Save!");
    EXPECT_EQ(hud()->customView()->accessibilityIdentifier, "sp_share_save_failed");
    EXPECT_FALSE(TintoraShareManager::sharedInstance().isSaved());
    harness->advance(1);
    EXPECT_EQ(shareSheetOnScreen(), nullptr);
    EXPECT_EQ(albumFiles().size(), 1u);
}

TEST_F(ShareManagerTest, ALibraryRefusalIsAFailureNotASuccess) {
    // A plain file where the album folder belongs: the library cannot add the picture.
    auto album = platform::photos::PhotoLibrary::shared().rootPath() / "Tintora";
    std::filesystem::create_directories(album.parent_path());
    platform::foundation::Sandbox::writeFileAtomically(album, std::string_view("not an album"));
    auto presenter = SharePresenter::create(screen);
    presenter->saveImage(image(10, 10), TNShareType::SaveAndShare);
    writeToLibrary();
    harness->advance(0.5);
    EXPECT_EQ(hudText(hud()), "Failed to Save!");
    EXPECT_FALSE(TintoraShareManager::sharedInstance().isSaved());
    harness->advance(1);
    EXPECT_EQ(shareSheetOnScreen(), nullptr);
    EXPECT_TRUE(events("PHOTO_SAVED").empty());
    EXPECT_EQ(VRNUserDefaults::integerForKey(PhotoLibraryManager::kNumberOfSavedImage), 0);
}

TEST_F(ShareManagerTest, RefusedAccessOrStorageShowsTheAlertAndSavesNothing) {
    struct Case {
        const char* name;
        AuthorizationStatus access;
        bool lowStorage;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"denied", AuthorizationStatus::Denied, false, "Permission Denied!", nullptr},
        {"restricted", AuthorizationStatus::Restricted, false, "Permission Denied!", nullptr},
        {"storage", AuthorizationStatus::Authorized, true, "Not enough storage",
         "You can manage your storage in settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setPhotoAccess(c.access);
        if (c.lowStorage) setLowStorage();
        auto presenter = SharePresenter::create(screen);
        presenter->saveImage(image(10, 10), TNShareType::SaveOnly);
        harness->advance(2);
        auto alert = alertOnScreen();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.title);
        if (c.message) {
            EXPECT_EQ(alert->message(), c.message);
        }
        EXPECT_EQ(hud(), nullptr); // no overlay, no spinner left behind
        EXPECT_TRUE(albumFiles().empty());
        EXPECT_FALSE(TintoraShareManager::sharedInstance().isSaved());
    }
}

TEST_F(ShareManagerTest, AProjectSavesTheImageOfItsKindAndTheSaveButtonTagsTheEvent) {
    struct Case {
        ProjectType kind;
        const char* type;
    };
    for (const Case c : {Case{ProjectTypeTintora, "TINTORA"}, Case{ProjectTypePhotoEditor, "EDIT"},
                         Case{ProjectTypeCollage, "COLLAGE"}}) {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        auto project = ProjectManager::shared().createProjectForType(c.kind);
        ASSERT_NE(project, nullptr);
        // Red 50 is the project image, red 150 the selective-colour project's edited image.
        ASSERT_TRUE(project->saveProjectImageOnMain(image(12, 12, 50)));
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project)) {
            ASSERT_TRUE(tintora->setEditedImage(image(12, 12, 150)));
        }
        auto& manager = TintoraShareManager::sharedInstance();
        manager.setParentViewController(screen);
        manager.requestToSaveImageFor(TNShareType::SaveOnly);
        harness->advance(1);
        EXPECT_NEAR(savedRed(), c.kind == ProjectTypeTintora ? 150 : 50, 1);

        auto clicked = events("SAVE_CLICKED");
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(attribute(clicked[0], "PLACEMENT"), "SHARE_MENU");
        EXPECT_EQ(attribute(clicked[0], RoutingKey::kType), c.type);
        auto saved = events("PHOTO_SAVED");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(attribute(saved[0], "PLACEMENT"), "SHARE_MENU");
        EXPECT_EQ(attribute(saved[0], RoutingKey::kType), c.type);
        ProjectManager::shared().setActiveProject(nullptr);
    }
}

TEST_F(ShareManagerTest, ShareWithoutASavedImageSavesFirstWithoutTheSaveEvent) {
    auto& manager = TintoraShareManager::sharedInstance();
    manager.setParentViewController(screen);
    // An earlier save button left "SHARE_MENU" behind.
    manager.setStrEventPlacement("SHARE_MENU");
    manager.setImageForUnsavedProjectShare(image(8, 8));
    manager.shareToSocialMedia({});
    harness->advance(1);
    EXPECT_TRUE(manager.isSaved());
    EXPECT_EQ(manager.shareTypeActive(), TNShareType::SaveAndShare);
    EXPECT_EQ(albumFiles().size(), 1u);
    EXPECT_TRUE(events("PHOTO_SAVED").empty());
    EXPECT_EQ(shareSheetOnScreen(), nullptr); // the sheet follows from the delegate

    // The continuation opens the sheet after a save a share started, and not after a save only.
    manager.checkShareOption({});
    harness->advance(1);
    auto sheet = shareSheetOnScreen();
    ASSERT_NE(sheet, nullptr);
    sheet->performActivity(platform::services::ShareSheet::kCancel);
    harness->advance(1);
    manager.setShareTypeActive(TNShareType::SaveOnly);
    manager.checkShareOption({});
    harness->advance(1);
    EXPECT_EQ(shareSheetOnScreen(), nullptr);
}

TEST_F(ShareManagerTest, OnAPadTheSheetPointsAtTheAnchorAndOnAPhoneItIgnoresIt) {
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        TearDown();
        SetUp();
        platform::ui::DeviceProfile::setCurrent(pad ? platform::ui::DeviceProfile::pad()
                                                    : platform::ui::DeviceProfile::phone());
        auto& manager = TintoraShareManager::sharedInstance();
        manager.setParentViewController(screen);
        manager.setShareableImage(image(4, 4));
        manager.setIsSaved(true);
        platform::graphics::Rect anchor{127, 300, 120, 44};
        manager.shareToSocialMedia(anchor);
        // Laid out frame by frame as a screen is, the presentation's frames included.
        for (int frame = 0; frame < 60; ++frame) {
            harness->advance(1.0 / 60);
            harness->window().layoutIfNeededRecursive();
        }
        auto sheet = shareSheetOnScreen();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->popoverPresentation.sourceView, screen->view().get());
        EXPECT_EQ(sheet->popoverPresentation.sourceRect, pad ? anchor : platform::graphics::Rect{});
        // Where the card shows: on a pad just below the anchor, centred on it; on a
        // phone at the bottom of the screen.
        auto card = sheet->view()->viewWithIdentifier("shareSheetCard");
        ASSERT_TRUE(card);
        const auto shown = card->convertRectTo(card->bounds(), nullptr);
        const auto at = screen->view()->convertRectTo(anchor, nullptr);
        const auto window = harness->window().bounds();
        if (pad) {
            EXPECT_NEAR(shown.midX(), at.midX(), 1);
            EXPECT_NEAR(shown.y(), at.maxY() + 8, 1);
        } else {
            EXPECT_NEAR(shown.maxY(), window.height() - 8, 1);
        }
    }
}

TEST_F(ShareManagerTest, AnEditorSharingAnUnchangedPictureAgainAddsNoCopyToTheAlbum) {
    auto presenter = SharePresenter::create(screen);
    // Each request hands over a freshly rendered picture, as the effect editors do.
    // A picture like the first but for one pixel of its last row: every row counts.
    auto lastRowChanged = [] {
        auto pixels = image(30, 20, 200)->pixels();
        pixels[pixels.size() - 4] ^= 0x01;
        return platform::graphics::Image::create(30, 20, std::move(pixels));
    };
    const struct {
        std::uint8_t red;
        bool changeLastRow;
        TNShareType type;
        std::size_t filesAfter;
    } requests[] = {
        {200, false, TNShareType::SaveAndShare, 1},
        {200, false, TNShareType::SaveAndShare, 1}, // unchanged: shared, not written again
        {200, false, TNShareType::SaveOnly, 1},
        {201, false, TNShareType::SaveOnly, 2}, // changed: a new copy
        {200, false, TNShareType::SaveOnly, 2}, // back to the first picture, still in the album
        {200, true, TNShareType::SaveOnly, 3},  // changed in its last row only: a new copy
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(int(r.red) + (r.changeLastRow ? 1000 : 0));
        presenter->saveImage(r.changeLastRow ? lastRowChanged() : image(30, 20, r.red), r.type);
        writeToLibrary();
        harness->advance(0.5);
        EXPECT_EQ(hudText(hud()), "Saved to Library");
        harness->advance(1);
        EXPECT_TRUE(TintoraShareManager::sharedInstance().isSaved());
        EXPECT_EQ(albumFiles().size(), r.filesAfter);
        // The user defaults count the pictures added to the album.
        EXPECT_EQ(VRNUserDefaults::integerForKey(PhotoLibraryManager::kNumberOfSavedImage),
                  std::int64_t(r.filesAfter));
        if (auto sheet = shareSheetOnScreen()) {
            EXPECT_EQ(r.type, TNShareType::SaveAndShare);
            sheet->performActivity(platform::services::ShareSheet::kCancel);
            harness->advance(1);
        }
    }
}

} // namespace

// The selective-colour editor's Save on a full disk: its result could not be written, so the
// project stays as last saved, and the sheet that follows says the save failed instead of
// putting the older picture into the library as if it were this one.
TEST_F(ShareManagerTest, AProjectWhoseSaveFailedSavesNothingToTheLibrary) {
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    ASSERT_TRUE(project);
    project->setOriginalImage(image(12, 12, 50));
    ASSERT_TRUE(project->storeEditedImageAlongside(image(12, 12, 50), [&] {
        project->setThumbImage(image(12, 12, 50));
        project->setProjectImage(image(12, 12, 50));
    }));
    ASSERT_TRUE(project->isRecordStored());
    ProjectImageWriter::shared().setFailingWritesForTesting(
        [path = project->editedImagePath()](const std::string& p) { return p == path; });
    const bool saved = project->storeEditedImageAlongside(image(12, 12, 150), [&] {
        project->setThumbImage(image(12, 12, 150));
        project->setProjectImage(image(12, 12, 150));
    });
    ProjectImageWriter::shared().setFailingWritesForTesting({});
    EXPECT_FALSE(saved);

    auto& manager = TintoraShareManager::sharedInstance();
    manager.setParentViewController(screen);
    manager.requestToSaveImageFor(TNShareType::SaveOnly);
    writeToLibrary();
    harness->advance(1);
    EXPECT_FALSE(manager.isSaved());
    EXPECT_TRUE(albumFiles().empty());
    ProjectManager::shared().setActiveProject(nullptr);
}

} // namespace tintora::testing
