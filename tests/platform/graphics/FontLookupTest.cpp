/*
 * Checks how a font name leads to a file: by file name, through an alias, or to a fallback when
 * nothing matches. The tests register a folder or a single file, ask for fonts by name, and
 * compare the path, family or weight they get. Registration acts on state that Font::named shares,
 * so the order of lookups and registrations matters. Warnings are observed through a log sink that
 * has to be in place before the calls it watches.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Font.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform::graphics;
namespace fs = std::filesystem;
namespace tlog = platform::foundation::log;

namespace {

const fs::path kShippedFonts = fs::path(TINTORA_RESOURCES_DIR) / "Fonts";

// Collects warning and error lines while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink holds a bare this pointer, so it must be replaced before the object goes away;
        // the destructor does that while lines still exists.
        tlog::setSink([this](tlog::Level level, const std::string& line) {
            if (level >= tlog::Level::Warning) lines.push_back(line);
        });
    }
    // Sets an empty sink instead of putting back the one before, so two captures must not be
    // nested.
    ~LogCapture() { tlog::setSink({}); }
    // Counts lines, not occurrences: a line that holds the needle twice adds one.
    int count(const std::string& needle) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }
};

} // namespace

TEST(FontLookup, EveryShippedNameResolvesToItsOwnFile) {
    const Font::FolderReport report = Font::registerFontsInFolder(kShippedFonts.string());
    EXPECT_TRUE(report.ok()) << (report.failed.empty() ? "" : report.failed.front());
    EXPECT_EQ(report.aliases, 2u);

    // The text tool's list, by file name without extension.
    std::vector<std::pair<std::string, std::string>> expected; // name -> file
    auto list = platform::foundation::PropertyList::readFile(fs::path(TINTORA_RESOURCES_DIR) / "Text" /
                                                             "default-font-properties.plist");
    ASSERT_TRUE(list);
    const auto* entries = (*list)["fontNames"].asArray();
    ASSERT_TRUE(entries);
    // Pins the length of the list, so adding or removing a font there means changing this number
    // too.
    ASSERT_EQ(entries->size(), 10u);
    for (const auto& entry : *entries) {
        const std::string file = entry["fontName"].toString();
        EXPECT_FALSE(entry["fontShowName"].toString().empty()) << file;
        expected.emplace_back(fs::path(file).stem().string(), file);
    }
    // The shell's names, and the names Debian has no font for.
    for (const char* name :
         {"Quicksand-Bold", "Quicksand-Regular", "Roboto-Bold", "Roboto-Medium", "Roboto-Regular"})
        expected.emplace_back(name, std::string(name) + ".ttf");
    // These names lead to files called something else, so only the file name comparison below
    // shows which font stands in.
    expected.emplace_back("Raleway-Bold", "Quicksand-Bold.ttf");
    expected.emplace_back("Raleway-Medium", "Quicksand-Medium.ttf");

    for (const auto& [name, file] : expected) {
        Font f = Font::named(name, 20);
        EXPECT_FALSE(f.isFallback()) << name;
        EXPECT_EQ(fs::path(f.filePath()).filename().string(), file) << name;
    }
    // Faces whose PostScript names differ from their file names are found by file name.
    EXPECT_EQ(Font::named("BebasNeue-Bold", 12).familyName(), "Bebas Neue");
    EXPECT_EQ(Font::named("CherryBomb-Regular", 12).familyName(), "Cherry Bomb");
}

TEST(FontLookup, RegisteringAFileRefreshesEarlierLookupsAndWarnsOncePerMissingName) {
    LogCapture logs;
    platform_test::TempDir dir("font-lookup");
    const std::string name = "ZzLateFace-Regular";
    // Looked up before its file exists, so this miss must not outlive the registration further
    // down.
    Font before = Font::named(name, 14);
    EXPECT_TRUE(before.isFallback());
    (void)Font::named(name, 20);
    (void)Font::named(name, 30);
    EXPECT_EQ(logs.count("\"" + name + "\""), 1);

    const fs::path copy = dir / (name + ".ttf");
    // Needs the DejaVu fonts installed at this path; copy_file throws when the source is missing.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy);
    ASSERT_TRUE(Font::registerFontFile(copy.string()));
    // Same name and size as the first lookup, so a remembered fallback would show up here.
    Font after = Font::named(name, 14);
    EXPECT_FALSE(after.isFallback());
    EXPECT_EQ(after.filePath(), copy.string());
    EXPECT_EQ(after.familyName(), "DejaVu Sans");
}

TEST(FontLookup, FolderReportNamesFilesThatFailAndKeepsTheRest) {
    LogCapture logs;
    platform_test::TempDir dir("font-folder");
    dir.write("Broken-Face.ttf", "this is not a font");
    dir.write("notes.txt", "ignored");
    // One usable alias and one whose value is an integer: the second is left out of the alias
    // count and logged.
    dir.write("FontAliases.plist", "<plist><dict><key>Nice-Alias</key><string>ZzGood-Face</string>"
                                   "<key>Empty-Alias</key><integer>3</integer></dict></plist>");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir / "ZzGood-Face.ttf");

    const Font::FolderReport report = Font::registerFontsInFolder(dir.path().string());
    EXPECT_FALSE(report.ok());
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_NE(report.failed[0].find("Broken-Face.ttf"), std::string::npos);
    EXPECT_EQ(report.registered, std::vector<std::string>{"ZzGood-Face.ttf"});
    EXPECT_EQ(report.aliases, 1u);
    EXPECT_EQ(logs.count("Broken-Face.ttf"), 1);
    EXPECT_EQ(logs.count("Empty-Alias"), 1);

    // The bold weight proves that the alias reached the copied DejaVu Sans Bold.
    Font aliased = Font::named("Nice-Alias", 10);
    EXPECT_FALSE(aliased.isFallback());
    EXPECT_EQ(aliased.weight(), FontWeight::Bold);

    const Font::FolderReport missing = Font::registerFontsInFolder((dir / "nowhere").string());
    EXPECT_FALSE(missing.ok());
}
