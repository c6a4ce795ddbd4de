// Saved work on a damaged sandbox: a store that cannot be read is kept aside and reported
// while the projects' images stay as they were, and a stored guid that is no canonical
// UUID never becomes a path. Fixtures are saved through the real registry, then damaged.

#include "projects/services/TintoraProject.h"
#include "tests/projects/ProjectsFixture.h"
#include "tests/support/FileSnapshot.h"

#include "platform/foundation/Log.h"
#include "platform/store/PersistentStore.h"

#include <fstream>

namespace tintora::testing {
namespace {

// Reads in binary mode so the bytes compare exactly. A file that cannot be opened gives an empty
// string, the same result as an empty file.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a shorter text leaves no tail of the old one. The stream is a
// temporary that closes at the end of its statement, and the bytes can be read back straight away.
void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so the
// destructor has to take the sink away before the vector goes.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        foundation::log::setSink(
            [this](foundation::log::Level, const std::string& l) { lines.push_back(l); });
    }
    ~LogLines() { foundation::log::setSink({}); }
    bool mentions(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

class DamagedProjectFilesTest : public ProjectsTest {
protected:
    fs::path storePath() const {
        return m_root / "sandbox" / "Library" / "Application Support" / "CoreDataModels.sqlite";
    }
    // A selective-colour project with its four image files, saved through the registry.
    ProjectPtr saveProject(std::uint8_t shade) {
        // Moves the date on before creating, so two projects saved in one test never share a date.
        setDate(m_date += 60);
        auto project = std::dynamic_pointer_cast<TintoraProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeTintora));
        EXPECT_TRUE(project);
        // EXPECT_TRUE does not stop the function, and ASSERT cannot be used where a value is
        // returned, so null is handed back and callers have to check it where it matters.
        if (!project) return nullptr;
        auto image = solidImage(24, 16, {200, 90, shade});
        project->setOriginalImage(image);
        EXPECT_TRUE(project->setEditedImage(image));
        EXPECT_TRUE(project->saveProjectImageOnMain(image));
        EXPECT_TRUE(project->saveThumbImageOnMain(image));
        EXPECT_TRUE(project->save());
        foundation::dispatch::settle();
        return project;
    }
    // Lists the main files of stores set aside. A name ending in -wal, -shm or -journal is passed
    // over, so one kept store counts once even when its companions were kept with it. The store's
    // folder must exist, or the directory iterator throws.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(storePath().parent_path())) {
            std::string name = e.path().filename().string();
            bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.find(".damaged-") != std::string::npos && !companion) out.push_back(e.path());
        }
        return out;
    }
    double m_date = 1'700'000'000;
};

