#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {
struct UserDefaultsTest : ::testing::Test {
    platform_test::TempDir dir;
    fs::path file() const { return dir.path() / "prefs.json"; }
};
} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveARestartWithTheirTypes) {
    {
        UserDefaults d(file());
        d.setInteger("TotalApplicationLaunched", 3);
        d.setBool("flag", true);
        d.setDouble("ratio", 0.75);
        d.setString("name", "Tintora");
        d.setData("blob", Data{1, 2, 3});
        d.setObject("list", Array{1, "two"});
        d.setObject("map", Dictionary{{"when", Date{100}}});
        d.setString("gone", "x");
        d.removeObjectForKey("gone");
    }
    UserDefaults d(file());
    EXPECT_EQ(d.integerForKey("TotalApplicationLaunched"), 3);
    EXPECT_TRUE(d.objectForKey("TotalApplicationLaunched").isInteger());
    EXPECT_TRUE(d.boolForKey("flag"));
    EXPECT_EQ(d.doubleForKey("ratio"), 0.75);
    EXPECT_EQ(d.stringForKey("name"), "Tintora");
    EXPECT_EQ(d.dataForKey("blob"), (Data{1, 2, 3}));
    EXPECT_EQ(d.arrayForKey("list"), (Array{1, "two"}));
    EXPECT_EQ(d.dictionaryForKey("map").at("when"), Value(Date{100}));
    EXPECT_TRUE(d.objectForKey("gone").isNull());
    // Absent or mismatched keys read as zero values.
    EXPECT_EQ(d.integerForKey("absent"), 0);
    EXPECT_FALSE(d.boolForKey("absent"));
    EXPECT_EQ(d.stringForKey("absent"), "");
    EXPECT_TRUE(d.dataForKey("name").empty());
    EXPECT_TRUE(d.arrayForKey("name").empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreFallbacksThatAreNotStored) {
    UserDefaults d(file());
    d.registerDefaults({{"kDefaultPreferenceKey", 7}});
    EXPECT_EQ(d.integerForKey("kDefaultPreferenceKey"), 7);
    d.setInteger("kDefaultPreferenceKey", 8);
    EXPECT_EQ(d.integerForKey("kDefaultPreferenceKey"), 8);
    d.removeObjectForKey("kDefaultPreferenceKey");
    EXPECT_EQ(d.integerForKey("kDefaultPreferenceKey"), 7);
    EXPECT_TRUE(UserDefaults(file()).objectForKey("kDefaultPreferenceKey").isNull());
}

TEST_F(UserDefaultsTest, ACorruptFileIsMovedAsideAndTheDefaultsStartEmpty) {
    for (std::string content :
         {"{broken", "[1,2,3]", R"({"$archive":"NewTintora.keyed","$version":1,"$root":5})"}) {
        platform_test::TempDir local;
        auto path = local.path() / "prefs.json";
        std::ofstream(path) << content;
        std::vector<std::string> warnings;
        log::setSink([&](log::Level level, const std::string& m) {
            if (level == log::Level::Warning) warnings.push_back(m);
        });
        UserDefaults d(path);
        log::setSink({});
        EXPECT_TRUE(d.dictionaryRepresentation().empty()) << content;
        EXPECT_EQ(warnings.size(), 1u) << content;
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(local.path()))
            files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename().string().rfind("prefs.json.corrupt-", 0), 0u);
        std::ifstream aside(files[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), content);

        d.setInteger("k", 1); // and it keeps working
        EXPECT_EQ(UserDefaults(path).integerForKey("k"), 1);
    }
}

TEST_F(UserDefaultsTest, StandardFollowsTheSandbox) {
    Sandbox::setRoot(dir.path() / "a");
    UserDefaults::standard().setInteger("n", 1);
    EXPECT_TRUE(fs::exists(dir.path() / "a/Library/Preferences/NewTintora.defaults.json"));
    Sandbox::setRoot(dir.path() / "b");
    EXPECT_EQ(UserDefaults::standard().integerForKey("n"), 0);
    Sandbox::setRoot(dir.path() / "a");
    EXPECT_EQ(UserDefaults::standard().integerForKey("n"), 1);
    Sandbox::setRoot({});
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    UserDefaults d(file());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 10; ++i)
                d.setInteger("k" + std::to_string(t) + "_" + std::to_string(i), i);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(UserDefaults(file()).dictionaryRepresentation().size(), 40u);
}
