/*
 * Runs the folder and file wrappers against real files in a temporary directory that serves as the
 * sandbox root. Tests create folders through Folder, plant files or links with the standard
 * library, and then compare what the wrappers report with what is on disk. Each test gets its own
 * directory, so none sees another's files.
 */
#include "device/File.h"
#include "device/Folder.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace tintora;
using platform::foundation::Data;
using platform::foundation::Sandbox;
using platform::foundation::URL;
namespace fs = std::filesystem;

namespace {
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("folder-test");
        root = m_folder->path();
        // The root must be set before any Folder is made, since the standard folders are resolved
        // beneath it.
        Sandbox::setRoot(root);
    }
    void TearDown() override { m_folder.reset(); }
    // Optional so that the directory is made in SetUp and released in TearDown, not tied to the
    // fixture's constructor and destructor.
    std::optional<platform_test::TempDir> m_folder;
    fs::path root;
};
} // namespace

TEST_F(FolderTest, CreatesNamedOrUntitledFolderAndKeepsContents) {
    auto untitled = Folder::initWithName(std::string(), Folder::kDocumentDirectory);
    std::string p = untitled->path();
    // A trailing slash would make the path comparison fail, because std::filesystem treats "x/"
    // and "x" as different paths.
    if (!p.empty() && p.back() == '/') p.pop_back();
    EXPECT_EQ(fs::path(p), Sandbox::documents() / "untitled folder");
    EXPECT_TRUE(untitled->exist());
    auto packs = Folder::initWithName("Packs", Folder::kDocumentDirectory);
    std::ofstream(fs::path(packs->path()) / "a.PNG") << "x";
    auto again = Folder::initWithName("Packs", Folder::kDocumentDirectory);
    EXPECT_TRUE(again->fileExistByName("a.PNG"));
    // A name that climbs out is replaced as a whole by the default name; the "outside" part is not
    // kept.
    auto escaping = Folder::initWithName("../outside", Folder::kDocumentDirectory);
    EXPECT_EQ(escaping->defaultName, "untitled folder") << "a name never leaves its standard folder";
}

// A link planted where a named folder goes (a pack folder, Documents/Filters) is set aside
// and a real folder made: what is put in the folder stays in the app's.
TEST_F(FolderTest, APlantedLinkAtTheFolderIsSetAside) {
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    fs::create_directories(Sandbox::documents());
    fs::create_directory_symlink(outside, Sandbox::documents() / "Filters");
    auto filters = Folder::initWithName("Filters", Folder::kDocumentDirectory);
    // symlink_status does not follow links, so this holds only for a real directory. The plain
    // is_directory(path) would also accept a link to one.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Sandbox::documents() / "Filters")));
    std::ofstream(fs::path(filters->path()) / "look.png") << "x";
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing lands outside through the link";
}

TEST_F(FolderTest, SearchIgnoresCaseAndDeleteEmptiesTheFolder) {
    auto folder = Folder::initWithName("Packs", Folder::kDocumentDirectory);
    for (auto n : {"a.PNG", "png-pack.zip", "notes.txt"})
        std::ofstream(fs::path(folder->path()) / n) << n;
    fs::create_directory(fs::path(folder->path()) / "sub");
    // Reduces files to their names while keeping the order, so the comparison below also fixes the
    // order of the results.
    auto names = [](const std::vector<std::shared_ptr<File>>& files) {
        std::vector<std::string> out;
        for (auto& f : files)
            out.push_back(fs::path(f->url.path()).filename().string());
        return out;
    };
    EXPECT_EQ(names(folder->filesSearchBy("png")), (std::vector<std::string>{"a.PNG", "png-pack.zip"}));
    // No search text means no filter, and the count of 4 is the three files plus the directory
    // "sub". Deleting must therefore remove subdirectories too, while the folder itself stays.
    EXPECT_EQ(folder->filesSearchBy(std::nullopt).size(), 4u);
    folder->deleteAllFiles();
    EXPECT_TRUE(folder->filesSearchBy(std::nullopt).empty());
    EXPECT_TRUE(folder->exist());
}

TEST_F(FolderTest, FileReadsWritesAtomicallyAndMarksBackupExclusion) {
    auto folder = Folder::initWithName("Data", Folder::kDocumentDirectory);
    // Building a File creates nothing on disk, so reading, deleting and marking must each report
    // failure first.
    File file(URL::fileURLWithPath((fs::path(folder->path()) / "item.bin").string()));
    EXPECT_FALSE(file.read());
    EXPECT_FALSE(file.deleteFile());
    EXPECT_FALSE(file.excludeFromBackup(true)) << "nothing to mark";
    const Data bytes{1, 2, 3, 4};
    EXPECT_TRUE(file.writeFrom(bytes));
    EXPECT_EQ(file.read(), bytes);
    File copy(URL::fileURLWithPath((fs::path(folder->path()) / "copy.bin").string()));
    EXPECT_TRUE(copy.writeFrom(file, 4096));
    EXPECT_EQ(copy.read(), bytes);
    EXPECT_TRUE(file.excludeFromBackup(true));
    EXPECT_TRUE(file.isExcludedFromBackup());
    EXPECT_TRUE(file.excludeFromBackup(false));
    EXPECT_FALSE(file.isExcludedFromBackup());
    EXPECT_TRUE(file.deleteFile());
    EXPECT_FALSE(file.exist());
    // copy.bin is still there after item.bin is deleted, so the loop has at least one entry to
    // look at.
    for (auto& e : fs::directory_iterator(folder->path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary left behind";
}
