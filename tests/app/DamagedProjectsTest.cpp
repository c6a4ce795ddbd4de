// The headless app on sandboxes damaged by hand: projects saved through the real
// registry, then a file deleted or overwritten, then the user's own path through the
// gallery. What the user sees is checked, and every file of the projects byte for byte.

#include "app/AllProjectViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/WallClock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextDrawing.h"
#include "projects/screens/EditProjectRouter.h"
#include "projects/screens/ProjectCollectionView.h"
#include "projects/screens/SelectedProjectViewController.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "selectivecolor/TNEditingViewController.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/platform/TestImages.h"
#include "ui/StandardAlerts.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace tintora {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using platform::graphics::ImagePtr;
using testing::AppHarness;
using testing::fingerprintOf;
using testing::snapshotFiles;

ImagePtr damagedCaseImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return platform_test::solidImage(w, h, {r, g, b});
}

void overwrite(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs SQL on a store file as another program would, with the app closed.
void editStore(const fs::path& store, const std::string& sql) {
    std::string error;
    auto db = platform::store::SqliteDatabase::open(store.string(), &error);
    ASSERT_TRUE(db.isOpen()) << error;
    ASSERT_TRUE(db.exec(sql, &error)) << error;
}

class DamagedProjectsTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::foundation::WallClock::setNowFunction({});
        vrnkit::VRKeyedContext::setWritableCheck({});
    }
    // The process ends, as between two launches.
    static void endProcess() {
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
    }
    static fs::path storeOf(AppHarness& h) {
        return h.sandbox() / "Library" / "Application Support" / "CoreDataModels.sqlite";
    }

    // A selective-colour project with a red original, a green edited image and a blue
    // project image (and its thumbnail), saved before launch.
    std::shared_ptr<TintoraProject> saveProject(AppHarness& h) {
        platform::foundation::WallClock::setFixedDate(platform::foundation::Date{m_date += 60});
        auto project = std::dynamic_pointer_cast<TintoraProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeTintora));
        EXPECT_TRUE(project);
        if (!project) return nullptr;
        project->setOriginalImage(damagedCaseImage(64, 48, 220, 20, 20));
        EXPECT_TRUE(project->setEditedImage(damagedCaseImage(64, 48, 20, 220, 20)));
        EXPECT_TRUE(project->saveProjectImageOnMain(damagedCaseImage(64, 48, 20, 20, 220)));
        EXPECT_TRUE(project->saveThumbImageOnMain(damagedCaseImage(64, 48, 20, 20, 220)));
        EXPECT_TRUE(project->save());
        h.settle();
        return project;
    }
    static NavigationController* navOf(AppHarness& h) {
        return dynamic_cast<NavigationController*>(h.window().rootViewController().get());
    }
    static std::shared_ptr<AllProjectViewController> homeOf(AppHarness& h) {
        auto* nav = navOf(h);
        if (!nav) return nullptr;
        for (const auto& vc : nav->viewControllers())
            if (auto home = std::dynamic_pointer_cast<AllProjectViewController>(vc)) return home;
        return nullptr;
    }
    static std::shared_ptr<AlertController> alertOnTop(AppHarness& h) {
        auto* nav = navOf(h);
        return nav ? std::dynamic_pointer_cast<AlertController>(nav->presentedViewController()) : nullptr;
    }
    static bool editorOnTop(AppHarness& h) {
        auto* nav = navOf(h);
        return nav && std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
    }
    // Taps the first gallery project and the detail screen it opens.
    static std::shared_ptr<SelectedProjectViewController> openDetail(AppHarness& h) {
        auto home = homeOf(h);
        if (!home) return nullptr;
        home->selectedProjectNo(0, Rect(24, 300, 120, 120));
        h.advance(1);
        return home->selectedProjectVC;
    }
    static fs::path documents(AppHarness& h) { return h.sandbox() / "Documents"; }
    static fs::path album(AppHarness& h) { return h.sandbox() / "PhotoLibrary" / "Tintora"; }

    double m_date = 1'700'000'000;
};

