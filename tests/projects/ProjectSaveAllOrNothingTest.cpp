// A save that cannot write one of a project's pictures (a full disk), or whose rows the store
// refuses, commits nothing: a new project stays unsaved, a saved one keeps the files and row
// it had, and the save says it failed. Each of a kind's files fails in turn.

#include "ProjectsFixture.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/StyleInfoDTO.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/TintoraProject.h"

#include "tests/support/StoreFaults.h"

#include "platform/foundation/Dispatch.h"
#include "vrnkit/VRKeyedContext.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace tintora;
using namespace tintora::testing;
namespace dispatch = platform::foundation::dispatch;

namespace {

class ProjectSaveAllOrNothingTest : public ProjectsTest {
protected:
    void TearDown() override {
        ProjectImageWriter::shared().setFailingWritesForTesting({});
        ProjectsTest::TearDown();
    }
    static void failWritesOf(const std::string& path) {
        ProjectImageWriter::shared().setFailingWritesForTesting(
            [path](const std::string& p) { return p == path; });
    }
    static std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return in ? s.str() : std::string("<missing>");
    }
    // The files of the kind, by name.
    static std::map<std::string, std::string> filesOf(const ProjectPtr& project) {
        std::map<std::string, std::string> files = {{"thumb", project->thumbImagePath()},
                                                    {"project", project->projectImagePath()}};
        if (project->projectType() != ProjectTypeCollage) files["original"] = project->originalImagePath();
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
            files["edited"] = tintora->editedImagePath();
        return files;
    }
    // A value of the project's row an editor's save changes.
    static void setEdited(const ProjectPtr& project, const std::string& value) {
        project->dto->setValueForKey("name", value);
    }
    static std::string edited(const ProjectPtr& project) { return project->dto->stringForKey("name"); }
    // What an editor's save writes, then the save itself.
    static bool saveEdit(const ProjectPtr& project, const platform::graphics::ImagePtr& picture) {
        setEdited(project, "edited");
        auto write = [&] {
            project->setThumbImage(picture);
            project->setProjectImage(picture);
        };
        if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
            return tintora->storeEditedImageAlongside(picture, write);
        write();
        return project->save();
    }
    bool noKeptCopiesLeft() const {
        for (const auto& entry : fs::directory_iterator(documents()))
            if (entry.path().filename().string().ends_with(".before")) return false;
        return true;
    }
};

const ProjectType kKinds[] = {ProjectTypeTintora, ProjectTypePhotoEditor, ProjectTypeCollage};

} // namespace

TEST_F(ProjectSaveAllOrNothingTest, ANewProjectWithAFileUnwrittenIsNotStored) {
    auto& manager = ProjectManager::shared();
    for (ProjectType kind : kKinds) {
        auto probe = manager.createProjectForType(kind);
        std::vector<std::string> names;
        for (const auto& [name, path] : filesOf(probe))
            names.push_back(name);
        manager.removeActiveProject();
        for (const auto& failing : names) {
            SCOPED_TRACE(std::to_string(kind) + " failing " + failing);
            auto project = manager.createProjectForType(kind);
            const std::string guid = project->guid();
            failWritesOf(filesOf(project)[failing]);
            auto picture = solidImage(16, 12, {200, 10, 10});
            if (kind != ProjectTypeCollage) project->setOriginalImage(picture);
            EXPECT_FALSE(saveEdit(project, picture));
            EXPECT_TRUE(project->lastSaveFailed());
            dispatch::settle();
            EXPECT_FALSE(project->isRecordStored());
            if (kind != ProjectTypeCollage) {
                EXPECT_TRUE(project->originalImage()) << "the editor keeps its photo";
            }

            ProjectImageWriter::shared().setFailingWritesForTesting({});
            relaunch();
            for (const auto& listed : manager.allProjets())
                EXPECT_NE(listed->guid(), guid) << "a half-written project was stored";
        }
    }
}

