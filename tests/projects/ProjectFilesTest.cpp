#include "ProjectsFixture.h"

#include "projects/model/ArtworkDTO.h"
#include "projects/model/ProjectDTO.h"
#include "projects/model/TuneDTO.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/PhotoLibraryManager.h"
#include "projects/services/ProjectImageWriter.h"
#include "projects/services/TintoraProject.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <chrono>
#include <fstream>

using namespace tintora;
using namespace tintora::testing;
using platform::graphics::ImageCodec;
using platform::graphics::ImageFormat;
namespace dispatch = platform::foundation::dispatch;

namespace {

class ProjectFilesTest : public ProjectsTest {
protected:
    static ImageFormat formatOf(const fs::path& p) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ImageCodec::readFile(p.string(), bytes, error)) return ImageFormat::Unknown;
        return ImageCodec::detectFormat(bytes.data(), bytes.size());
    }
    static std::uint8_t redOf(const fs::path& p) {
        auto r = ImageCodec::decodeFile(p.string());
        return r ? r.image->pixelAt(0, 0)[2] : 0;
    }
};

TEST_F(ProjectFilesTest, BackgroundWritesJpegMainWritesPngBothNamedByGuidAndReadableByContent) {
    auto project = ProjectManager::shared().createProjectForType(ProjectTypeTintora);
    auto image = solidImage(64, 48, {200, 0, 0});
    project->setOriginalImage(image);
    dispatch::settle();
    EXPECT_EQ(formatOf(documents() / (project->guid() + "_original.png")), ImageFormat::JPEG);

    EXPECT_TRUE(project->saveThumbImageOnMain(image));
    EXPECT_EQ(formatOf(project->thumbImagePath()), ImageFormat::PNG);
    double scale = platform::ui::Screen::main().scale();
    auto thumb = ImageCodec::decodeFile(project->thumbImagePath());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb.image->pixelWidth(), static_cast<int>(16 * scale));
    EXPECT_EQ(thumb.image->pixelHeight(), static_cast<int>(12 * scale));
    // The kind's other files, so that the project is whole and stored.
    ASSERT_TRUE(project->saveProjectImageOnMain(image));
    ASSERT_TRUE(std::dynamic_pointer_cast<TintoraProject>(project)->saveEditedImageOnMain(image));

    relaunch();
    auto reopened = std::dynamic_pointer_cast<TintoraProject>(ProjectManager::shared().projectAtIndex(0));
    ASSERT_NE(reopened, nullptr);
    auto original = reopened->originalImage();
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->pixelWidth(), 64);
    EXPECT_NEAR(original->pixelAt(0, 0)[2], 200, 3);
}

// Files before rows: a new project's record reaches the store only once its photo and its
// thumbnail are on disk, whichever saves of the shared store come first, so a crash leaves
// no project or a whole one.
TEST_F(ProjectFilesTest, ANewProjectIsStoredOnlyOnceItsPhotoAndThumbnailAreOnDisk) {
    auto& manager = ProjectManager::shared();
    auto image = solidImage(64, 48, {200, 0, 0});
    auto waiting = manager.createProjectForType(ProjectTypePhotoEditor);
    waiting->setOriginalImage(image);
    // Another project saved meanwhile, and the store itself: the new record stays out.
    auto other = manager.createProjectForType(ProjectTypePhotoEditor);
    other->setOriginalImage(image);
    other->setThumbImage(image);
    ASSERT_TRUE(other->save());
    EXPECT_TRUE(other->isRecordStored());
    EXPECT_TRUE(fs::exists(other->originalImagePath()) && fs::exists(other->thumbImagePath()))
        << "the save finished the files before the row";
    dispatch::settle();
    EXPECT_TRUE(fs::exists(waiting->originalImagePath()));
    EXPECT_FALSE(waiting->isRecordStored()) << "no thumbnail yet";

    const std::string waitingGuid = waiting->guid(), otherGuid = other->guid();
    waiting->setThumbImage(image);
    dispatch::settle(); // the landed write stores the record
    EXPECT_TRUE(waiting->isRecordStored());

    relaunch();
    std::vector<std::string> listed;
    for (const auto& p : manager.allProjets())
        listed.push_back(p->guid());
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(std::count(listed.begin(), listed.end(), waitingGuid));
    EXPECT_TRUE(std::count(listed.begin(), listed.end(), otherGuid));
}

