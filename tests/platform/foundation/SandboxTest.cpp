#include "platform/foundation/Sandbox.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {
struct SandboxTest : ::testing::Test {
    platform_test::TempDir dir;
    void SetUp() override { Sandbox::setRoot(dir.path() / "box"); }
    void TearDown() override {
        Sandbox::setRoot({});
        Sandbox::setFreeSpaceOverride(std::nullopt);
    }
    std::vector<std::string> namesIn(const fs::path& p) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(p))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F(SandboxTest, FoldersAreCreatedUnderTheRootOnDemand) {
    auto root = dir.path() / "box";
    EXPECT_EQ(Sandbox::documents(), root / "Documents");
    EXPECT_EQ(Sandbox::caches(), root / "Library" / "Caches");
    EXPECT_EQ(Sandbox::preferences(), root / "Library" / "Preferences");
    EXPECT_EQ(Sandbox::applicationSupport(), root / "Library" / "Application Support");
    EXPECT_EQ(Sandbox::tmp(), root / "tmp");
    for (auto p :
         {"Documents", "Library/Caches", "Library/Preferences", "Library/Application Support", "tmp"})
        EXPECT_TRUE(fs::is_directory(root / p)) << p;

    auto before = Sandbox::generation();
    Sandbox::setRoot(dir.path() / "other");
    EXPECT_GT(Sandbox::generation(), before);
    EXPECT_EQ(Sandbox::documents(), dir.path() / "other" / "Documents");
}

TEST_F(SandboxTest, DefaultRootFollowsXdgDataHome) {
    Sandbox::setRoot({});
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(Sandbox::root(), dir.path() / "NewTintora");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(SandboxTest, FreeSpaceComesFromTheVolumeUnlessOverridden) {
    EXPECT_GT(Sandbox::totalBytes(), 0u);
    EXPECT_LE(Sandbox::freeBytes(), Sandbox::totalBytes());
    Sandbox::setFreeSpaceOverride(1234);
    EXPECT_EQ(Sandbox::freeBytes(), 1234u);
    Sandbox::setFreeSpaceOverride(std::nullopt);
    EXPECT_NE(Sandbox::freeBytes(), 1234u);
}

TEST_F(SandboxTest, AtomicWriteReplacesTheFileAndLeavesNoTempBehind) {
    auto file = Sandbox::documents() / "sub" / "a.json";
    std::string error;
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("first"), &error)) << error;
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, Data{'s', 'e', 'c'}, &error)) << error;
    auto back = Sandbox::readFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "sec");
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"a.json"});
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // a replaced file keeps its permissions
    // ... but never its setuid, setgid or sticky bits.
    ::chmod(file.c_str(), 07750);
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("again"), &error)) << error;
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(SandboxTest, AFileWrittenInPiecesAppearsOnlyWhenCommitted) {
    auto file = Sandbox::documents() / "pieces.bin";
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("old")));
    auto contents = [&] {
        auto back = Sandbox::readFile(file);
        return back ? std::string(back->begin(), back->end()) : std::string("<missing>");
    };
    const std::uint8_t first[] = {'n', 'e'}, second[] = {'w'};
    {
        AtomicFileWriter dropped(file);
        ASSERT_TRUE(dropped.append(first, sizeof first));
        EXPECT_EQ(contents(), "old");
    }
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"pieces.bin"});

    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.append(first, sizeof first));
    ASSERT_TRUE(writer.append(second, sizeof second));
    EXPECT_EQ(contents(), "old");
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"pieces.bin"});
}

TEST_F(SandboxTest, AFailedAtomicWriteKeepsTheOldFileAndReportsWhy) {
    auto folder = Sandbox::documents();
    auto file = folder / "keep.txt";
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("old")));
    std::string error;
    // A directory stands where the file should go: the rename must fail.
    EXPECT_FALSE(Sandbox::writeFileAtomically(folder / "adir" / ".", std::string_view("x"), &error));
    fs::create_directories(folder / "adir");
    EXPECT_FALSE(Sandbox::writeFileAtomically(folder / "adir", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"adir", "keep.txt"}));
    EXPECT_TRUE(fs::is_empty(folder / "adir"));
    EXPECT_FALSE(Sandbox::readFile(folder / "missing", &error));
    EXPECT_FALSE(Sandbox::readFile(folder / "adir", &error));
}

