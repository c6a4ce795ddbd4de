// GIF, WebP and HEIC as a phone's library holds them, read by content with their EXIF
// orientations. The fixtures (tests/fixtures/photo-formats/, written by its make.sh with
// Debian's tools) are one 16 x 16 picture of four coloured quarters.

#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/WebPDecoder.h"
#include "tests/support/platform/MemoryCap.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <webp/encode.h>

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

namespace {

// An animated WebP whose container claims a `width` x `height` canvas, holding one 1 x 1
// lossless frame and padding to `total` bytes (none below 98): a few hundred bytes that, were
// the canvas believed, the animation decoder would allocate whole (width x height x 4 bytes)
// as it starts.
// The frame sits at (2 * `frameX2`, 2 * `frameY2`) on the canvas; `vp8l`, when given, is its
// lossless bitstream (a 1 x 1 picture).
std::vector<std::uint8_t> webpAnimationWithCanvas(std::uint32_t width, std::uint32_t height,
                                                  std::size_t total, std::uint32_t frameX2 = 0,
                                                  std::uint32_t frameY2 = 0,
                                                  std::vector<std::uint8_t> vp8l = {}) {
    if (vp8l.empty()) vp8l = {0x2f, 0x00, 0x00, 0x00, 0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xfe, 0x07};
    std::vector<std::uint8_t> out;
    auto bytes = [&](std::initializer_list<int> list) {
        for (int b : list)
            out.push_back(std::uint8_t(b));
    };
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    le(0, 4); // patched below
    tag("WEBP");
    tag("VP8X");
    le(10, 4);
    bytes({0x12, 0, 0, 0}); // alpha, animation
    le(width - 1, 3);
    le(height - 1, 3);
    tag("ANIM");
    le(6, 4);
    bytes({0xff, 0xff, 0xff, 0xff, 0, 0});
    const std::uint32_t padded = std::uint32_t(vp8l.size() + vp8l.size() % 2);
    tag("ANMF");
    le(16 + 8 + padded, 4);
    le(frameX2, 3), le(frameY2, 3), le(0, 3), le(0, 3), le(100, 3);
    bytes({0});
    tag("VP8L");
    le(std::uint32_t(vp8l.size()), 4);
    out.insert(out.end(), vp8l.begin(), vp8l.end());
    out.resize(out.size() + vp8l.size() % 2, 0);
    if (total > out.size() + 8) {
        tag("XTRA");
        const std::size_t pad = total - out.size() - 4;
        le(std::uint32_t(pad), 4);
        out.resize(total, 0);
    }
    const std::uint32_t riff = std::uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = std::uint8_t(riff >> (8 * i));
    return out;
}

} // namespace

// Reduced by 2, each format keeps its quarters where they were and its orientation: a GIF and
// a still WebP whole, an animation its first frame.
TEST(PhotoFormats, ReducedDecodesKeepTheQuartersAndTheOrientation) {
    struct Case {
        const char* file;
        Orientation orientation;
        int upright[4]; // top left, top right, bottom left, bottom right
    };
    const Case cases[] = {
        {"quads.gif", Orientation::Up, {Red, Green, Blue, White}},
        {"quads-animated.gif", Orientation::Up, {Red, Green, Blue, White}},
        {"quads.webp", Orientation::Up, {Red, Green, Blue, White}},
        {"quads-exif6.webp", Orientation::Right, {Blue, Red, White, Green}},
        {"quads-animated.webp", Orientation::Up, {Red, Green, Blue, White}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = fixture(c.file);
        const auto decoded = ImageCodec::detectFormat(bytes.data(), bytes.size()) == ImageFormat::GIF
                                 ? GifDecoder::decodeReduced(bytes.data(), bytes.size(), 2)
                                 : WebPDecoder::decodeReduced(bytes.data(), bytes.size(), 2);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.image->orientation(), c.orientation);
        auto upright = ImageUtils::drawUpright(decoded.image);
        ASSERT_EQ(upright->pixelWidth(), 8);
        ASSERT_EQ(upright->pixelHeight(), 8);
        EXPECT_EQ(quarterAt(upright, 1, 1), c.upright[0]);
        EXPECT_EQ(quarterAt(upright, 6, 1), c.upright[1]);
        EXPECT_EQ(quarterAt(upright, 1, 6), c.upright[2]);
        EXPECT_EQ(quarterAt(upright, 6, 6), c.upright[3]);
    }
}