TEST_F(DamagedProjectsTest, AProjectWhosePhotoCannotBeReadIsNeverOpenedOnNothingNorWrittenOver) {
    struct Case {
        const char* name;
        std::function<void(TintoraProject&)> damage;
        std::string title;  // of the alert the user sees
        const char* choose; // the alert action the user takes, if any
        bool editorOpens;
    };
    const std::string garbage(3000, '\x17');
    const std::vector<Case> cases{
        {"original garbage, edited readable",
         [&](TintoraProject& p) { overwrite(p.originalImagePath(), garbage); },
         EditProjectRouter::kOriginalLostTitle, nullptr, false},
        {"original deleted, edited readable", [](TintoraProject& p) { fs::remove(p.originalImagePath()); },
         EditProjectRouter::kOriginalLostTitle, nullptr, false},
        {"original deleted, edited garbage",
         [&](TintoraProject& p) {
             fs::remove(p.originalImagePath());
             overwrite(p.editedImagePath(), garbage);
         },
         EditProjectRouter::kUnreadablePhoto, nullptr, false},
        {"original and edited garbage",
         [&](TintoraProject& p) {
             overwrite(p.originalImagePath(), garbage);
             overwrite(p.editedImagePath(), garbage);
         },
         EditProjectRouter::kUnreadablePhoto, nullptr, false},
        {"edited garbage, the user goes back",
         [&](TintoraProject& p) { overwrite(p.editedImagePath(), garbage); },
         EditProjectRouter::kEditedLostTitle, EditProjectRouter::kGoBack, false},
        {"edited garbage, the user starts again",
         [&](TintoraProject& p) { overwrite(p.editedImagePath(), garbage); },
         EditProjectRouter::kEditedLostTitle, EditProjectRouter::kStartFromOriginal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        auto project = saveProject(h);
        ASSERT_TRUE(project);
        c.damage(*project);
        project.reset();
        const auto before = snapshotFiles(documents(h));
        ASSERT_GE(before.size(), 3u);

        h.launch();
        auto detail = openDetail(h);
        ASSERT_TRUE(detail);
        detail->btnSPActionPressed(detail->btnSPEdit.get());
        h.advance(1);
        auto alert = alertOnTop(h);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        if (c.title == EditProjectRouter::kUnreadablePhoto) {
            EXPECT_EQ(alert->message(), StandardAlerts::kUnprocessableImage) << "the generic error alert";
        }
        if (c.choose) {
            std::shared_ptr<AlertAction> chosen;
            for (const auto& a : alert->actions())
                if (a->title() == c.choose) chosen = a;
            ASSERT_TRUE(chosen);
            alert->chooseAction(chosen);
            h.advance(2);
        }
        EXPECT_EQ(editorOnTop(h), c.editorOpens);
        if (c.editorOpens) {
            auto editor = std::dynamic_pointer_cast<TNEditingViewController>(navOf(h)->topViewController());
            EXPECT_TRUE(editor->originalColorImage);
            EXPECT_FALSE(editor->restoreImage) << "starts again from the original";
        }
        // Nothing the project holds was written over, and nothing reached the album.
        h.settle();
        EXPECT_EQ(snapshotFiles(documents(h)), before);
        EXPECT_TRUE(snapshotFiles(album(h)).empty());
    }
}

TEST_F(DamagedProjectsTest, TheFirstScreenSaysTheStoreCouldNotBeReadAndWhereItWasKept) {
    AppHarness h;
    saveProject(h);
    saveProject(h);
    // The process ends; then the store is overwritten.
    vrnkit::VRKeyedContext::sharedInstance().reset();
    ProjectManager::shared().reset();
    const fs::path store = h.sandbox() / "Library" / "Application Support" / "CoreDataModels.sqlite";
    const std::string garbage = "this was never a store " + std::string(4000, '#');
    overwrite(store, garbage);
    const auto images = snapshotFiles(documents(h));
    ASSERT_EQ(images.size(), 8u);

    h.launch();
    auto home = homeOf(h);
    ASSERT_TRUE(home);
    auto alert = alertOnTop(h);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), AllProjectViewController::kUnreadableStoreTitle);
    fs::path kept;
    for (const auto& e : fs::directory_iterator(store.parent_path()))
        if (e.path().filename().string().find("CoreDataModels.sqlite.damaged-") == 0) kept = e.path();
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(alert->message().find(kept.string()), std::string::npos) << alert->message();
    EXPECT_EQ(fileBytes(kept), garbage);
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
    EXPECT_EQ(snapshotFiles(documents(h)), images);

    // Once: a later appearance of the home screen says nothing more.
    alert->chooseAction(alert->actions().front());
    h.advance(1);
    home->showUnreadableStoreAlertIfNeeded();
    EXPECT_FALSE(alertOnTop(h));
}