// A file is read only when it is a file, and only up to a bound: a device named as one
// (endless) or a file past the bound is refused before its bytes are read.
TEST_F(SandboxTest, ReadingIsBoundedAndOnlyOfFiles) {
    const auto file = Sandbox::documents() / "four.bin";
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("four")));
    std::string error;
    EXPECT_TRUE(Sandbox::readFile(file, &error, 4)) << error;
    EXPECT_FALSE(Sandbox::readFile(file, &error, 3));
    EXPECT_NE(error.find("larger than 3 bytes"), std::string::npos) << error;
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        error.clear();
        EXPECT_FALSE(Sandbox::readFile(device, &error)) << device;
        EXPECT_NE(error.find("not a file"), std::string::npos) << error;
    }
}

// Read in pieces, a file comes whole in small pulls; one that grows past the bound while it is
// read is cut off there and reported, as readFile reports it.
TEST_F(SandboxTest, ReadingInPiecesHoldsAGrowingFileToTheBound) {
    const auto file = Sandbox::documents() / "ten.txt";
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string_view("0123456789")));
    std::string error, got;
    auto pullAll = [&](const Sandbox::PieceReader& reader) {
        char piece[3];
        std::ptrdiff_t n;
        while ((n = reader(piece, sizeof piece)) > 0)
            got.append(piece, std::size_t(n));
        return n;
    };
    EXPECT_TRUE(Sandbox::readInPieces(
        file,
        [&](const Sandbox::PieceReader& r, std::uint64_t size) {
            EXPECT_EQ(pullAll(r), 0);
            EXPECT_EQ(size, 10u);
        },
        &error, 10))
        << error;
    EXPECT_EQ(got, "0123456789");

    got.clear();
    std::ptrdiff_t last = 0;
    EXPECT_FALSE(Sandbox::readInPieces(
        file,
        [&](const Sandbox::PieceReader& reader, std::uint64_t) {
            char piece[4];
            ASSERT_EQ(reader(piece, sizeof piece), 4);
            std::ofstream(file, std::ios::app) << "abcdef"; // grows under the reader
            last = pullAll(reader);
        },
        &error, 12));
    EXPECT_EQ(last, -1);
    EXPECT_NE(error.find("larger than 12 bytes"), std::string::npos) << error;

    bool consumed = false;
    EXPECT_FALSE(Sandbox::readInPieces(
        Sandbox::documents() / "missing",
        [&](const Sandbox::PieceReader&, std::uint64_t) { consumed = true; }, &error));
    EXPECT_FALSE(consumed);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Writers committing into one folder at once share its flushes; every one of them lands.
TEST_F(SandboxTest, WritersCommittingIntoOneFolderAtOnceAllLand) {
    auto folder = Sandbox::documents();
    constexpr int kWriters = 8;
    std::vector<std::thread> threads;
    std::vector<char> committed(kWriters);    // one element per thread (not packed bits)
    for (int round = 0; round < 2; ++round) { // the second round replaces every file
        for (int i = 0; i < kWriters; ++i)
            threads.emplace_back([&, i, round] {
                AtomicFileWriter writer(folder / ("f" + std::to_string(i)));
                const std::string text = std::to_string(round * 100 + i);
                writer.append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
                committed[static_cast<std::size_t>(i)] = writer.commit();
            });
        for (auto& t : threads)
            t.join();
        threads.clear();
        for (int i = 0; i < kWriters; ++i) {
            EXPECT_TRUE(committed[static_cast<std::size_t>(i)]) << i;
            auto back = Sandbox::readFile(folder / ("f" + std::to_string(i)));
            ASSERT_TRUE(back);
            EXPECT_EQ(std::string(back->begin(), back->end()), std::to_string(round * 100 + i));
        }
    }
    EXPECT_EQ(namesIn(folder).size(), static_cast<std::size_t>(kWriters));
}