namespace {

// A GIF with a `screenW` x `screenH` logical screen, a four-colour table (red, green, blue,
// white) and one `fw` x `fh` frame at (`left`, `top`) whose colour indexes are given in file
// order (an interlaced frame's rows in its four passes). The LZW codes stay 3 bits wide: each
// index is a literal, after a clear code.
std::vector<std::uint8_t> gifWithFrame(int screenW, int screenH, int left, int top, int fw, int fh,
                                       bool interlaced, const std::vector<int>& indexes) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto le16 = [&](int v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    le16(screenW), le16(screenH);
    out.insert(out.end(), {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    out.push_back(0x2C);
    le16(left), le16(top), le16(fw), le16(fh);
    out.push_back(interlaced ? 0x40 : 0x00);
    out.push_back(2); // the LZW minimum code size: clear is 4, end 5
    std::vector<std::uint8_t> codes;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            codes.push_back(std::uint8_t(bits));
    };
    for (int index : indexes)
        put(4), put(index);
    put(5);
    if (count > 0) codes.push_back(std::uint8_t(bits));
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

} // namespace

// A frame of four rows (red, green, blue, white), interlaced (stored as rows 0, 2, 1, 3), at
// (4, 0) on an 8 x 8 screen: reduced by 2, each row of blocks averages the rows it covers, in
// the picture's order, and the screen outside the frame stays clear.
TEST(PhotoFormats, ReducedGifAveragesInterlacedRowsInPlace) {
    std::vector<int> indexes;
    for (int row : {0, 2, 1, 3})
        for (int x = 0; x < 4; ++x)
            indexes.push_back(row);
    const auto gif = gifWithFrame(8, 8, 4, 0, 4, 4, true, indexes);
    auto full = GifDecoder::decode(gif.data(), gif.size());
    ASSERT_TRUE(full) << full.error;
    EXPECT_EQ(quarterAt(full.image, 5, 1), Green) << "the full decode places the rows too";
    auto reduced = GifDecoder::decodeReduced(gif.data(), gif.size(), 2);
    ASSERT_TRUE(reduced) << reduced.error;
    ASSERT_EQ(reduced.image->pixelWidth(), 4);
    ASSERT_EQ(reduced.image->pixelHeight(), 4);
    auto bgra = [&](int x, int y) {
        const std::uint8_t* p = reduced.image->pixelAt(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(bgra(2, 0), (std::vector<int>{0, 128, 128, 255})) << "red and green";
    EXPECT_EQ(bgra(3, 1), (std::vector<int>{255, 128, 128, 255})) << "blue and white";
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {0, 3}, {3, 2}})
        EXPECT_EQ(bgra(x, y), (std::vector<int>{0, 0, 0, 0})) << x << ", " << y;
}

// Reduced, an animation's first frame lands where the reduced canvas has it: a 1 x 1 frame at
// (4, 4) of an 8 x 8 canvas, reduced by 2, is the pixel at (2, 2), and the rest stays clear.
TEST(PhotoFormats, AReducedWebPAnimationKeepsItsFrameWhereTheCanvasHasIt) {
    // An opaque 1 x 1 frame, losslessly encoded; its bitstream follows the file's 20-byte head.
    const std::uint8_t teal[4] = {180, 140, 20, 255}; // BGRA
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(teal, 1, 1, 4, &encoded);
    ASSERT_GT(size, 20u);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(encoded) + 12, 4), "VP8L");
    const std::size_t bits =
        encoded[16] | (encoded[17] << 8) | (encoded[18] << 16) | (std::size_t(encoded[19]) << 24);
    ASSERT_LE(20 + bits, size);
    const std::vector<std::uint8_t> frameBits(encoded + 20, encoded + 20 + bits);
    WebPFree(encoded);
    const auto webp = webpAnimationWithCanvas(8, 8, 0, 2, 2, frameBits);
    auto full = WebPDecoder::decode(webp.data(), webp.size());
    ASSERT_TRUE(full) << full.error;
    const std::uint8_t* frame = full.image->pixelAt(4, 4);
    ASSERT_GT(frame[3], 0) << "the frame is drawn";
    auto reduced = WebPDecoder::decodeReduced(webp.data(), webp.size(), 2);
    ASSERT_TRUE(reduced) << reduced.error;
    ASSERT_EQ(reduced.image->pixelWidth(), 4);
    ASSERT_EQ(reduced.image->pixelHeight(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = reduced.image->pixelAt(x, y);
            const bool inFrame = x == 2 && y == 2;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(p[k], inFrame ? frame[k] : 0) << x << ", " << y << " channel " << k;
        }
}

// A screen narrower (or lower) than the reduction is one block across: its blocks average the
// pixels they hold, so a 1-pixel-wide red GIF reduced by 4 is red, not a faded red.
TEST(PhotoFormats, AReducedGifNarrowerThanItsReductionKeepsItsColour) {
    for (auto [w, h] : {std::pair{1, 8}, {8, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const auto gif = gifWithFrame(w, h, 0, 0, w, h, false, std::vector<int>(std::size_t(w) * h, 0));
        auto reduced = GifDecoder::decodeReduced(gif.data(), gif.size(), 4);
        ASSERT_TRUE(reduced) << reduced.error;
        ASSERT_EQ(reduced.image->pixelWidth(), std::max(1, w / 4));
        ASSERT_EQ(reduced.image->pixelHeight(), std::max(1, h / 4));
        const std::uint8_t* p = reduced.image->pixelAt(0, 0);
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 255, 255}));
    }
}

