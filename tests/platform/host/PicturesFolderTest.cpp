// Which folder becomes the photo library when none is named: the desktop's Pictures folder,
// looked up as the desktop does, and never by accident in a headless run.

#include "platform/host/PicturesFolder.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace hosttest {

namespace fs = std::filesystem;
using platform::host::PicturesFolder;

TEST(PicturesFolderTest, LookupOrderAndFallbacks) {
    platform_test::TempDir tmp("tintora-pictures");
    const fs::path home = tmp / "home";
    fs::create_directories(home / "Pictures");
    fs::create_directories(home / "Bilder");
    fs::create_directories(tmp / "Elsewhere");

    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* userDirs; // null: no user-dirs file
        bool desktopDefaults;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases{
        {"no user-dirs file: ~/Pictures", {}, nullptr, true, home / "Pictures"},
        {"user-dirs names another folder",
         {},
         "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         true,
         home / "Bilder"},
        {"user-dirs entry relative to home", {}, "XDG_PICTURES_DIR=\"Bilder\"\n", true, home / "Bilder"},
        {"user-dirs disables it (home itself)", {}, "XDG_PICTURES_DIR=\"$HOME/\"\n", true, std::nullopt},
        {"user-dirs names a missing folder", {}, "XDG_PICTURES_DIR=\"$HOME/Gone\"\n", true, std::nullopt},
        {"user-dirs without the entry: ~/Pictures",
         {},
         "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         true,
         home / "Pictures"},
        {"the variable wins over user-dirs",
         {{"XDG_PICTURES_DIR", (tmp / "Elsewhere").string()}},
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         true,
         tmp / "Elsewhere"},
        {"the variable naming a missing folder means none",
         {{"XDG_PICTURES_DIR", (tmp / "Gone").string()}},
         nullptr,
         true,
         std::nullopt},
        {"headless without the variable: none, though ~/Pictures exists", {}, nullptr, false, std::nullopt},
        {"headless with the variable",
         {{"XDG_PICTURES_DIR", (tmp / "Elsewhere").string()}},
         nullptr,
         false,
         tmp / "Elsewhere"},
        {"the variable with $HOME", {{"XDG_PICTURES_DIR", "$HOME/Bilder"}}, nullptr, false, home / "Bilder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path config = tmp / "config";
        fs::remove_all(config);
        fs::create_directories(config);
        if (c.userDirs) tmp.write("config/user-dirs.dirs", c.userDirs);
        std::map<std::string, std::string> env = c.env;
        env["HOME"] = home.string();
        env["XDG_CONFIG_HOME"] = config.string();
        auto found = PicturesFolder::find(
            [&](const char* name) -> const char* {
                auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            c.desktopDefaults);
        if (!c.expected) {
            EXPECT_FALSE(found) << found->string();
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, fs::weakly_canonical(*c.expected));
        }
    }
}

} // namespace hosttest