// A project left before its thumbnail is written is not there after a relaunch; one whose
// thumbnail is written on the main thread (the save before going to the background) is.
TEST_F(ProjectFilesTest, AProjectWithoutItsThumbnailIsNotListedAfterARelaunch) {
    auto& manager = ProjectManager::shared();
    auto image = solidImage(32, 24, {90, 0, 0});
    auto left = manager.createProjectForType(ProjectTypePhotoEditor);
    left->setOriginalImage(image);
    auto kept = manager.createProjectForType(ProjectTypePhotoEditor);
    kept->setOriginalImage(image);
    ASSERT_TRUE(kept->save()); // finishes the photo; still no thumbnail
    EXPECT_FALSE(kept->isRecordStored());
    ASSERT_TRUE(kept->saveThumbImageOnMain(image));
    EXPECT_TRUE(kept->isRecordStored());
    ASSERT_TRUE(left->save());
    const std::string keptGuid = kept->guid();
    relaunch();
    ASSERT_EQ(manager.allProjets().size(), 1u);
    EXPECT_EQ(manager.allProjets()[0]->guid(), keptGuid);
}

// Files left by a project that was killed before its row was stored can never be listed or
// deleted from the app: the next launch removes them, and nothing else in Documents. A store
// that was not read as it was found (kept aside, or made new) leaves every file alone.
TEST_F(ProjectFilesTest, FilesNoStoredRowOwnsAreRemovedAtTheNextLaunchAndNothingElse) {
    auto& manager = ProjectManager::shared();
    auto image = solidImage(8, 8, {3, 2, 1});
    auto kept = storedWithFiles(manager.createProjectForType(ProjectTypeTintora));
    auto edit = storedWithFiles(manager.createProjectForType(ProjectTypePhotoEditor));
    auto sticker = std::make_shared<ArtworkModel>();
    sticker->imgArtwork = image;
    std::dynamic_pointer_cast<PhotoEditorProject>(edit)->addArtwork(sticker);
    ASSERT_TRUE(edit->save());
    auto unstored = manager.createProjectForType(ProjectTypeTintora);
    unstored->setOriginalImage(image); // killed before its thumbnail: no row
    dispatch::settle();
    ASSERT_FALSE(unstored->isRecordStored());
    const std::string orphanGuid = platform::foundation::UUID::uuidString();
    const std::vector<std::string> mustGo = {
        fs::path(unstored->originalImagePath()).filename().string(),
        orphanGuid + "_thumb.png",
        orphanGuid + ".png", // a sticker whose row never landed
        fs::path(kept->thumbImagePath()).filename().string() + ".tmp-a1B2c3", // writes cut short
        "." + fs::path(kept->originalImagePath()).filename().string() + ".Zz9yX8",
    };
    const std::vector<std::string> mustStay = {
        "notes.txt",
        orphanGuid + "_other.png",
        "not-a-guid_thumb.png",
        orphanGuid + "_thumb.png.tmp-x",
        ".notes.txt.a1b2c3",
    };
    for (const auto& name : mustGo)
        if (!fs::exists(documents() / name)) std::ofstream(documents() / name) << "x";
    for (const auto& name : mustStay)
        std::ofstream(documents() / name) << "x";
    fs::create_directories(documents() / "packs");
    std::ofstream(documents() / "packs" / (orphanGuid + "_thumb.png")) << "x";
    const std::vector<std::string> owned = {kept->originalImagePath(), kept->thumbImagePath(),
                                            edit->originalImagePath(), edit->thumbImagePath(),
                                            (documents() / (sticker->guid + ".png")).string()};
    for (const auto& path : owned)
        ASSERT_TRUE(fs::exists(path)) << path;
    kept.reset();
    edit.reset();
    unstored.reset();
    sticker.reset();

    // A store made new beside the files cannot tell which are unowned.
    relaunch();
    const fs::path storeFolder = vrnkit::VRKeyedContext::storePathForKey(CoreDataModels::kName).parent_path();
    const fs::path aside = m_root / "store-aside";
    fs::rename(storeFolder, aside);
    EXPECT_TRUE(manager.allProjets().empty());
    for (const auto& name : mustGo)
        EXPECT_TRUE(fs::exists(documents() / name)) << name << " kept beside a new store";
    relaunch();
    fs::remove_all(storeFolder);
    fs::rename(aside, storeFolder);

    relaunch();
    ASSERT_EQ(manager.allProjets().size(), 2u);
    for (const auto& name : mustGo)
        EXPECT_FALSE(fs::exists(documents() / name)) << name;
    for (const auto& name : mustStay)
        EXPECT_TRUE(fs::exists(documents() / name)) << name;
    EXPECT_TRUE(fs::exists(documents() / "packs" / (orphanGuid + "_thumb.png")));
    for (const auto& path : owned)
        EXPECT_TRUE(fs::exists(path)) << path;
}