// A thumbnail asked of a GIF file is decoded reduced in the picture's own shape: a wide 64 x 16
// picture asked for 16 x 4 is read at a quarter, never whole.
TEST(PhotoFormats, AGifThumbnailIsReducedInThePicturesShape) {
    platform_test::TempDir dir("photo-formats-thumb");
    const auto gif = gifWithFrame(64, 16, 0, 0, 64, 16, false, std::vector<int>(64 * 16, 2));
    const auto file = dir.write("wide.gif", std::string(gif.begin(), gif.end()));
    auto thumb = ImageThumbnailDecoder::decodeFile(file.string(), 16, 4);
    ASSERT_TRUE(thumb) << thumb.error;
    EXPECT_EQ(thumb.image->pixelWidth(), 16);
    EXPECT_EQ(thumb.image->pixelHeight(), 4);
    const std::uint8_t* p = thumb.image->pixelAt(7, 2);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 0, 0, 255})) << "blue";
}

// The canvas is checked from the container's header before the animation decoder starts:
// 268 bytes claiming a 5,963,792 x 144 canvas (3.4 GB) are refused within a small memory cap,
// as is a canvas one pixel past the per-side limit; a small canvas still decodes.
TEST(PhotoFormats, WebPAnimationCanvasOverTheLimitIsRefusedBeforeDecoding) {
    const auto small = webpAnimationWithCanvas(4, 4, 268);
    ASSERT_EQ(small.size(), 268u);
    auto decoded = ImageCodec::decode(small);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image->pixelWidth(), 4);
    // At the per-side limit: still read.
    const auto widest = webpAnimationWithCanvas(32767, 1, 268);
    EXPECT_TRUE(platform_test::runsWithinMemory(64u << 20, [&] {
        auto read = ImageCodec::decode(widest);
        return read && read.image->pixelWidth() == 32767;
    }));

    for (auto [width, height] :
         {std::pair<std::uint32_t, std::uint32_t>{5963792, 144}, {32768, 1}, {1, 32768}}) {
        const auto bytes = webpAnimationWithCanvas(width, height, 268);
        EXPECT_TRUE(platform_test::runsWithinMemory(64u << 20,
                                                    [&] {
                                                        auto refused = ImageCodec::decode(bytes);
                                                        return !refused && refused.error.find("too large") !=
                                                                               std::string::npos;
                                                    }))
            << width << " x " << height;
    }
}

// A 90-byte animated WebP and a 35-byte GIF, each a 14000 x 14000 canvas (within the pixel
// limit) holding one 1 x 1 frame: drawn at full size the canvas alone is 784 MB. A grid cell's
// thumbnail of either stays within a few megabytes, at the size asked for.
TEST(PhotoFormats, AnAnimationsThumbnailNeverDrawsItsWholeCanvas) {
    platform_test::TempDir folder("huge-canvas");
    const auto webp = webpAnimationWithCanvas(14000, 14000, 0);
    ASSERT_EQ(webp.size(), 90u);
    const auto gif = gifWithFrame(14000, 14000, 0, 0, 1, 1, false, {2});
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::vector<std::uint8_t>>{"huge.webp", webp}, {"huge.gif", gif}}) {
        SCOPED_TRACE(name);
        const auto file =
            folder.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(platform_test::runsWithinMemory(32u << 20, [&] {
            auto thumb = ImageThumbnailDecoder::decodeFile(file.string(), 200, 200);
            return thumb && thumb.image->pixelWidth() == 200 && thumb.image->pixelHeight() == 200;
        }));
    }
}
