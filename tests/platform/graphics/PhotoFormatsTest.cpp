// GIF, WebP and HEIC as a phone's library holds them, read by content with their EXIF
// orientations. The fixtures (tests/fixtures/photo-formats/, written by its make.sh with
// Debian's tools) are one 16 x 16 picture of four coloured quarters.

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::graphics;

namespace {

enum Quarter { Red, Green, Blue, White };

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ImageCodec::readFile(std::string(PHOTO_FORMATS_DIR) + "/" + name, bytes, error)) << error;
    return bytes;
}

// The quarter whose colour the upright picture's pixel (x, y) shows, or -1.
int quarterAt(const ImagePtr& upright, int x, int y) {
    const std::uint8_t* p = upright->pixelAt(x, y); // premultiplied BGRA, all opaque here
    auto near = [](int v, int want) { return std::abs(v - want) <= 24; };
    const int b = p[0], g = p[1], r = p[2];
    if (p[3] != 255) return -1;
    if (near(r, 255) && near(g, 0) && near(b, 0)) return Red;
    if (near(r, 0) && near(g, 255) && near(b, 0)) return Green;
    if (near(r, 0) && near(g, 0) && near(b, 255)) return Blue;
    if (near(r, 255) && near(g, 255) && near(b, 255)) return White;
    return -1;
}

} // namespace

TEST(PhotoFormats, DecodeByContentWithOrientation) {
    struct Case {
        const char* file;
        ImageFormat format;
        Orientation orientation;
        int upright[4]; // top left, top right, bottom left, bottom right
    };
    const Case cases[] = {
        {"quads.gif", ImageFormat::GIF, Orientation::Up, {Red, Green, Blue, White}},
        {"quads-animated.gif", ImageFormat::GIF, Orientation::Up, {Red, Green, Blue, White}},
        {"quads.webp", ImageFormat::WebP, Orientation::Up, {Red, Green, Blue, White}},
        {"quads-exif3.webp", ImageFormat::WebP, Orientation::Down, {White, Blue, Green, Red}},
        {"quads-exif6.webp", ImageFormat::WebP, Orientation::Right, {Blue, Red, White, Green}},
        {"quads-animated.webp", ImageFormat::WebP, Orientation::Up, {Red, Green, Blue, White}},
        {"quads.heic", ImageFormat::HEIF, Orientation::Up, {Red, Green, Blue, White}},
        {"quads-exif6.heic", ImageFormat::HEIF, Orientation::Right, {Blue, Red, White, Green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = fixture(c.file);
        EXPECT_EQ(ImageCodec::detectFormat(bytes.data(), bytes.size()), c.format);
        auto size = ImageCodec::headerSize(bytes.data(), bytes.size());
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, std::make_pair(16, 16));
        auto decoded = ImageCodec::decode(bytes);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.image->orientation(), c.orientation);
        EXPECT_EQ(ImageCodec::exifOrientation(bytes.data(), bytes.size()), exifValue(c.orientation));
        auto upright = ImageUtils::drawUpright(decoded.image);
        ASSERT_EQ(upright->pixelWidth(), 16);
        EXPECT_EQ(quarterAt(upright, 4, 4), c.upright[0]);
        EXPECT_EQ(quarterAt(upright, 11, 4), c.upright[1]);
        EXPECT_EQ(quarterAt(upright, 4, 11), c.upright[2]);
        EXPECT_EQ(quarterAt(upright, 11, 11), c.upright[3]);
    }
}

TEST(PhotoFormats, DamagedOrForeignBytesGiveAnErrorNeverAPicture) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    for (const char* name : {"quads.gif", "quads.webp", "quads.heic"}) {
        auto bytes = fixture(name);
        cases.emplace_back(std::string(name) + " cut in half",
                           std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        cases.emplace_back(std::string(name) + " header only",
                           std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16));
    }
    const std::string text = "just a note, not a photo\n";
    cases.emplace_back("text", std::vector<std::uint8_t>(text.begin(), text.end()));
    cases.emplace_back("empty", std::vector<std::uint8_t>{});
    for (const auto& [name, bytes] : cases) {
        auto decoded = ImageCodec::decode(bytes);
        EXPECT_FALSE(decoded) << name;
        EXPECT_FALSE(decoded.error.empty()) << name;
    }
}

TEST(PhotoFormats, GifLogicalScreenOverTheLimitIsRefusedBeforeDecoding) {
    // A GIF header stating a 40000 x 40000 screen (over the per-side limit) and no frame.
    std::vector<std::uint8_t> gif = {'G',  'I',  'F',  '8',  '9',  'a',  0x40,
                                     0x9C, 0x40, 0x9C, 0x00, 0x00, 0x00, 0x3B};
    auto decoded = ImageCodec::decode(gif);
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error.find("too large"), std::string::npos) << decoded.error;
}