TEST_F(ProjectSaveAllOrNothingTest, ASavedProjectKeepsItsFilesAndRowWhenAFileCannotBeWritten) {
    auto& manager = ProjectManager::shared();
    for (ProjectType kind : kKinds) {
        auto probe = manager.createProjectForType(kind);
        std::vector<std::string> names;
        for (const auto& [name, path] : filesOf(probe))
            if (name != "original") names.push_back(name); // an editor's save leaves the photo alone
        manager.removeActiveProject();
        for (const auto& failing : names) {
            SCOPED_TRACE(std::to_string(kind) + " failing " + failing);
            auto project = storedWithFiles(manager.createProjectForType(kind));
            ASSERT_TRUE(project->isRecordStored());
            dispatch::settle();
            std::map<std::string, std::string> before;
            for (const auto& [name, path] : filesOf(project))
                before[name] = bytesOf(path);
            const std::string guid = project->guid();

            failWritesOf(filesOf(project)[failing]);
            EXPECT_FALSE(saveEdit(project, solidImage(16, 12, {10, 200, 10})));
            dispatch::settle();
            for (const auto& [name, path] : filesOf(project))
                EXPECT_EQ(bytesOf(path), before[name]) << name << " is as it was last saved";
            EXPECT_TRUE(noKeptCopiesLeft());

            ProjectImageWriter::shared().setFailingWritesForTesting({});
            relaunch();
            ProjectPtr reopened;
            for (const auto& listed : manager.allProjets())
                if (listed->guid() == guid) reopened = listed;
            ASSERT_NE(reopened, nullptr);
            EXPECT_NE(edited(reopened), "edited") << "the row was not committed";

            // With room again, the same save goes through whole.
            EXPECT_TRUE(saveEdit(reopened, solidImage(16, 12, {10, 10, 200})));
            EXPECT_FALSE(reopened->lastSaveFailed());
            EXPECT_TRUE(noKeptCopiesLeft());
            for (const auto& [name, path] : filesOf(reopened)) {
                if (name != "original") {
                    EXPECT_NE(bytesOf(path), before[name]) << name;
                }
            }
            relaunch();
            for (const auto& listed : manager.allProjets()) {
                if (listed->guid() == guid) {
                    EXPECT_EQ(edited(listed), "edited");
                }
            }
        }
    }
}

// The store refuses the commit itself (another program's rule on the project's table): the
// pictures written for the save go back as they were, and nothing of the save stays pending
// for a later save of the store to commit. The save as the app closes, with the store taking
// writes again, then stores neither the saved project's edited row with its old pictures nor
// a new project whose pictures were taken back.
TEST_F(ProjectSaveAllOrNothingTest, ASaveWhoseCommitFailsIsUndoneAndNoLaterSaveStoresItsRows) {
    auto& manager = ProjectManager::shared();
    for (ProjectType kind : kKinds) {
        SCOPED_TRACE(kind);
        auto project = storedWithFiles(manager.createProjectForType(kind));
        ASSERT_TRUE(project->isRecordStored());
        dispatch::settle();
        std::map<std::string, std::string> before;
        for (const auto& [name, path] : filesOf(project))
            before[name] = bytesOf(path);
        const std::string guid = project->guid();
        const std::string table = project->dto->managedObject()->entity().name();
        auto fresh = manager.createProjectForType(kind);
        const auto picture = solidImage(16, 12, {10, 200, 10});
        if (kind != ProjectTypeCollage) fresh->setOriginalImage(picture);
        {
            AppliedStoreFault fault(StoreFault::WritesRefused, table);
            EXPECT_FALSE(saveEdit(project, picture));
            EXPECT_FALSE(saveEdit(fresh, picture));
            dispatch::settle();
        }
        for (const auto& [name, path] : filesOf(project))
            EXPECT_EQ(bytesOf(path), before[name]) << name << " is as it was last saved";
        EXPECT_TRUE(noKeptCopiesLeft());
        EXPECT_FALSE(fs::exists(fresh->thumbImagePath()));

        for (const auto& active : {project, fresh}) {
            manager.setActiveProject(active);
            EXPECT_TRUE(manager.appEnteredBackground());
        }
        EXPECT_FALSE(fresh->isRecordStored()) << "a new project stored without its pictures";
        relaunch();
        ProjectPtr reopened;
        for (const auto& listed : manager.allProjets())
            if (listed->guid() == guid) reopened = listed;
        ASSERT_NE(reopened, nullptr);
        EXPECT_NE(edited(reopened), "edited") << "the edited row was stored with the old pictures";
        for (const auto& [name, path] : filesOf(reopened))
            EXPECT_EQ(bytesOf(path), before[name]) << name;
    }
}