// A Library folder that is a link (moved elsewhere by hand) is set aside like any link among
// the app's folders, and a new store is made: that store never read the projects, so the
// launch clean-up removes no picture of theirs.
TEST_F(ProjectFilesTest, ALinkedLibraryFolderCostsNoProjectPicture) {
    auto& manager = ProjectManager::shared();
    auto kept = std::dynamic_pointer_cast<TintoraProject>(
        storedWithFiles(manager.createProjectForType(ProjectTypeTintora)));
    ASSERT_TRUE(kept && kept->isRecordStored());
    const std::vector<std::string> owned = {kept->originalImagePath(), kept->thumbImagePath(),
                                            kept->projectImagePath(), kept->editedImagePath()};
    kept.reset();
    relaunch();
    const fs::path library = m_root / "sandbox" / "Library", elsewhere = m_root / "library-elsewhere";
    fs::rename(library, elsewhere);
    fs::create_directory_symlink(elsewhere, library);

    relaunch();
    (void)manager.allProjets();
    for (const auto& path : owned)
        EXPECT_TRUE(fs::exists(path)) << fs::path(path).filename() << " was removed";
    EXPECT_TRUE(fs::exists(vrnkit::VRKeyedContext::storePathForKey(CoreDataModels::kName)
                               .string()
                               .replace(0, library.string().size(), elsewhere.string())))
        << "the store behind the link is untouched";
}

// Killed while a new photo-editor project was still unsaved, with a sticker placed: the
// sticker's picture was written, its project's row never stored. The next launch removes the
// picture (and any row stored for it); a saved project's sticker stays.
TEST_F(ProjectFilesTest, AStickerOfAProjectNeverSavedIsRemovedAtTheNextLaunch) {
    auto& manager = ProjectManager::shared();
    auto sticker = [] {
        auto model = std::make_shared<ArtworkModel>();
        model->imgArtwork = solidImage(6, 6, {200, 0, 0});
        return model;
    };
    auto saved = std::dynamic_pointer_cast<PhotoEditorProject>(
        storedWithFiles(manager.createProjectForType(ProjectTypePhotoEditor)));
    auto kept = sticker();
    ASSERT_EQ(saved->addArtwork(kept), PhotoEditorProject::ArtworkStoreResult::Stored);
    ASSERT_TRUE(saved->save());
    auto unsaved =
        std::dynamic_pointer_cast<PhotoEditorProject>(manager.createProjectForType(ProjectTypePhotoEditor));
    auto orphan = sticker();
    ASSERT_EQ(unsaved->addArtwork(orphan), PhotoEditorProject::ArtworkStoreResult::Stored);
    ASSERT_FALSE(unsaved->isRecordStored());
    const fs::path keptPicture = documents() / (kept->guid + ".png"),
                   orphanPicture = documents() / (orphan->guid + ".png");
    ASSERT_TRUE(fs::exists(orphanPicture));
    saved.reset();
    unsaved.reset();

    relaunch();
    ASSERT_EQ(manager.allProjets().size(), 1u);
    auto rows = vrnkit::VRCoreObject::read<ArtworkDTO>({}, ProjectManager::getContext());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->guid(), kept->guid);
    EXPECT_FALSE(fs::exists(orphanPicture));
    EXPECT_TRUE(fs::exists(keptPicture));
}

// A picture's write into the album that a crash cut short leaves a hidden temporary file the
// library never shows: the next launch removes it once it is old enough that no app can
// still be writing it, and nothing else in the album.
TEST_F(ProjectFilesTest, APicturesWriteCutShortLeavesNothingInTheAlbumAfterTheNextLaunch) {
    const fs::path album =
        platform::photos::PhotoLibrary::shared().plannedRootPath() / PhotoLibraryManager::kAlbumName;
    fs::create_directories(album);
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5);
    auto make = [&](const std::string& name, bool old) {
        std::ofstream(album / name) << "x";
        if (old) fs::last_write_time(album / name, longAgo);
    };
    make(".IMG_0001.jpg.Ab12Cd", true);
    make("IMG_0002.png.tmp-x9Y8z7", true);
    make(".IMG_0003.jpg.Qw34Er", false); // maybe being written now
    make("IMG_0004.jpg", true);
    make(".notes.txt.Ab12Cd", true);
    relaunch();
    (void)ProjectManager::shared().allProjets();
    EXPECT_FALSE(fs::exists(album / ".IMG_0001.jpg.Ab12Cd"));
    EXPECT_FALSE(fs::exists(album / "IMG_0002.png.tmp-x9Y8z7"));
    for (const char* kept : {".IMG_0003.jpg.Qw34Er", "IMG_0004.jpg", ".notes.txt.Ab12Cd"})
        EXPECT_TRUE(fs::exists(album / kept)) << kept;
}