// A Documents folder that is a link (moved elsewhere by hand) is never followed: it is set aside,
// and the projects listed show no picture. The first screen says so once, as for a damaged store,
// with where the link was kept and where it led; nothing there is touched.
TEST_F(DamagedProjectsTest, TheFirstScreenSaysWhereALinkedDocumentsFolderWent) {
    AppHarness h;
    saveProject(h);
    endProcess();
    const fs::path documents = h.sandbox() / "Documents", elsewhere = h.sandbox() / "pictures-elsewhere";
    fs::rename(documents, elsewhere);
    fs::create_directory_symlink(elsewhere, documents);
    const auto images = snapshotFiles(elsewhere);

    h.launch();
    auto home = homeOf(h);
    ASSERT_TRUE(home);
    auto alert = alertOnTop(h);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), AllProjectViewController::kUnreadableStoreTitle);
    fs::path kept;
    for (const auto& e : fs::directory_iterator(h.sandbox()))
        if (e.path().filename().string().starts_with("Documents.damaged-")) kept = e.path();
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(kept))) << "the link is kept as it was";
    EXPECT_NE(alert->message().find(kept.string()), std::string::npos) << alert->message();
    EXPECT_NE(alert->message().find(elsewhere.string()), std::string::npos) << alert->message();
    EXPECT_EQ(snapshotFiles(elsewhere), images);

    alert->chooseAction(alert->actions().front());
    h.advance(1);
    home->showUnreadableStoreAlertIfNeeded();
    EXPECT_FALSE(alertOnTop(h)) << "told once";
}

