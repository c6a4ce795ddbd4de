/*
 * Checks what the app reports about the device it runs on, plus its typed user defaults, against
 * simulated hardware. Most tests adjust a DeviceProfile, build an AppHarness from it and then call
 * static queries that take no device argument, so the profile has to be complete before the
 * harness is constructed. Window insets and free space are instead changed while a harness is
 * alive. The model table lookup is a plain string mapping and runs without a harness.
 */
#include "device/DeviceDetector.h"
#include "device/ObjcToSwiftConversion.h"
#include "device/VRNUserDefaults.h"
#include "platform/ui/DeviceProfile.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using platform::ui::DeviceProfile;
using testing::AppHarness;

TEST(DeviceDetector, ModelTableMatchesExactlyAndInOrder) {
    // An identifier that is not in the table comes back unchanged: "iPhone99,1" yields
    // "iPhone99,1", and so does "iphone8,4" because of its lower-case p.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iPhone1,1", "iPhone 2G"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone10,6", "iPhone X"},
        {"iPhone11,6", "iPhone XS MAX"},
        {"iPhone12,8", "iPhone SE 2nd Gen"},
        {"iPhone15,3", "iPhone 14 Pro Max"},
        {"iPod7,1", "iPod Touch (6 Gen)"},
        {"iPad2,2", "iPad 2"},
        {"iPad2,4", "iPad 2"},
        {"iPad4,9", "iPad Mini 3"},
        {"iPad8,2", "iPad Pro 11 inch 3rd Gen (1TB, WiFi)"},
        {"iPad13,6", "iPad Pro 11 inch 5th Gen"},
        {"iPad14,4-B", "iPad Pro 11 inch 4th Gen"},
        {"AppleTV3,2", "Apple TV 3 (2013)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"iphone8,4", "iphone8,4"}, // case matters
        {"iPhone99,1", "iPhone99,1"},
        {"", ""},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(DeviceDetector::productNameForIdentifier(id), name) << id;
    // Identifiers outnumber rows because several can share a product name, as iPad2,2 and iPad2,4
    // do. A table edit has to keep both totals in step.
    EXPECT_EQ(DeviceDetector::modelTableIdentifierCount(), 143u);
    EXPECT_EQ(DeviceDetector::modelTableRowCount(), 112u);
}

TEST(DeviceDetector, ThePlatformStringComesFromTheDeviceModel) {
    auto profile = DeviceProfile::notch();
    profile.model = "iPhone13,2";
    AppHarness h(profile);
    EXPECT_EQ(DeviceDetector::getDevicePlatform(), "iPhone13,2");
    EXPECT_EQ(DeviceDetector::getDevicePlatformString(), "iPhone 12");
}

TEST(DeviceDetector, NotchFollowsTheWindowTopInset) {
    struct Case {
        double top;
        bool notch;
    };
    // These cases put the notch threshold above 20 and no higher than 44; nothing here pins it
    // more closely.
    for (auto c : {Case{20, false}, Case{44, true}, Case{47, true}, Case{0, false}}) {
        AppHarness h;
        h.launch();
        h.window().setSafeAreaInsets({c.top, 0, 0, 0});
        EXPECT_EQ(DeviceDetector::hasNotch(), c.notch) << c.top;
        EXPECT_EQ(DeviceDetector::safeAreaTopInset(), c.top);
    }
}

TEST(ObjcToSwiftConversion, OnlyAPhoneWhoseLongerSideIs812IsTheNotchedGenerationAndTheInsetsAreFixed) {
    struct Case {
        const char* what;
        DeviceProfile profile;
        bool iphoneX, ipad;
    };
    auto x = DeviceProfile::notch();
    x.screenSize = {375, 812};
    // With the sides swapped, 812 is the width, so a check of the height alone would fail this
    // case.
    auto xLandscape = x;
    xLandscape.screenSize = {812, 375};
    auto silentX = x;
    silentX.answersIdiom = false;
    // Has the matching size but the wrong idiom, so size alone must not decide.
    auto pad812 = DeviceProfile::pad();
    pad812.screenSize = {375, 812};
    const Case cases[] = {
        {"375 x 812 phone", x, true, false},
        {"812 x 375 phone", xLandscape, true, false},
        {"phone without an idiom, 812 long", silentX, true, false},
        {"390 x 844 phone", DeviceProfile::notch(), false, false},
        {"375 x 667 phone", DeviceProfile::phone(), false, false},
        {"pad 812 long", pad812, false, true},
    };
    for (const Case& c : cases) {
        AppHarness h(c.profile);
        EXPECT_EQ(ObjcToSwiftConversion().isIphoneX(), c.iphoneX) << c.what;
        EXPECT_EQ(ObjcToSwiftConversion::isIpad(), c.ipad) << c.what;
        // Expected for every profile, the pad and the 375 x 667 phone included, unlike
        // DeviceDetector::safeAreaTopInset(), which follows the window.
        EXPECT_EQ(ObjcToSwiftConversion::getSafeAreaInsetTop(), 44) << c.what;
        EXPECT_EQ(ObjcToSwiftConversion::getSafeAreaInsetBottom(), 34) << c.what;
    }
}

TEST(DeviceDetector, IdiomTests) {
    {
        AppHarness h(DeviceProfile::pad());
        EXPECT_TRUE(DeviceDetector::isIPad());
        EXPECT_FALSE(DeviceDetector::isIPhone());
    }
    {
        // When the idiom goes unanswered, phone is the fallback, even on a pad profile.
        auto silent = DeviceProfile::pad();
        silent.answersIdiom = false;
        AppHarness h(silent);
        EXPECT_FALSE(DeviceDetector::isIPad());
        EXPECT_TRUE(DeviceDetector::isIPhone());
    }
}

TEST(DeviceDetector, RoomToSaveNeedsMoreThan200WholeMiB) {
    AppHarness h;
    const std::uint64_t mib = 1ull << 20;
    struct Case {
        std::uint64_t freeBytes;
        bool room;
    };
    // Free bytes are cut to whole MiB before the comparison: 201 MiB less one byte counts as 200,
    // which is not more than 200, so it fails.
    for (auto c :
         {Case{200 * mib, false}, Case{201 * mib - 1, false}, Case{201 * mib, true}, Case{0, false}}) {
        DeviceProfile::setFreeSpaceSource([c] { return std::optional<std::uint64_t>(c.freeBytes); });
        EXPECT_EQ(DeviceDetector::spaceAvailableToSavePhoto(), c.room) << c.freeBytes;
    }
    // The source is set statically and would outlast this test, so it is cleared here.
    DeviceProfile::setFreeSpaceSource({});
}

TEST(VRNUserDefaults, TypedValuesWithZeroDefaults) {
    AppHarness h;
    // A missing integer or bool reads like a stored 0 or false; only a string shows its absence,
    // through nullopt.
    EXPECT_EQ(VRNUserDefaults::integerForKey("never"), 0);
    EXPECT_FALSE(VRNUserDefaults::boolForKey("never"));
    EXPECT_EQ(VRNUserDefaults::stringForKey("never"), std::nullopt);
    VRNUserDefaults::setInteger(41, "n");
    VRNUserDefaults::setBool(true, "b");
    VRNUserDefaults::setString("text", "s");
    EXPECT_EQ(VRNUserDefaults::integerForKey("n"), 41);
    EXPECT_TRUE(VRNUserDefaults::boolForKey("b"));
    EXPECT_EQ(VRNUserDefaults::stringForKey("s"), "text");
}

} // namespace
} // namespace tintora
