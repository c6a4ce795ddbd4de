/*
 * Runs the project manager through its life: creating and listing projects, picking the active
 * one, saving as the app goes to the background, and coping with low space, a broken store and
 * memory warnings. Tests reach the manager through its shared instance, then act either by a
 * direct call or by posting the notification the app would post. Where a test must prove that
 * something was stored, it calls relaunch() and reads the projects again, so the check does not
 * rest on objects still in memory. The tests share the sandbox, the clock and the store that the
 * fixture provides, so setDate() has to come before the creation it is meant to date.
 */
#include "ProjectsFixture.h"

#include "projects/services/CollageProject.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/TintoraProject.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Screen.h"
#include "tests/support/platform/LogLines.h"

#include <cerrno>
#include <fstream>

#include <vector>

using namespace tintora;
using namespace tintora::testing;
using platform::foundation::NotificationCenter;

namespace {

class ProjectManagerTest : public ProjectsTest {};

// Stands in for an editor that still has unsaved work. The journal is a raw pointer that must
// outlive this object, and project has to be assigned before the notification is posted, because
// beforeBackgroundSave() dereferences it unchecked.
struct RecordingEditor : ProjectBackgroundSaveDelegate {
    std::vector<std::string>* journal;
    ProjectPtr project;
    explicit RecordingEditor(std::vector<std::string>* j) : journal(j) {}
    void beforeBackgroundSave() override {
        journal->push_back("beforeBackgroundSave");
        // The editor writes its state and its picture; the registry must save it afterwards.
        project->setCanvasFrame({1, 2, 3, 4});
        // The cast gives null for other kinds, which therefore skip the edited picture and write
        // only the two below.
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
            tintora->saveEditedImageOnMain(solidImage(8, 8, {3, 2, 1}));
        project->saveThumbImageOnMain(solidImage(8, 8, {3, 2, 1}));
        project->saveProjectImageOnMain(solidImage(8, 8, {3, 2, 1}));
    }
};

TEST_F(ProjectManagerTest, ListsNewestFirstWithEachKindAndSurvivesARelaunch) {
    auto& manager = ProjectManager::shared();
    EXPECT_TRUE(manager.allProjets().empty());
    // Rising dates make the order certain: the project dated 1000 must end at index 3 and the one
    // dated 4000 at index 0.
    setDate(1000);
    storedWithFiles(manager.createProjectForType(ProjectTypeTintora));
    setDate(2000);
    storedWithFiles(manager.createProjectForType(ProjectTypeCollage));
    setDate(3000);
    auto newest = storedWithFiles(manager.createProjectForType(ProjectTypePhotoEditor));
    setDate(4000);
    auto odd = storedWithFiles(manager.createProjectForType(static_cast<ProjectType>(7)));

    EXPECT_EQ(manager.projectAtIndex(0), odd);
    EXPECT_EQ(manager.activeProject(), odd);

    relaunch();
    auto& list = ProjectManager::shared().allProjets();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->className(), "Project"); // a kind outside 0-2 is still listed
    EXPECT_NE(std::dynamic_pointer_cast<PhotoEditorProject>(list[1]), nullptr);
    // The guid identifies the record across the relaunch; the pointer in newest belongs to an
    // object made before it.
    EXPECT_EQ(list[1]->guid(), newest->guid());
    auto collage = std::dynamic_pointer_cast<CollageProject>(list[2]);
    ASSERT_NE(collage, nullptr);
    EXPECT_NE(collage->collageDTO(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TintoraProject>(list[3]), nullptr);
    EXPECT_TRUE(platform::foundation::UUID::isValid(list[3]->guid()));
    // The text form of a UUID is 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(list[3]->guid().size(), 36u);
}

TEST_F(ProjectManagerTest, IndexesOutOfRangeGiveNothingAndRemoveNothing) {
    auto& manager = ProjectManager::shared();
    manager.createProjectForType(ProjectTypeTintora);
    // With one project only index 0 is valid, so 1 is the first index past the end and -1 tests
    // the lower bound.
    EXPECT_EQ(manager.projectAtIndex(1), nullptr);
    EXPECT_EQ(manager.projectAtIndex(-1), nullptr);
    EXPECT_FALSE(manager.removeProjectAtIndex(1));
    EXPECT_FALSE(manager.removeProjectAtIndex(-1));
    EXPECT_EQ(manager.allProjets().size(), 1u);
}

TEST_F(ProjectManagerTest, ReleaseAllMemoryGivesNewObjectsOverTheSameRecordsAndTheActiveProjectLapses) {
    auto& manager = ProjectManager::shared();
    setDate(10);
    manager.createProjectForType(ProjectTypeTintora);
    setDate(20);
    manager.createProjectForType(ProjectTypeCollage);
    auto before0 = manager.projectAtIndex(0);
    std::string g0 = before0->guid(), g1 = manager.projectAtIndex(1)->guid();
    // This local is a strong reference that would keep the newest project alive through the
    // release, so its guid is copied first and the pointer dropped.
    before0.reset();
    manager.releaseAllMemory();
    EXPECT_EQ(manager.activeProject(), nullptr); // only the old list held it
    EXPECT_EQ(manager.projectAtIndex(0)->guid(), g0);
    EXPECT_EQ(manager.projectAtIndex(1)->guid(), g1);
}

TEST_F(ProjectManagerTest, AnalyticsNameOfTheActiveKind) {
    auto& manager = ProjectManager::shared();
    EXPECT_EQ(manager.getActiveProjectTypeByValue(), "TINTORA"); // no project reads as kind 0
    struct Case {
        ProjectType type;
        // An empty optional is the expected answer for a kind that has no name, as with 5 below.
        std::optional<std::string> name;
    } cases[] = {{ProjectTypeTintora, "TINTORA"},
                 {ProjectTypeCollage, "COLLAGE"},
                 {ProjectTypePhotoEditor, "EDIT"},
                 {static_cast<ProjectType>(5), std::nullopt}};
    for (auto& c : cases) {
        // Creating a project also makes it the active one, so each pass reads the name of the kind
        // just made.
        auto p = manager.createProjectForType(c.type);
        EXPECT_EQ(manager.getActiveProjectTypeByValue(), c.name) << c.type;
    }
}

TEST_F(ProjectManagerTest, FreeSpaceMustExceed200MiB) {
    using platform::foundation::Sandbox;
    // Exactly 200 MiB, 209,715,200 bytes, is refused because the limit must be exceeded. Another
    // 4096 bytes are still refused, so a few bytes over do not count; 201 MiB is accepted.
    Sandbox::setFreeSpaceOverride(200ull << 20);
    EXPECT_FALSE(ProjectManager::spaceAvailableToSaveProject());
    Sandbox::setFreeSpaceOverride((200ull << 20) + 4096);
    EXPECT_FALSE(ProjectManager::spaceAvailableToSaveProject());
    Sandbox::setFreeSpaceOverride(201ull << 20);
    EXPECT_TRUE(ProjectManager::spaceAvailableToSaveProject());
}

// A volume that cannot be asked leaves no room to save, and the log gives the query's error
// code (here the Documents folder lies under a file: not a directory).
TEST_F(ProjectManagerTest, AFailedVolumeQueryIsNoRoomAndLogsItsErrorCode) {
    using platform::foundation::Sandbox;
    const auto root = Sandbox::root();
    const auto file = root / "not-a-folder";
    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // path set below needs a directory.
    std::ofstream(file) << "x";
    platform_test::LogLines log;
    Sandbox::setRoot(file / "sandbox");
    const bool room = ProjectManager::spaceAvailableToSaveProject();
    // The answer is kept in a local so that the real root is back before the checks and the
    // fixture's teardown run.
    Sandbox::setRoot(root);
    EXPECT_FALSE(room);
    EXPECT_EQ(log.matching("Error Obtaining System Memory Info: Domain = generic, Code = " +
                           std::to_string(ENOTDIR))
                  .size(),
              1u);
    EXPECT_TRUE(log.matching("Memory Capacity").empty());
}

TEST_F(ProjectManagerTest, EnteringTheBackgroundAsksTheEditorThenSavesTheProjectAndTheStore) {
    auto& manager = ProjectManager::shared();
    std::vector<std::string> journal;
    auto editor = std::make_shared<RecordingEditor>(&journal);
    auto project = manager.createProjectForType(ProjectTypeTintora);
    project->setOriginalImage(solidImage(8, 8, {3, 2, 1})); // still being written
    editor->project = project;
    manager.setBackgroundSaveDelegate(editor);

    // The journal is read straight after this call, so the test relies on the delegate being
    // called before post() returns.
    NotificationCenter::defaultCenter().post(ProjectManager::kDidEnterBackgroundNotification);
    EXPECT_EQ(journal, std::vector<std::string>{"beforeBackgroundSave"});
    std::string g = project->guid();
    // The editor holds the project strongly too, so both pointers are dropped before the relaunch.
    project.reset();
    editor.reset();
    EXPECT_EQ(manager.backgroundSaveDelegate(), nullptr); // held weakly

    relaunch();
    auto reopened = ProjectManager::shared().projectAtIndex(0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->guid(), g);
    // Only beforeBackgroundSave() sets this frame, so finding it in the store shows that the save
    // ran after the delegate had its turn.
    EXPECT_EQ(reopened->getCanvasFrame(), platform::graphics::Rect(1, 2, 3, 4));
}

TEST_F(ProjectManagerTest, EnteringTheBackgroundWithNoEditorStillSavesPendingChanges) {
    auto context = ProjectManager::getContext();
    auto pref = UserPreference::defaultPreference();
    // A preference change makes the context dirty without any project or delegate, so the
    // notification alone has to lead to the save.
    pref->updateFilterGroupsWith({platform::foundation::Dictionary{{"filterGroupName", "Retro"}}});
    EXPECT_TRUE(context->hasChanges());
    NotificationCenter::defaultCenter().post(ProjectManager::kDidEnterBackgroundNotification);
    EXPECT_FALSE(context->hasChanges());
}

// A failed save is reported; the project's own change goes back to its stored value (no
// later save may store it without the pictures it goes with), and a change that is not the
// project's stays pending.
TEST_F(ProjectManagerTest, AFailedStoreSaveIsReportedAsAFailure) {
    auto& manager = ProjectManager::shared();
    auto project = storedWithFiles(manager.createProjectForType(ProjectTypeTintora));
    // Two changes are pending when the store fails: the padding belongs to the project and returns
    // from 3 to 0, while the preference does not and must survive.
    project->setPadding(3);
    UserPreference::defaultPreference()->updateFilterGroupsWith(
        {platform::foundation::Dictionary{{"filterGroupName", "Retro"}}});
    ProjectManager::getContext()->store().close(); // the file went away under us
    EXPECT_FALSE(project->save());
    EXPECT_EQ(project->getPadding(), 0);
    // The preference is still pending, so this save has something to write and fails as well.
    EXPECT_FALSE(manager.appEnteredBackground());
    std::string error;
    EXPECT_FALSE(vrnkit::VRKeyedContext::sharedInstance().saveContext(ProjectManager::getContext(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ProjectManager::getContext()->hasChanges()); // the preference was not dropped
}

// A folder where the store's file should be: nothing saved can be shown and nothing can be
// saved. The user is told just that (never that the saved projects can be viewed), and no
// project is begun that could not be kept.
TEST_F(ProjectManagerTest, AStoreThatCannotBeOpenedSaysSoAndBeginsNoProject) {
    const auto store = vrnkit::VRKeyedContext::storePathForKey(CoreDataModels::kName);
    // A directory at the store's path keeps it from opening as a file. It must exist before
    // relaunch(), which makes the manager meet it afresh.
    fs::create_directories(store);
    relaunch();
    auto& manager = ProjectManager::shared();
    EXPECT_TRUE(manager.allProjets().empty());
    EXPECT_TRUE(manager.savingUnavailableReason());
    EXPECT_TRUE(manager.takeSavingUnavailableNotice()) << "the first screen tells the user";
    const std::string message = manager.savingUnavailableMessage();
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    EXPECT_NE(message.find(store.string()), std::string::npos) << message;
    EXPECT_EQ(message.find("can be viewed"), std::string::npos) << message;
    // Creation can return null, so callers must check the result before using it.
    EXPECT_EQ(manager.createProjectForType(ProjectTypeTintora), nullptr);
    EXPECT_TRUE(fs::is_directory(store)) << "the folder is left as it is";
}

TEST_F(ProjectManagerTest, MemoryWarningDropsCachesThatReloadFromTheFiles) {
    auto& manager = ProjectManager::shared();
    auto project = manager.createProjectForType(ProjectTypeTintora);
    auto full = solidImage(64, 48, {30, 20, 10});
    project->setThumbImage(full);
    EXPECT_EQ(project->thumbImage(), full); // the cache keeps the full image
    // The thumbnail is written in the background. Without this wait the warning could drop the
    // cached image before there is a file to reload it from.
    platform::foundation::dispatch::settle();
    NotificationCenter::defaultCenter().post(ProjectManager::kMemoryWarningNotification);
    auto reloaded = project->thumbImage();
    ASSERT_NE(reloaded, nullptr);
    // The local full keeps the first image alive, so a different pointer really means a newly
    // loaded image.
    EXPECT_NE(reloaded, full);
    double scale = platform::ui::Screen::main().scale();
    // The stored thumbnail is a quarter of each side in points, 64 / 4 = 16 and 48 / 4 = 12, times
    // the screen scale: at scale 2 that is 32 by 24 pixels.
    EXPECT_EQ(reloaded->pixelWidth(), static_cast<int>(16 * scale));
    EXPECT_EQ(reloaded->pixelHeight(), static_cast<int>(12 * scale));
}

} // namespace
