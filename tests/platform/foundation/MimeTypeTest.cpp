/*
 * Checks that a file extension maps to a MIME type from a built-in table, and that a glob list
 * passed as second argument is asked before that table.
 */
#include "platform/foundation/MimeType.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::foundation::MimeType;

TEST(MimeTypeTest, ExtensionsMapWithoutCaseOrDot) {
    for (const char* ext : {"jpeg", "JPEG", ".jpg", "Jpg"})
        EXPECT_EQ(MimeType::forExtension(ext), "image/jpeg") << ext;
    EXPECT_EQ(MimeType::forExtension("png"), "image/png");
    EXPECT_EQ(MimeType::forExtension(""), std::nullopt);
    EXPECT_EQ(MimeType::forExtension("no-such-extension-here"), std::nullopt);
}

TEST(MimeTypeTest, GlobListWinsOverTheTableAndHeavierLinesComeFirst) {
    platform_test::TempDir dir("mime");
    auto file = dir.path() / "globs2";
    // The temporary stream closes at the end of this statement, so the lookups see the whole file.
    // Both jpeg lines match; weight 80 beats 50.
    std::ofstream(file) << "# a comment\n"
                           "80:image/x-test-jpeg:*.jpeg\n"
                           "50:image/jpeg:*.jpeg\n"
                           "50:text/x-odd:README*\n"
                           "50:application/x-flagged:*.flg:cs\n";
    EXPECT_EQ(MimeType::forExtension("jpeg", file), "image/x-test-jpeg");
    EXPECT_EQ(MimeType::forExtension("flg", file), "application/x-flagged");
    // Unknown to the list: the built-in table answers.
    EXPECT_EQ(MimeType::forExtension("png", file), "image/png");
    // A list that cannot be opened is no error: the table answers.
    EXPECT_EQ(MimeType::forExtension("jpeg", dir.path() / "missing"), "image/jpeg");
}

} // namespace
