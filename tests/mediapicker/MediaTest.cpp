#include "mediapicker/Media.h"
#include "mediapicker/ImageBundleInfo.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageNameRegistry.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mediapicker;
namespace gfx = platform::graphics;
using gfx::Orientation;

namespace {

// A stored bitmap whose top-left pixel is red and every other pixel blue, so where that
// corner lands after a redraw tells which way the pixels were turned.
gfx::ImagePtr markedImage(int w, int h, Orientation o, double scale = 1.0) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        px[i * 4 + 0] = 255; // B
        px[i * 4 + 3] = 255;
    }
    px[0] = 0;
    px[2] = 255; // the first pixel is red
    return gfx::Image::create(w, h, std::move(px), scale, o);
}

bool isRed(const gfx::Image& img, int x, int y) {
    auto p = img.pixelAt(x, y);
    return p[2] > 200 && p[0] < 60;
}

platform::photos::AssetPtr asset(platform::photos::MediaType type, const std::string& id) {
    platform::photos::Asset::Properties p;
    p.localIdentifier = id;
    p.mediaType = type;
    return std::make_shared<platform::photos::Asset>(p);
}

} // namespace

TEST(ImageBundleInfo, ScaleAndRotateSizes) {
    struct Case {
        int w, h;
        Orientation o;
        double scale;
        int outW, outH;
    } cases[] = {
        {4032, 3024, Orientation::Right, 1.0, 3024, 4032}, // a portrait photo
        {64, 48, Orientation::Up, 1.0, 64, 48},            // already upright: same size
        {200, 100, Orientation::Up, 2.0, 100, 50},         // a 2x image: one pixel per point
        {60, 30, Orientation::LeftMirrored, 1.0, 30, 60},
        {60, 30, Orientation::Down, 1.0, 60, 30},
    };
    for (const auto& c : cases) {
        auto out = ImageBundleInfo::scaleAndRotate(markedImage(c.w, c.h, c.o, c.scale));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelHeight(), c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(out->orientation(), Orientation::Up);
        EXPECT_EQ(out->scale(), 1.0);
    }
}

TEST(ImageBundleInfo, ScaleAndRotateTurnsThePixels) {
    // EXIF 6 (right): the stored top-left corner shows at the top right.
    auto right = ImageBundleInfo::scaleAndRotate(markedImage(8, 6, Orientation::Right));
    EXPECT_TRUE(isRed(*right, 5, 0));
    EXPECT_FALSE(isRed(*right, 0, 0));
    // Down: at the bottom right.
    auto down = ImageBundleInfo::scaleAndRotate(markedImage(8, 6, Orientation::Down));
    EXPECT_TRUE(isRed(*down, 7, 5));
    // Upright input: a new image with the same pixels.
    auto in = markedImage(8, 6, Orientation::Up);
    auto up = ImageBundleInfo::scaleAndRotate(in);
    EXPECT_NE(up.get(), in.get());
    EXPECT_TRUE(isRed(*up, 0, 0));
}

TEST(ImageBundleInfo, ImagesComeFromTheLibraryBundleThroughTheSharedLoader) {
    platform_test::TempDir dir("vrnmp-bundle-test");
    auto png = gfx::ImageCodec::encodePNG(markedImage(4, 4, Orientation::Up));
    ASSERT_TRUE(png.error.empty());
    dir.write("IMP_tick.png",
              std::string_view(reinterpret_cast<const char*>(png.bytes.data()), png.bytes.size()));
    // A vector icon is drawn at the screen's scale, as for every other library's images.
    dir.write("IMP_close.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6">)"
                               R"(<circle cx="3" cy="3" r="2"/></svg>)");
    platform::ui::ImageNameRegistry::shared().reset();
    auto profile = platform::ui::DeviceProfile::phone();
    profile.scale = 3;
    platform::ui::DeviceProfile::setCurrent(profile);
    ImageBundleInfo::setBundlePath(dir.path());
    auto tick = ImageBundleInfo::vrn_imageWithName("IMP_tick");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->pixelWidth(), 4);
    auto close = ImageBundleInfo::vrn_imageWithName("IMP_close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->pixelWidth(), 30);
    EXPECT_DOUBLE_EQ(close->size().width, 10);
    // A name the bundle does not answer is a recorded fault, not a silent blank.
    EXPECT_FALSE(ImageBundleInfo::vrn_imageWithName("thumb_overlay"));
    auto missing = platform::ui::ImageNameRegistry::shared().missing();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].name, "thumb_overlay");
    ImageBundleInfo::setBundlePath({});
    platform::ui::DeviceProfile::setCurrent(platform::ui::DeviceProfile::phone());
    platform::ui::ImageNameRegistry::shared().reset();
}

TEST(Media, ImageIsMadeUprightOnceOnRead) {
    auto sideways = markedImage(40, 30, Orientation::Right);
    auto m = Media::initMediaWithPHAssetImage(asset(platform::photos::MediaType::Image, "A/1"), sideways);
    EXPECT_EQ(m->imageMain, sideways); // kept unchanged until read
    auto first = m->getMediaImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 30);
    EXPECT_EQ(first->pixelHeight(), 40);
    EXPECT_EQ(m->getMediaImage(), first); // no second redraw

    auto m2 = Media::initMediaWithPHAsset(asset(platform::photos::MediaType::Image, "A/2"));
    m2->setImage(sideways); // redrawn at once
    EXPECT_EQ(m2->imageMain->orientation(), Orientation::Up);
    EXPECT_EQ(m2->imageMain->pixelWidth(), 30);
    m2->setImage(nullptr);
    EXPECT_FALSE(m2->getMediaImage());
}

TEST(Media, TypeIdentifierAndSlowMotionQuestions) {
    auto none = Media::initMediaWithPHAsset(nullptr);
    EXPECT_EQ(none->getMediaType(), 0);
    EXPECT_FALSE(none->getMediaIdentifier());
    EXPECT_FALSE(none->isVideoTypeSlowMo());
    EXPECT_EQ(none->fetchCompletionStatus, Media::kFetchImported);

    auto photo = Media::initMediaWithPHAsset(asset(platform::photos::MediaType::Image, "P/1"));
    EXPECT_EQ(photo->getMediaType(), 1);
    EXPECT_EQ(photo->getMediaIdentifier(), "P/1");
    EXPECT_FALSE(photo->isVideoTypeSlowMo());

    auto video = Media::initMediaWithPHAssetVideo(asset(platform::photos::MediaType::Video, "V/1"), nullptr);
    EXPECT_EQ(video->getMediaType(), 2);
    EXPECT_FALSE(video->isVideoTypeSlowMo()); // the library reports no high-frame-rate subtype
    MediaTimeRange r{{1, 600, 1, 0}, {600, 600, 1, 0}};
    video->setSlowMoTimeRange(r);
    video->setSlowMoScale(0.25);
    EXPECT_EQ(video->getSlowMoTimeRange(), r);
    EXPECT_EQ(video->getSlowMoScale(), 0.25);
}
