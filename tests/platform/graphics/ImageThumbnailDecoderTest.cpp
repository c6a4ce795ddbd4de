// Decoding photos straight to thumbnail size: the reduction chosen, the pixels it gives
// (the average of each block, transparent pixels adding no colour), the orientation kept,
// and damaged files refused.

#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::graphics::Image;
using platform::graphics::ImageCodec;
using platform::graphics::ImagePtr;
using platform::graphics::ImageThumbnailDecoder;
using platform::graphics::Orientation;

class ImageThumbnailDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id gives concurrent runs of the test program separate folders. Tests inside
        // one process get the same path, so TearDown has to empty it before the next one starts.
        m_dir = fs::temp_directory_path() / ("thumb-decoder-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto p = m_dir / name;
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes the file before its path is handed to a decoder.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    fs::path m_dir;
};

// Columns in 2-pixel stripes of two colours, rows alike: a 4x4 block holds both equally.
ImagePtr stripes(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            // Columns 0 and 1 are dark, 2 and 3 light, 4 and 5 dark again. A block must start at a
            // multiple of 4 for its two halves to balance.
            const bool dark = (x / 2) % 2 == 0;
            p[0] = dark ? 20 : 220;
            p[1] = 100;
            p[2] = dark ? 200 : 0;
            p[3] = 255;
        }
    return Image::create(w, h, std::move(px));
}

TEST(ImageThumbnailDecoderFactors, LargestReductionThatStillCoversTheSizeAsked) {
    struct Case {
        int w, h, minW, minH, box, dct;
    };
    // The box factor is the smaller of the two whole quotients, never below 1: 12000 / 267 gives
    // 44 and 9000 / 200 gives 45, so 44. The other number counts eighths: 800 wide at 1/8 is 100,
    // enough for 100 but not for 101, which needs 2/8. A size of 0 x 0 acts like 1 x 1, so 64 x 48
    // may shrink by 48.
    for (const Case& c :
         {Case{12000, 9000, 267, 200, 44, 1}, Case{800, 600, 100, 75, 8, 1}, Case{800, 600, 101, 75, 7, 2},
          Case{800, 600, 800, 600, 1, 8}, Case{800, 600, 2000, 10, 1, 8}, Case{10000, 1, 2048, 1, 1, 2},
          Case{64, 48, 0, 0, 48, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " for " + std::to_string(c.minW) +
                     "x" + std::to_string(c.minH));
        EXPECT_EQ(ImageThumbnailDecoder::boxFactor(c.w, c.h, c.minW, c.minH), c.box);
        EXPECT_EQ(ImageThumbnailDecoder::dctScaleNumerator(c.w, c.h, c.minW, c.minH), c.dct);
    }
}

TEST_F(ImageThumbnailDecoderTest, PngBlocksAreAveragedAsTheRowsArrive) {
    auto file = write("stripes.png", ImageCodec::pngData(stripes(64, 48)));
    auto r = ImageThumbnailDecoder::decodeFile(file.string(), 16, 12);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->pixelWidth(), 16);
    EXPECT_EQ(r.image->pixelHeight(), 12);
    // With a factor of 4, this pixel covers columns 20 to 23 and rows 28 to 31 of the source: two
    // dark columns and two light ones.
    const std::uint8_t* p = r.image->pixelAt(5, 7);
    EXPECT_EQ(p[0], 120); // (20 + 220) / 2
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[3], 255);
    // Asked for the full size, it is the full decode.
    auto full = ImageThumbnailDecoder::decodeFile(file.string(), 64, 48);
    ASSERT_TRUE(full);
    EXPECT_EQ(full.image->pixels(), ImageCodec::decodeFile(file.string()).image->pixels());
}