TEST_F(DamagedProjectFilesTest, AnUnreadableStoreIsKeptAsideAndReportedWhileTheImagesStay) {
    struct Case {
        const char* name;
        // Also decides the image count expected below: two projects with four files each, or none.
        bool withProjects;
        std::function<std::string(const std::string& sound)> damage; // the store's new bytes
        bool reported;
    };
    // An empty file is the one damage whose outcome depends on its surroundings: with project
    // images beside it work was lost and a notice is due, without them it passes for a fresh
    // start. The truncated case keeps the beginning of the file, so a 40,000-byte store becomes
    // 20,100 bytes that still start like a sound one.
    const std::vector<Case> cases{
        {"garbage", true, [](const std::string&) { return std::string(5000, '\x5a') + "not a store"; }, true},
        {"truncated", true, [](const std::string& sound) { return sound.substr(0, sound.size() / 2 + 100); },
         true},
        {"a text file", true, [](const std::string&) { return std::string("my shopping list\nmilk\n"); },
         true},
        {"emptied beside project images", true, [](const std::string&) { return std::string(); }, true},
        {"empty and no project ever saved", false, [](const std::string&) { return std::string(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no sandbox at all, so stores kept aside by the case before cannot
        // be counted in this one.
        fs::remove_all(m_root / "sandbox");
        relaunch();
        if (c.withProjects) {
            saveProject(40);
            saveProject(80);
        } else {
            ASSERT_TRUE(ProjectManager::getContext());
        }
        relaunch(); // closes the store: the file holds everything
        const std::string damaged = c.damage(readBytes(storePath()));
        writeBytes(storePath(), damaged);
        // SQLite reads a write-ahead log lying beside its database, so a leftover one could bring
        // back content the damage was meant to destroy. Removing a file that is not there is no
        // error.
        for (const char* companion : {"-wal", "-shm"})
            fs::remove(storePath().string() + companion);
        const auto images = snapshotFiles(documents());

        relaunch();
        // The list is asked for before the notice, so the registry has had to go to the store by
        // the time the notice is taken.
        EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
        auto notice = ProjectManager::shared().takeUnreadableStoreNotice();
        // Has to be an ASSERT, as the notice is dereferenced below whenever the case expects one.
        ASSERT_EQ(notice.has_value(), c.reported);
        EXPECT_FALSE(ProjectManager::shared().takeUnreadableStoreNotice()) << "told once";
        if (c.reported) {
            EXPECT_EQ(notice->parent_path(), storePath().parent_path());
            EXPECT_EQ(readBytes(*notice), damaged) << "kept aside byte for byte";
            EXPECT_EQ(keptAside(), std::vector<fs::path>{*notice});
        } else {
            EXPECT_TRUE(keptAside().empty());
        }
        // The projects' images stay, and new work goes into a store that works.
        EXPECT_EQ(snapshotFiles(documents()), images);
        EXPECT_EQ(images.size(), c.withProjects ? 8u : 0u);
        // Only this third project is listed after the relaunch. The two earlier ones keep their
        // images but not their records, and those images must not raise a second notice now that
        // the store can be read.
        ASSERT_TRUE(saveProject(120));
        relaunch();
        EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u);
        EXPECT_FALSE(ProjectManager::shared().takeUnreadableStoreNotice());
    }
}

TEST_F(DamagedProjectFilesTest, AGuidThatIsNoCanonicalUuidNeverBecomesAPath) {
    auto kept = saveProject(60);
    auto hostile = saveProject(120);
    ASSERT_TRUE(kept && hostile);
    // Copied while the project is still held, since the pointer is released before the relaunch
    // and the guid is needed to the end.
    const std::string keptGuid = kept->guid();
    // Files of the same names outside the sandbox's Documents folder.
    for (const char* suffix : {"_original.png", "_edited.png", "_project.png", "_thumb.png"})
        writeBytes(m_root / "elsewhere" / (std::string("name") + suffix), std::string("precious ") + suffix);
    // Set on the stored record itself. Joined to a Documents folder directly under the sandbox,
    // the two steps up reach the test's root, so adding _thumb.png would name the file
    // elsewhere/name_thumb.png written above.
    hostile->dto->setValueForKey("guid", std::string("../../elsewhere/name"));
    ASSERT_TRUE(hostile->save());
    kept.reset();
    hostile.reset();
    relaunch();
    const auto outside = snapshotFiles(m_root / "elsewhere");
    ASSERT_EQ(outside.size(), 4u);

    // The sink must be in place before the list is asked for, because that is the call expected to
    // log the rejected guid.
    LogLines log;
    const auto& listed = ProjectManager::shared().allProjets();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->guid(), keptGuid);
    EXPECT_TRUE(log.mentions("malformed guid"));

    // Opening, saving over and deleting what is listed touches nothing outside.
    auto project = std::dynamic_pointer_cast<TintoraProject>(listed[0]);
    // The pointer shares ownership, so the project outlives its removal from the list. Both images
    // must load, or the save and the removal would prove little.
    ASSERT_TRUE(project && project->originalImage() && project->editedImage());
    EXPECT_TRUE(project->setEditedImage(solidImage(8, 8, {3, 2, 1})));
    ASSERT_TRUE(ProjectManager::shared().removeProjectAtIndex(0));
    foundation::dispatch::settle();
    EXPECT_EQ(snapshotFiles(m_root / "elsewhere"), outside);
    // Shows that the removal did delete files, so the unchanged folder outside is not the result
    // of a removal that did nothing.
    EXPECT_FALSE(fs::exists(documents() / (keptGuid + "_original.png")));

    // The one helper every project path is made by.
    struct NameCase {
        std::string name;
        bool inside;
    };
    // An empty path is the refusal. Only a bare file name passes: sub/A.png would stay below
    // Documents and is refused all the same.
    for (const auto& c : std::vector<NameCase>{{"A_original.png", true},
                                               {"../A_original.png", false},
                                               {"..", false},
                                               {".", false},
                                               {"sub/A.png", false},
                                               {"/etc/passwd", false},
                                               {"", false}}) {
        SCOPED_TRACE(c.name);
        auto path = Project::getImagePath(c.name);
        EXPECT_EQ(!path.empty(), c.inside);
        if (c.inside) {
            EXPECT_EQ(fs::path(path).parent_path(), documents());
        }
    }
    // Letter case counts, so the lower-case spelling of the accepted UUID is refused. The entry
    // ending in /.. shows that the whole string is matched and not just its first 36 characters.
    for (const auto& c :
         std::vector<std::pair<std::string, bool>>{{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
                                                   {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", false},
                                                   {"../../elsewhere/name", false},
                                                   {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F/..", false},
                                                   {"", false}}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(Project::isCanonicalGuid(c.first), c.second);
    }
}

} // namespace
} // namespace tintora::testing