// A link planted at the app's album, or at its library, leads outside the app's folder: the
// launch's clean-up never follows it (what looks like a leftover there is not the app's), and the
// link is set aside, as at the app's other names.
TEST_F(ProjectFilesTest, ALinkPlantedAtTheAlbumOrTheLibraryTakesNothingFromWhereItLeads) {
    const fs::path library = platform::photos::PhotoLibrary::shared().plannedRootPath();
    // Old enough by the app's clock, whatever date the fixture fixes.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5);
    for (const bool atLibrary : {false, true}) {
        SCOPED_TRACE(atLibrary ? "a link at the library" : "a link at the album");
        const fs::path outside = m_root / (atLibrary ? "outside-library" : "outside-album");
        fs::create_directories(outside);
        const std::vector<std::string> names = {"holiday.jpg.tmp-Ab12Cd", ".beach.png.Xy98Zz"};
        for (const auto& name : names) {
            std::ofstream(outside / name) << "someone else's";
            fs::last_write_time(outside / name, longAgo);
        }
        fs::remove_all(library);
        const fs::path link = atLibrary ? library : library / PhotoLibraryManager::kAlbumName;
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside, link);
        relaunch();
        (void)ProjectManager::shared().allProjets();
        for (const auto& name : names)
            EXPECT_TRUE(fs::exists(outside / name)) << name;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link))) << "the link is set aside";
    }
}

TEST_F(ProjectFilesTest, SettingNothingWritesNothingAndKeepsTheStoredOriginal) {
    auto project = ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor);
    project->setOriginalImage(solidImage(8, 8, {90, 0, 0}));
    dispatch::settle();
    project->setOriginalImage(nullptr);
    dispatch::settle();
    EXPECT_TRUE(fs::exists(project->originalImagePath()));
    ASSERT_NE(project->originalImage(), nullptr); // the cache was emptied; it reloads
}

