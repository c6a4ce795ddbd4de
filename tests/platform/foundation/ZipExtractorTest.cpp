/*
 * Builds small archives in a temporary directory, unpacks them and checks both the returned result
 * and what is left on disk. The unpacking tests start from the same options and then tighten one
 * limit at a time where a refusal is wanted. The rule for entry names is checked directly, without
 * an archive.
 */
#include "platform/foundation/ZipExtractor.h"
#include "tests/support/ZipFixtures.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using platform::foundation::ZipExtractor;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string zipTestRead(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ZipExtractor::Options zipTestOptions() {
    ZipExtractor::Options o;
    // 4 GiB; the ull suffix keeps the shift in 64 bits, as the result does not fit a 32-bit int.
    o.freeBytes = 4ull << 30;
    o.requireSingleTopLevelFolder = true;
    return o;
}

TEST(ZipExtractorTest, UnpacksStoredAndDeflatedEntriesAndReplacesAnEarlierCopy) {
    platform_test::TempDir dir;
    const auto archive = dir.path() / "Autumn.zip";
    std::string big(300000, 'x');
    ASSERT_TRUE(zip_fixture::write(archive, {zip_fixture::folder("Autumn/"),
                                             zip_fixture::file("Autumn/info.plist", "<plist/>", false),
                                             zip_fixture::file("Autumn/lut/a.png", big)}));
    const auto target = dir.path() / "Filters";
    fs::create_directories(target / "Autumn");
    // The unnamed stream closes at the end of the statement, so the file is on disk before
    // unpacking starts.
    std::ofstream(target / "Autumn" / "stale.txt") << "old";
    // Lies beside the archive's top-level folder, to show that replacing stops at that folder.
    std::ofstream(target / "sentinel") << "keep";

    auto r = ZipExtractor::unzipFileAtPath(archive, target, zipTestOptions());
    ASSERT_TRUE(r.ok) << r.message();
    EXPECT_EQ(r.topLevelEntries, std::vector<std::string>{"Autumn"});
    EXPECT_EQ(zipTestRead(target / "Autumn" / "lut" / "a.png"), big);
    EXPECT_EQ(zipTestRead(target / "Autumn" / "info.plist"), "<plist/>");
    EXPECT_FALSE(fs::exists(target / "Autumn" / "stale.txt")); // the earlier copy is replaced whole
    EXPECT_EQ(zipTestRead(target / "sentinel"), "keep");
    // Nothing temporary is left beside the target.
    int count = 0;
    for (auto& e : fs::directory_iterator(target)) {
        (void)e;
        ++count;
    }
    // The iterator does not descend, so the two are Autumn and sentinel.
    EXPECT_EQ(count, 2);
}

TEST(ZipExtractorTest, CapsTheSizeByFreeSpaceLessTheReserveAndTheEntryCount) {
    platform_test::TempDir dir;
    const auto archive = dir.path() / "P.zip";
    ASSERT_TRUE(zip_fixture::write(
        archive, {zip_fixture::file("P/a", std::string(2000, 'a')), zip_fixture::file("P/b", "b")}));
    auto o = zipTestOptions();
    o.reserveBytes = 1000;
    o.freeBytes = 2500; // 1500 bytes of room for 2001 bytes
    auto r = ZipExtractor::unzipFileAtPath(archive, dir.path() / "out", o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("more than 1500 bytes"), std::string::npos) << r.message();
    // With ample room again, only the count can refuse: two entries against a limit of one.
    o.freeBytes = 4ull << 30;
    o.maxEntries = 1;
    r = ZipExtractor::unzipFileAtPath(archive, dir.path() / "out", o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("entries"), std::string::npos);
    // Covers both refusals above, since they share this target.
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "P"));
    // Exactly as many entries as allowed is within the limit.
    o.maxEntries = 2;
    r = ZipExtractor::unzipFileAtPath(archive, dir.path() / "out", o);
    EXPECT_TRUE(r.ok) << r.message();
    EXPECT_EQ(zipTestRead(dir.path() / "out" / "P" / "b"), "b");
}

TEST(ZipExtractorTest, EntryNames) {
    struct Case {
        const char* name;
        bool accepted;
        const char* reasonPart;
    };
    // In the control case the escape ends at the second x, which is no hex digit, so the name
    // holds byte 1 and then an x.
    const Case cases[] = {
        {"Autumn/a.png", true, ""},
        {"Autumn/", true, ""},
        {"../evil", false, ".."},
        {"a/../../x", false, ".."},
        {"/etc/passwd", false, "absolute"},
        {"a\\b", false, "backslash"},
        {"C:/x", false, "drive letter"},
        {"a/\x01x", false, "control"},
        {"a//b", false, "empty"},
        {"./a", false, "normalised"},
        {"", false, "no name"},
    };
    for (const auto& c : cases) {
        auto why = ZipExtractor::checkEntryName(c.name);
        EXPECT_EQ(!why.has_value(), c.accepted) << c.name;
        // No value means the name was accepted, so there is no reason to search.
        if (why) {
            EXPECT_NE(why->find(c.reasonPart), std::string::npos) << c.name << ": " << *why;
        }
    }
}

} // namespace