// The store as the next launch finds it: a table dropped by another tool, left by an older
// version, or in a folder that refuses writes. No file of a project changes, the store is
// never lost, the user is told once, and new work goes where it can be kept.
TEST_F(DamagedProjectsTest, AStoreTheAppCannotUseAsFoundLosesNothingAndTheUserIsToldOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& store)> damage;
        const char* refusing;       // the folder that refuses writes ("" every one); nullptr: none
        const char* title;          // of the alert on the first screen; nullptr: none
        std::size_t listed;         // projects the gallery shows
        const char* keptAsideLabel; // how the whole store is kept when it is moved aside
        const char* says = nullptr; // part of the alert's message
    };
    const std::vector<Case> cases{
        {"a table dropped", [](const fs::path& store) { editStore(store, "DROP TABLE \"ProjectDTO\""); },
         nullptr, AllProjectViewController::kUnreadableStoreTitle, 0, "damaged", "damaged file"},
        {"a newer version's", [](const fs::path& store) { editStore(store, "PRAGMA user_version = 999"); },
         nullptr, AllProjectViewController::kUnreadableStoreTitle, 0, "newer", "written by a newer version"},
        // SQLite would open it for reading only, and every save would say "try again later".
        {"a header asking for a newer writer",
         [](const fs::path& store) {
             std::fstream file(store, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(18);
             file.put(3); // the header's write version: 1 and 2 known
             ASSERT_TRUE(file.good());
         },
         nullptr, AllProjectViewController::kUnreadableStoreTitle, 0, "newer", "written by a newer version"},
        {"an older schema",
         [](const fs::path& store) {
             editStore(store, "DROP TABLE \"LensBlurDTO\"; PRAGMA user_version = 0; "
                              "UPDATE \"Z_METADATA\" SET value = 'older' WHERE key = 'modelHash'");
         },
         nullptr, nullptr, 2, nullptr},
        {"a read-only folder", [](const fs::path&) {}, "", StandardAlerts::kSavingUnavailableTitle, 2,
         nullptr},
        // Only part of it: told which, before any work is begun.
        {"a read-only Documents folder", [](const fs::path&) {}, "/Documents/",
         StandardAlerts::kSavingUnavailableTitle, 2, nullptr, "Documents, cannot be written to"},
        {"a read-only photo library",
         [](const fs::path& store) {
             // The library as the first pick leaves it (its folder made).
             fs::create_directories(store.parent_path().parent_path().parent_path() / "PhotoLibrary");
         },
         "/PhotoLibrary/", StandardAlerts::kSavingUnavailableTitle, 2, nullptr, "The photo library's folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vrnkit::VRKeyedContext::setWritableCheck({});
        AppHarness h;
        saveProject(h);
        saveProject(h);
        endProcess();
        const fs::path store = storeOf(h);
        ASSERT_NO_FATAL_FAILURE(c.damage(store));
        const std::string storeBytes = fileBytes(store);
        const auto images = snapshotFiles(documents(h));
        ASSERT_EQ(images.size(), 8u);
        if (c.refusing)
            vrnkit::VRKeyedContext::setWritableCheck([refusing = std::string(c.refusing)](const fs::path& p) {
                if (p.string().find(refusing) == std::string::npos) return std::optional<std::string>();
                return std::optional<std::string>(p.string() + " refuses writes");
            });

        h.launch();
        auto home = homeOf(h);
        ASSERT_TRUE(home);
        auto alert = alertOnTop(h);
        if (!c.title) {
            EXPECT_FALSE(alert) << alert->title();
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.title);
            if (c.says) {
                EXPECT_NE(alert->message().find(c.says), std::string::npos) << alert->message();
            }
            alert->chooseAction(alert->actions().front());
            h.advance(1);
            home->showUnreadableStoreAlertIfNeeded();
            EXPECT_FALSE(alertOnTop(h)) << "told once";
        }
        EXPECT_EQ(ProjectManager::shared().allProjets().size(), c.listed);
        std::vector<fs::path> kept = platform::store::PersistentStore::filesMovedAside(store);
        if (c.keptAsideLabel) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].filename().string().rfind(
                          std::string("CoreDataModels.sqlite.") + c.keptAsideLabel, 0),
                      0u);
            EXPECT_EQ(fileBytes(kept[0]), storeBytes) << "kept whole";
            // Opening it made an empty log and its index: they are not left beside the copy.
            for (const char* companion : {"-wal", "-shm"})
                EXPECT_FALSE(fs::exists(kept[0].string() + companion)) << companion;
        } else {
            EXPECT_TRUE(kept.empty());
        }
        EXPECT_EQ(snapshotFiles(documents(h)), images);

        // New work: kept where it can be, refused (and nothing written) where it cannot.
        if (c.refusing) {
            EXPECT_FALSE(ProjectManager::shared().createProjectForType(ProjectTypeTintora));
            EXPECT_FALSE(ProjectManager::shared().appEnteredBackground());
            h.settle();
            if (!*c.refusing) {
                EXPECT_EQ(fileBytes(store), storeBytes) << "the store is not touched";
            }
            EXPECT_EQ(snapshotFiles(documents(h)), images);
            continue;
        }
        ASSERT_TRUE(saveProject(h));
        h.relaunch();
        EXPECT_EQ(ProjectManager::shared().allProjets().size(), c.listed + 1) << "the new project stays";
        // The files of the projects the store kept aside still holds stay for good.
        for (const auto& [name, print] : images)
            EXPECT_EQ(fingerprintOf(documents(h) / name), print) << name;
    }
}

