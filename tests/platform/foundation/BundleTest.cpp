/*
 * Checks how a bundle finds its resources, using a small folder tree that SetUp() builds in a
 * temporary directory for each test. Lookups run against that tree and are compared as paths
 * relative to it. The second test also points the shared main bundle at the tree and has to point
 * it back before it ends.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::foundation;
namespace fs = std::filesystem;

namespace {
struct BundleTest : ::testing::Test {
    platform_test::TempDir dir;
    void SetUp() override {
        // The names top.png and x.json each occur at two places, so the lookups have a tie to
        // settle.
        for (auto rel : {"top.png", "b/deep/x.json", "a/x.json", "a/y.fsh", "z/top.png", "Shaders/blur.fsh"})
            Sandbox::writeFileAtomically(dir.path() / rel, std::string_view("x"));
    }
    // A failed lookup stays an empty string, which lets the case table write "" for not found.
    std::string rel(const std::string& p) {
        return p.empty() ? "" : fs::path(p).lexically_relative(dir.path()).string();
    }
};
} // namespace

TEST_F(BundleTest, FindsResourcesByNameAndTypeInAStableOrder) {
    auto bundle = Bundle::withPath(dir.path());
    ASSERT_TRUE(bundle);
    struct Case {
        std::string name, type, sub, expected;
    };
    const Case cases[] = {
        {"top", "png", "", "top.png"},        // the root wins over a deeper copy
        {"x", "json", "", "a/x.json"},        // shallower first, then folder order
        {"x", ".json", "b", "b/deep/x.json"}, // a subdirectory limits the search
        {"top.png", "", "", "top.png"},       // the type may be part of the name
        {"Shaders/blur", "fsh", "", "Shaders/blur.fsh"},
        {"missing", "png", "", ""},
        {"top", "png", "../", ""},           // never outside the bundle
        {"", "fsh", "", "Shaders/blur.fsh"}, // any file of that type
    };
    for (const auto& c : cases)
        EXPECT_EQ(rel(bundle->pathForResource(c.name, c.type, c.sub)), c.expected) << c.name;

    auto all = bundle->pathsForResourcesOfType("fsh");
    ASSERT_EQ(all.size(), 2u);
    // Both files lie one folder deep, and "Shaders" precedes "a" because capitals sort first in
    // byte order.
    EXPECT_EQ(rel(all[0]), "Shaders/blur.fsh");
    EXPECT_EQ(rel(all[1]), "a/y.fsh");
    // A plain file cannot be opened as a bundle.
    EXPECT_FALSE(Bundle::withPath(dir.path() / "top.png"));
}

TEST_F(BundleTest, MainBundleIsRepointableAndReadsItsInfoDictionary) {
    EXPECT_EQ(Bundle::main().bundlePath(), fs::path(TINTORA_RESOURCES_DIR));
    PropertyList::writeFile(dir.path() / "Info.plist",
                            Value(Dictionary{{"CFBundleIdentifier", "com.example.t"}}));
    Bundle::setMainPath(dir.path());
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "com.example.t");
    EXPECT_EQ(rel(Bundle::main().pathForResource("y", "fsh")), "a/y.fsh");
    // An empty path brings back the default resource folder.
    Bundle::setMainPath({});
    EXPECT_EQ(Bundle::main().bundlePath(), fs::path(TINTORA_RESOURCES_DIR));
    // This folder has no Info.plist, which gives an empty dictionary and no error.
    EXPECT_TRUE(Bundle(dir.path() / "a").infoDictionary().empty());
}