TEST_F(ImageThumbnailDecoderTest, TransparentPixelsAddNoColourToTheirBlock) {
    // Starting from zeros leaves the right half fully transparent, with no colour of its own.
    std::vector<std::uint8_t> px(8 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = &px[(std::size_t(y) * 8 + x) * 4];
            p[2] = 255, p[3] = 255; // opaque red on the left half, clear on the right
        }
    auto file = write("half.png", ImageCodec::pngData(Image::create(8, 8, std::move(px))));
    // Asking for 1 x 1 makes the whole 8 x 8 picture a single block, 32 opaque pixels out of 64.
    auto r = ImageThumbnailDecoder::decodeFile(file.string(), 1, 1);
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.image->pixelWidth(), 1);
    const std::uint8_t* p = r.image->pixelAt(0, 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    // The exact mean is 255 * 32 / 64 = 127.5, so rounding either way is accepted.
    EXPECT_NEAR(p[2], 128, 1); // premultiplied: half covered by red
    EXPECT_NEAR(p[3], 128, 1);
}

TEST_F(ImageThumbnailDecoderTest, JpegIsScaledInTheDecoderAndKeepsItsOrientation) {
    auto jpeg = ImageCodec::encodeJPEG(stripes(800, 600), 0.9).bytes;
    auto plain = write("plain.jpg", jpeg);
    // 800 x 600 at 1/8 is exactly 100 x 75, the smallest scale that still covers the request.
    auto r = ImageThumbnailDecoder::decodeFile(plain.string(), 100, 75);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->pixelWidth(), 100);
    EXPECT_EQ(r.image->pixelHeight(), 75);
    EXPECT_EQ(r.image->orientation(), Orientation::Up);

    // EXIF orientation 6 (stored sideways): the upright size asked for is 75 x 100.
    std::vector<std::uint8_t> exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0,
                                      0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,    0, 0, 0, 0, 0, 0, 0};
    // A JPEG opens with a two-byte start marker, and the EXIF segment has to come after it, so the
    // file is split there.
    std::vector<std::uint8_t> rotated(jpeg.begin(), jpeg.begin() + 2);
    // The stated length counts its own two bytes but not the marker: 32 + 2 = 34, written high
    // byte first.
    const std::uint16_t len = std::uint16_t(exif.size() + 2);
    rotated.insert(rotated.end(), {0xFF, 0xE1, std::uint8_t(len >> 8), std::uint8_t(len & 0xFF)});
    rotated.insert(rotated.end(), exif.begin(), exif.end());
    rotated.insert(rotated.end(), jpeg.begin() + 2, jpeg.end());
    auto sideways = write("sideways.jpg", rotated);
    // The request must be turned to the stored axes before the scale is chosen. Taken as it
    // stands, 75 x 100 would not be covered by 100 x 75, and the next scale up would give 200 x
    // 150.
    r = ImageThumbnailDecoder::decodeFile(sideways.string(), 75, 100);
    ASSERT_TRUE(r) << r.error;
    // The pixels stay as stored, sideways; only the orientation tag says how to show them.
    EXPECT_EQ(r.image->pixelWidth(), 100);
    EXPECT_EQ(r.image->pixelHeight(), 75);
    EXPECT_EQ(r.image->orientation(), Orientation::Right);
}

TEST_F(ImageThumbnailDecoderTest, DamagedFilesGiveAnErrorNeverAPartialPicture) {
    auto png = ImageCodec::pngData(stripes(64, 48));
    auto jpeg = ImageCodec::encodeJPEG(stripes(400, 300), 0.9).bytes;
    // The opening signature survives the cut, so these files still look like their format and have
    // to fail further on.
    png.resize(png.size() / 2);
    jpeg.resize(jpeg.size() / 2);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
             {"half.png", png}, {"half.jpg", jpeg}, {"text.png", {'h', 'e', 'l', 'l', 'o'}}}) {
        SCOPED_TRACE(name);
        auto r = ImageThumbnailDecoder::decodeFile(write(name, bytes).string(), 8, 6);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
    // This path was never written: a file that cannot be opened must also come back as a failed
    // result.
    EXPECT_FALSE(ImageThumbnailDecoder::decodeFile((m_dir / "missing.png").string(), 8, 6));
}

} // namespace
