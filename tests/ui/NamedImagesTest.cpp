/*
 * Checks that images asked for by name are found, scaled, cached and reported correctly, using
 * small generated files in a temporary folder. The fixture writes the files, opens the folder as a
 * bundle and collects error lines from the log; the tests then ask ImageEffects for names and
 * compare pixel width, scale, the registry's records and the logged errors. The registry, the
 * image cache, the log sink and the device profile are shared state outside the fixture, so setup
 * and teardown put them back to a known state between tests.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageNameRegistry.h"
#include "tests/support/platform/TempDir.h"
#include "ui/ImageEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::foundation::Bundle;
using platform::graphics::Image;
using platform::graphics::ImageCodec;
using platform::ui::DeviceProfile;
using platform::ui::ImageNameRegistry;
using tintora::ImageEffects;

// A PNG of `side` pixels filled with one grey level, so a test can tell which file answered.
std::string namedPng(int side, std::uint8_t level) {
    // The cast comes first so that the whole product is computed as size_t and not as int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * side * 4, level);
    // Alpha is the fourth byte of a pixel, so it starts at index 3; 255 keeps the picture opaque
    // whatever the grey level.
    for (std::size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    auto bytes = ImageCodec::encodePNG(Image::create(side, side, std::move(px))).bytes;
    // Built from a range, the string keeps the zero bytes that a PNG contains; a C string would
    // stop at the first one.
    return std::string(bytes.begin(), bytes.end());
}

// Twice as wide as high and 20 wide, so a vector answer at scale 3 is 60 pixels wide and can't be
// mistaken for one of the bitmaps.
const char* kNamedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                        R"(<ellipse cx="10" cy="5" rx="9" ry="4" fill="#0a0"/></svg>)";

class NamedImages : public ::testing::Test {
protected:
    void SetUp() override {
        // An image or a missing name remembered from an earlier test could otherwise answer here.
        ImageNameRegistry::shared().reset();
        ImageEffects::clearImageCache();
        dir.write("icons/tick.svg", kNamedSvg);
        // The three densities are 10, 20 and 30 pixels wide, so the pixel width alone shows which
        // one was picked, while all of them measure 10 points.
        dir.write("pics/card.png", namedPng(10, 10));
        dir.write("pics/card@2x.png", namedPng(20, 20));
        dir.write("pics/card@3x.png", namedPng(30, 30));
        dir.write("pics/only1x.png", namedPng(8, 40));
        // A vector source wins over a bitmap of the same name.
        dir.write("both.png", namedPng(4, 50));
        dir.write("both.svg", kNamedSvg);
        dir.write("exact.jpg.png", namedPng(2, 60));
        // A photo may ship as JPEG at 3x.
        auto jpeg = ImageCodec::encodeJPEG(Image::blank(12, 12), 0.9).bytes;
        dir.write("pics/photo@3x.jpg", std::string(jpeg.begin(), jpeg.end()));
        bundle = Bundle::withPath(dir.path());
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level level, const std::string& line) {
                if (level == platform::foundation::log::Level::Error) errors.push_back(line);
            });
    }
    void TearDown() override {
        platform::foundation::log::setSink({});
        // The scale test changes the current profile, which would otherwise carry over to the next
        // test.
        DeviceProfile::setCurrent(DeviceProfile::phone());
        ImageNameRegistry::shared().reset();
    }
    platform_test::TempDir dir{"named-images"};
    std::shared_ptr<Bundle> bundle;
    std::vector<std::string> errors;
};

TEST_F(NamedImages, VectorAndBitmapFilesAnswerAtTheScreenScale) {
    // Point width is pixel width divided by image scale. "photo" exists at 3x alone, so a 2x
    // screen still gets its 12 pixels at scale 3, which is 4 points; "tick" is drawn for the
    // screen, so 20 points at 2x become 40 pixels.
    struct Case {
        const char* name;
        double screenScale;
        int pixelWidth;
        double scale;
        double pointWidth;
    } cases[] = {
        {"tick", 1, 20, 1, 20},        {"tick", 2, 40, 2, 20}, {"tick", 3, 60, 3, 20}, {"card", 1, 10, 1, 10},
        {"card", 2, 20, 2, 10},        {"card", 3, 30, 3, 10}, {"only1x", 3, 8, 1, 8}, {"both", 3, 60, 3, 20},
        {"exact.jpg.png", 2, 2, 1, 2}, {"photo", 2, 12, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(c.screenScale));
        auto profile = DeviceProfile::phone();
        profile.scale = c.screenScale;
        DeviceProfile::setCurrent(profile);
        auto image = ImageEffects::vrn_imageWithName(c.name, *bundle);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_DOUBLE_EQ(image->scale(), c.scale);
        EXPECT_DOUBLE_EQ(image->size().width, c.pointWidth);
    }
    EXPECT_TRUE(ImageNameRegistry::shared().missing().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(NamedImages, MissingNameIsLoggedOnceAndRecorded) {
    // Three misses of one name must leave one log line and one record.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ImageEffects::imageWithName("no_such_icon", *bundle, 2));
    EXPECT_FALSE(ImageEffects::imageWithName("", *bundle, 2)); // no name: nothing asked
    // An ASSERT, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no_such_icon"), std::string::npos);
    auto missing = ImageNameRegistry::shared().missing();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].name, "no_such_icon");
    EXPECT_EQ(missing[0].bundlePath, dir.path().string());
    ImageEffects::imageWithName("tick", *bundle, 2);
    // The two names are "no_such_icon" and "tick": repeats count once and the empty name is not
    // counted.
    EXPECT_EQ(ImageNameRegistry::shared().asked().size(), 2u);
    // Added later, in a folder that already existed: found without a restart.
    dir.write("pics/no_such_icon.svg", kNamedSvg);
    EXPECT_TRUE(ImageEffects::imageWithName("no_such_icon", *bundle, 2));
}

TEST_F(NamedImages, DamagedFileIsReportedAndAnEditedFileIsReread) {
    // The text breaks off inside the opening tag, so the file is found by name but can't be
    // decoded; it then counts as missing, like a name with no file.
    dir.write("icons/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"");
    EXPECT_FALSE(ImageEffects::imageWithName("broken", *bundle, 2));
    EXPECT_EQ(ImageNameRegistry::shared().missing().size(), 1u);
    EXPECT_GE(errors.size(), 1u);

    auto first = ImageEffects::imageWithName("tick", *bundle, 2);
    EXPECT_EQ(ImageEffects::imageWithName("tick", *bundle, 2), first); // cached
    dir.write("icons/tick.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="7" height="7"/>)");
    auto edited = ImageEffects::imageWithName("tick", *bundle, 2);
    ASSERT_TRUE(edited);
    // 7 points at scale 2 give 14 pixels; the old cached picture would give 40.
    EXPECT_EQ(edited->pixelWidth(), 14);
}

TEST_F(NamedImages, ShallowerFileWinsAndNewFoldersAreSeen) {
    // Breadth-first, as the bundle searches: "b/twin" before "a/deep/twin" although "a" sorts first.
    dir.write("a/deep/twin.svg", kNamedSvg);
    dir.write("b/twin.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="7" height="7"/>)");
    auto twin = ImageEffects::imageWithName("twin", *bundle, 1);
    ASSERT_TRUE(twin);
    // 7 is the width of "b/twin"; the deeper file would give 20.
    EXPECT_EQ(twin->pixelWidth(), 7);
    // Folders made after the index was built, two levels deep.
    dir.write("c/d/late.svg", kNamedSvg);
    EXPECT_TRUE(ImageEffects::imageWithName("late", *bundle, 1));
    // This folder is new inside "a/deep", which was there before the first lookup, while "c" above
    // was new at the top level.
    dir.write("a/deep/e/later.svg", kNamedSvg);
    EXPECT_TRUE(ImageEffects::imageWithName("later", *bundle, 1));
}

} // namespace