// A plain file where the folder of the projects' pictures should be (another program wrote
// one there) is told at launch, as a folder that refuses writes is: the saved project is
// listed, new work is refused before it is begun, and the file stays as it was.
TEST_F(DamagedProjectsTest, APlainFileWhereDocumentsShouldBeIsToldAtLaunchAsAReadOnlyFolderIs) {
    AppHarness h;
    saveProject(h);
    endProcess();
    const fs::path folder = documents(h);
    fs::rename(folder, h.sandbox() / "Documents.moved");
    std::ofstream(folder) << "not a folder\n";

    h.launch();
    auto alert = alertOnTop(h);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), StandardAlerts::kSavingUnavailableTitle);
    EXPECT_NE(alert->message().find("Documents, cannot be written to"), std::string::npos)
        << alert->message();
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    EXPECT_FALSE(ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    EXPECT_FALSE(ProjectManager::shared().appEnteredBackground());
    h.settle();
    EXPECT_EQ(fileBytes(folder), "not a folder\n");
}

// A record of a kind this version does not know (a newer version made it): listed, never
// opened, and kept with its files.
TEST_F(DamagedProjectsTest, AProjectOfAnUnknownKindSaysItCannotBeOpenedAndStays) {
    AppHarness h;
    auto project = saveProject(h);
    ASSERT_TRUE(project);
    const std::string guid = project->guid();
    project.reset();
    endProcess();
    editStore(storeOf(h), "UPDATE \"ProjectDTO\" SET projectType = 7");
    const auto images = snapshotFiles(documents(h));

    h.launch();
    auto detail = openDetail(h);
    ASSERT_TRUE(detail);
    detail->btnSPActionPressed(detail->btnSPEdit.get());
    h.advance(1);
    auto alert = alertOnTop(h);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), EditProjectRouter::kUnknownKindTitle);
    EXPECT_FALSE(editorOnTop(h));
    alert->chooseAction(alert->actions().front());
    h.relaunch();
    ASSERT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    EXPECT_EQ(ProjectManager::shared().allProjets()[0]->guid(), guid);
    EXPECT_EQ(snapshotFiles(documents(h)), images);
}

TEST_F(DamagedProjectsTest, TheDetailPreviewFallsBackToAReadablePictureOrThePlaceholderWithANote) {
    struct Case {
        const char* name;
        std::vector<const char*> removed;
        int channel; // the colour channel (0 blue, 1 green, 2 red) of the picture shown; -1 placeholder
    };
    for (const auto& c :
         std::vector<Case>{{"all there", {}, 0},
                           {"project image missing", {"_project.png"}, 1},
                           {"project and edited missing", {"_project.png", "_edited.png"}, 2},
                           {"nothing readable", {"_project.png", "_edited.png", "_original.png"}, -1}}) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        auto project = saveProject(h);
        ASSERT_TRUE(project);
        for (const char* suffix : c.removed)
            fs::remove(documents(h) / (project->guid() + suffix));
        project.reset();
        h.launch();
        auto detail = openDetail(h);
        ASSERT_TRUE(detail);
        auto shown = detail->imgViewSelectedProj->image();
        ASSERT_TRUE(shown);
        if (c.channel < 0) {
            EXPECT_EQ(shown, ProjectCollectionView::placeholderImage());
            EXPECT_EQ(detail->lblSubTitle->text(), SelectedProjectViewController::kPreviewMissingNote);
            // The whole note shows: the line drawn fits the bar's label.
            const auto& label = *detail->lblSubTitle;
            EXPECT_LE(platform::ui::TextDrawing::measure(label.text(), label.effectiveFont()).width,
                      label.bounds().width());
        } else {
            const std::uint8_t* px = shown->pixelAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(px[ch] > 128, ch == c.channel) << "channel " << ch;
            EXPECT_EQ(detail->lblSubTitle->text(), SelectedProjectViewController::kTitleText);
        }
    }
}

} // namespace
} // namespace tintora
