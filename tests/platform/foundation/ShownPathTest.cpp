#include "platform/foundation/ShownPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::foundation::kMaxShownPathBytes;
using platform::foundation::shownPath;

// Past its bound a path keeps its file's name whole, or, where the name itself is too long, the
// name's start and its end with the extension; characters are never cut in two.
TEST(ShownPath, KeepsTheFileNameAndCutsNoCharacter) {
    const std::string longFolder = "/home/" + std::string(300, 'f');
    // The name's start would end inside the "é".
    const std::string longName = std::string(47, 'n') + "\u00e9" + std::string(300, 'm') + ".jpg";
    struct Case {
        std::string path, shown;
    };
    const Case cases[] = {
        {"/home/me/Pictures/beach.jpg", "/home/me/Pictures/beach.jpg"},
        {longFolder + "/beach.jpg", longFolder.substr(0, kMaxShownPathBytes - 13) + "\u2026/beach.jpg"},
        {"/x/" + longName, "/x/" + std::string(47, 'n') + "\u2026" + std::string(44, 'm') + ".jpg"},
        {"/" + std::string(64000, 'e'), "/" + std::string(48, 'e') + "\u2026" + std::string(48, 'e')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPath(c.path), c.shown) << c.path.substr(0, 200);
}

} // namespace