// A sticker or a text placed on a saved project, and a sticker taken off it, reach the store
// only with the project's next save, in its one transaction with the pictures that show them.
// Killed before that save (after another save of the store, as the preferences make), or
// that save failing and the editor left and the app closed: the project is wholly as last
// saved, its stickers, texts and pictures agreeing.
TEST_F(ProjectSaveAllOrNothingTest, StickersAndTextsReachTheStoreOnlyWithTheSaveOfTheirPictures) {
    auto& manager = ProjectManager::shared();
    enum class Ending { KilledBeforeTheSave, APictureUnwritten, TheCommitRefused };
    const std::pair<Ending, const char*> endings[] = {{Ending::KilledBeforeTheSave, "killed before the save"},
                                                      {Ending::APictureUnwritten, "a picture unwritten"},
                                                      {Ending::TheCommitRefused, "the commit refused"}};
    auto sticker = [] {
        auto model = std::make_shared<ArtworkModel>();
        model->imgArtwork = solidImage(6, 6, {0, 0, 200});
        return model;
    };
    for (const auto& [ending, name] : endings) {
        SCOPED_TRACE(name);
        auto project = std::dynamic_pointer_cast<PhotoEditorProject>(
            storedWithFiles(manager.createProjectForType(ProjectTypePhotoEditor)));
        ASSERT_TRUE(project);
        auto placed = sticker();
        ASSERT_EQ(project->addArtwork(placed), PhotoEditorProject::ArtworkStoreResult::Stored);
        ASSERT_TRUE(saveEdit(project, solidImage(16, 12, {10, 200, 10})));
        dispatch::settle();
        std::map<std::string, std::string> before;
        for (const auto& [file, path] : filesOf(project))
            before[file] = bytesOf(path);
        const std::string guid = project->guid(), placedGuid = placed->guid;
        const fs::path placedPicture = documents() / (placedGuid + ".png");

        ASSERT_EQ(project->addArtwork(sticker()), PhotoEditorProject::ArtworkStoreResult::Stored);
        auto text = std::make_shared<StyleInfoModel>();
        text->strText = "new";
        ASSERT_TRUE(project->addStyle(text));
        project->removeArtwork(placedGuid);
        const auto picture = solidImage(16, 12, {200, 200, 10});
        if (ending == Ending::KilledBeforeTheSave) {
            ASSERT_TRUE(vrnkit::VRKeyedContext::sharedInstance().saveContext(ProjectManager::getContext()));
        } else {
            {
                std::optional<AppliedStoreFault> fault;
                if (ending == Ending::TheCommitRefused)
                    fault.emplace(StoreFault::WritesRefused, "StyleInfoDTO");
                else
                    failWritesOf(project->thumbImagePath());
                EXPECT_FALSE(saveEdit(project, picture));
                dispatch::settle();
            }
            ProjectImageWriter::shared().setFailingWritesForTesting({});
            // As the editor leaves a project it could not save, then the app closes.
            manager.setActiveProject(nullptr);
            EXPECT_TRUE(manager.appEnteredBackground());
        }
        for (const auto& [file, path] : filesOf(project))
            EXPECT_EQ(bytesOf(path), before[file]) << file << " is as it was last saved";

        project.reset();
        relaunch();
        auto context = ProjectManager::getContext();
        const auto stickers = vrnkit::VRCoreObject::read<ArtworkDTO>({{"projectGuid", guid}}, context);
        ASSERT_EQ(stickers.size(), 1u) << "a sticker row was stored without the save of its picture";
        EXPECT_EQ(stickers[0]->guid(), placedGuid) << "the sticker taken off is kept as last saved";
        EXPECT_TRUE(fs::exists(placedPicture)) << "with its picture";
        EXPECT_TRUE(vrnkit::VRCoreObject::read<StyleInfoDTO>({{"projectGuid", guid}}, context).empty())
            << "a text row was stored without the save of its picture";
    }
}

// A photo-edit save that fails gives back the rows it wrote for the project, not only its record:
// the tone values and curves stay out of the store, where a later save of the store (here as the
// app closes, the editor left) would have put them beside the pictures of the last save.
TEST_F(ProjectSaveAllOrNothingTest, AFailedPhotoEditSaveGivesBackItsToneAndCurveRows) {
    auto& manager = ProjectManager::shared();
    auto project = std::dynamic_pointer_cast<PhotoEditorProject>(
        storedWithFiles(manager.createProjectForType(ProjectTypePhotoEditor)));
    ASSERT_TRUE(project);
    project->saveCurveTunes({CurveTune::initWithType(0, {{0, 0}, {1, 1}})});
    ASSERT_TRUE(saveEdit(project, solidImage(16, 12, {10, 200, 10})));
    const std::string guid = project->guid();
    const float contrast = project->getTune(TuneKindContrast)->value;

    project->getTune(TuneKindContrast)->value = contrast + 0.5f;
    project->saveCurveTunes({CurveTune::initWithType(2, {{0, 0.2}, {1, 0.8}})});
    failWritesOf(project->thumbImagePath());
    EXPECT_FALSE(saveEdit(project, solidImage(16, 12, {200, 10, 10})));
    dispatch::settle();
    ProjectImageWriter::shared().setFailingWritesForTesting({});
    manager.setActiveProject(nullptr);
    EXPECT_TRUE(manager.appEnteredBackground());
    project.reset();

    relaunch();
    std::shared_ptr<PhotoEditorProject> reopened;
    for (const auto& listed : manager.allProjets())
        if (listed->guid() == guid) reopened = std::dynamic_pointer_cast<PhotoEditorProject>(listed);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FLOAT_EQ(reopened->getTune(TuneKindContrast)->value, contrast);
    const auto curves = reopened->getCurveTunes();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->type, 0);
}