TEST_F(ProjectFilesTest, TheLatestRequestedWriteOfAFileIsTheOneOnDisk) {
    auto project = ProjectManager::shared().createProjectForType(ProjectTypeTintora);
    // Background writes queued in order, then a main-thread write while they are pending:
    // the main-thread write is the newest and must stay.
    for (int i = 1; i <= 6; ++i)
        project->setProjectImage(solidImage(32, 32, {static_cast<std::uint8_t>(i * 10), 0, 0}));
    ASSERT_TRUE(project->saveProjectImageOnMain(solidImage(32, 32, {250, 0, 0})));
    dispatch::settle();
    EXPECT_EQ(redOf(project->projectImagePath()), 250);

    // Only background writes: the last one wins, whatever order the pool runs them in.
    for (int i = 1; i <= 8; ++i)
        project->setProjectImage(solidImage(32, 32, {static_cast<std::uint8_t>(i * 20), 0, 0}));
    dispatch::settle();
    EXPECT_NEAR(redOf(project->projectImagePath()), 160, 3);
    // No temp files are left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(documents()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ProjectFilesTest, AWriteStreamedWhileANewerOneLandsOrWhoseEncodeFailsLeavesTheFileAlone) {
    auto& writer = ProjectImageWriter::shared();
    const std::string path = (documents() / "streamed.bin").string();
    auto contents = [&] {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ImageCodec::readFile(path, bytes, error);
        return std::string(bytes.begin(), bytes.end());
    };
    auto encoding = [](std::string text, std::function<void()> midway = {}, std::string error = {}) {
        return [=](const ProjectImageWriter::Sink& sink) {
            auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            sink(bytes, text.size() / 2);
            if (midway) midway();
            sink(bytes + text.size() / 2, text.size() - text.size() / 2);
            return error;
        };
    };
    const auto older = writer.requestWrite(path), newer = writer.requestWrite(path);
    // The newer write lands while the older one is still half written: the older one must
    // not replace it, and leaves no temporary file.
    auto olderResult = writer.writeEncoded(path, older, encoding("older", [&] {
                                               EXPECT_EQ(writer.writeEncoded(path, newer, encoding("newer")),
                                                         ProjectImageWriter::Result::Written);
                                           }));
    EXPECT_EQ(olderResult, ProjectImageWriter::Result::Superseded);
    EXPECT_EQ(contents(), "newer");

    std::string error;
    EXPECT_EQ(
        writer.writeEncoded(path, writer.requestWrite(path), encoding("broken", {}, "no memory"), &error),
        ProjectImageWriter::Result::Failed);
    EXPECT_EQ(error, "no memory");
    EXPECT_EQ(contents(), "newer");
    int files = 0;
    for (auto& e : fs::directory_iterator(documents()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ProjectFilesTest, RemovalDeletesRowsAndFilesDurablyAndPendingWritesCannotBringFilesBack) {
    auto& manager = ProjectManager::shared();
    auto project =
        std::dynamic_pointer_cast<PhotoEditorProject>(manager.createProjectForType(ProjectTypePhotoEditor));
    project->setOriginalImage(solidImage(16, 16, {3, 2, 1}));
    project->saveThumbImageOnMain(solidImage(16, 16, {3, 2, 1}));
    auto sticker = std::make_shared<ArtworkModel>();
    sticker->imgArtwork = solidImage(8, 8, {9, 9, 9});
    project->addArtwork(sticker);
    dispatch::settle();
    ASSERT_TRUE(fs::exists(documents() / (sticker->guid + ".png")));
    std::string g = project->guid();

    project->setProjectImage(solidImage(16, 16, {6, 5, 4})); // still pending at removal
    EXPECT_TRUE(manager.removeProjectAtIndex(0));
    dispatch::settle();
    EXPECT_TRUE(fs::is_empty(documents()));

    // Durable at once: a new launch (nothing saved since) finds no record and no rows.
    relaunch();
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
    auto context = ProjectManager::getContext();
    EXPECT_TRUE((vrnkit::VRCoreObject::read<TuneDTO>({{"projectGuid", g}}, context).empty()));
    EXPECT_TRUE((vrnkit::VRCoreObject::read<ArtworkDTO>({{"projectGuid", g}}, context).empty()));
}

TEST_F(ProjectFilesTest, RemovingASelectiveColourProjectDeletesItsFourFiles) {
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    auto image = solidImage(8, 8, {1, 1, 1});
    project->setOriginalImage(image);
    project->saveThumbImageOnMain(image);
    project->saveProjectImageOnMain(image);
    EXPECT_TRUE(project->setEditedImage(image));
    dispatch::settle();
    EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), 4);
    ProjectManager::shared().removeActiveProject();
    EXPECT_TRUE(fs::is_empty(documents()));
    EXPECT_EQ(project->dto, nullptr);
}

TEST_F(ProjectFilesTest, RemovingAMissingFileAnswersFalseAndLogsNothing) {
    std::vector<std::string> lines;
    platform::foundation::log::setSink([&](auto, const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(Project::removeFileAtPath((documents() / "nothing.png").string()));
    platform::foundation::log::setSink({});
    EXPECT_TRUE(lines.empty());
}

TEST_F(ProjectFilesTest, AnUnreadableImageFileReadsAsNothing) {
    auto project = ProjectManager::shared().createProjectForType(ProjectTypeTintora);
    ASSERT_TRUE(platform::foundation::Sandbox::writeFileAtomically(project->thumbImagePath(),
                                                                   std::string("not png")));
    EXPECT_EQ(project->thumbImage(), nullptr);
    EXPECT_EQ(project->projectImage(), nullptr); // missing
}

} // namespace

#include "projects/services/ShareImageFile.h"

namespace {

TEST_F(ProjectFilesTest, ASharedImageGetsItsOwnPrivateFileThatGoesAwayAfterTheHandOff) {
    auto first = ShareImageFile::create(solidImage(8, 8, {3, 2, 1}));
    auto second = ShareImageFile::create(solidImage(8, 8, {6, 5, 4}));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    EXPECT_FALSE(fs::exists(documents() / "image.png"));
    EXPECT_EQ(fs::status(first->path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(redOf(second->path()), 6);
    std::string path = first->path();
    first.reset();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ShareImageFile::create(nullptr), nullptr);
}

} // namespace
