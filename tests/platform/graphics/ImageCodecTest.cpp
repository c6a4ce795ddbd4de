/*
 * Exercises the image codec from both ends: pictures built in memory are encoded, decoded again
 * and compared, while damaged, huge or wrongly named files must end in an error or be read only as
 * far as needed. The helpers supply the material: gradients for lossy comparison, noise for exact
 * comparison and bulk, and a JPEG with an orientation tag spliced in. Files are written to
 * temporary folders. The umask test changes a setting of the whole process and puts it back at its
 * end.
 */
#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::graphics;

namespace {

// Opaque test photo: smooth gradients, so JPEG round trips stay close.
ImagePtr smoothImage(int w, int h) {
    // Widening w first makes the whole product a std::size_t, so large sides do not overflow int.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            // x stays below w, so this channel runs from 40 to at most 189; the next two stay
            // within 60 to 179 and 101 to 200. Nothing wraps around in a byte.
            p[0] = static_cast<std::uint8_t>(40 + 150 * x / w);
            p[1] = static_cast<std::uint8_t>(60 + 120 * y / h);
            p[2] = static_cast<std::uint8_t>(200 - 100 * (x + y) / (w + h));
            p[3] = 255;
        }
    return Image::create(w, h, px);
}

ImagePtr noiseImage(int w, int h, bool translucent, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(rng());
    // Alpha is drawn at random first and overwritten here, so one seed gives the same straight
    // colours whether or not the image is translucent.
    if (!translucent)
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
    return ImageUtils::fromRGBA(w, h, rgba);
}

// Inserts an APP1 Exif segment with one Orientation entry right after the SOI marker.
std::vector<std::uint8_t> withExifOrientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
    // An 8-byte header, a 2-byte entry count, one 12-byte entry and a 4-byte link make 26 bytes.
    // The value is a single SHORT, so it sits inside the entry and needs no offset.
    const std::uint8_t tiff[] = {'I',
                                 'I',
                                 42,
                                 0,
                                 8,
                                 0,
                                 0,
                                 0, // little-endian TIFF, IFD at 8
                                 1,
                                 0, // one entry
                                 0x12,
                                 0x01,
                                 3,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0, // Orientation, SHORT, count 1
                                 static_cast<std::uint8_t>(orientation),
                                 0,
                                 0,
                                 0, // value
                                 0,
                                 0,
                                 0,
                                 0}; // no next IFD
    std::vector<std::uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), std::begin(tiff), std::end(tiff));
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is
    // written high byte first, although the TIFF data inside is little-endian.
    std::size_t len = body.size() + 2;
    // Copies the two SOI bytes, so the input must hold at least those; the rest of the JPEG
    // follows the new segment unchanged.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(),
               {0xFF, 0xE1, static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Largest difference in any channel, alpha included. The loop runs over the bytes of a, so b must
// have at least as many. Converting to int first keeps the subtraction from wrapping.
int maxDiff(const Image& a, const Image& b) {
    int m = 0;
    for (std::size_t i = 0; i < a.byteCount(); ++i)
        m = std::max(m, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return m;
}

} // namespace

TEST(ImageCodec, DetectsFormatByContentOnly) {
    auto png = ImageCodec::pngData(smoothImage(4, 4));
    auto jpg = ImageCodec::jpegData(smoothImage(4, 4), 0.9);
    EXPECT_EQ(ImageCodec::detectFormat(png.data(), png.size()), ImageFormat::PNG);
    EXPECT_EQ(ImageCodec::detectFormat(jpg.data(), jpg.size()), ImageFormat::JPEG);
    // A PNG saved under a .jpg name still decodes as PNG.
    platform_test::TempDir dir("graphics-codec");
    std::string path = (dir / "photo.jpg").string();
    std::string error;
    ASSERT_TRUE(ImageCodec::writeFileAtomically(path, png, error)) << error;
    auto r = ImageCodec::decodeFile(path);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.image->pixelWidth(), 4);
    // No temporary files are left next to the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ImageCodec, SavedFilesTakeTheUsersUmaskAndReplacedOnesKeepTheirMode) {
    platform_test::TempDir dir("graphics-umask");
    auto png = ImageCodec::pngData(smoothImage(2, 2));
    // Both writers go through the same steps below, so they are held to the same rule for file
    // modes.
    struct Writer {
        const char* name;
        std::function<bool(const std::string&)> write;
    };
    const Writer writers[] = {{"image codec",
                               [&](const std::string& path) {
                                   std::string error;
                                   return ImageCodec::writeFileAtomically(path, png, error);
                               }},
                              {"atomic file writer", [&](const std::string& path) {
                                   return platform::foundation::Sandbox::writeFileAtomically(
                                       path, std::string_view("{}"));
                               }}};
    // umask can only report the old mask by setting a new one. The 022 is a placeholder, since the
    // loop sets its own mask before each write.
    const mode_t saved = ::umask(022);
    for (const auto& writer : writers) {
        // A new file gets 0666 without the masked bits: 077 leaves 0600, 022 leaves 0644 and 002
        // leaves 0664.
        for (auto [mask, expected] : {std::pair<mode_t, mode_t>{077, 0600}, {022, 0644}, {002, 0664}}) {
            SCOPED_TRACE(std::string(writer.name) + " under umask " + std::to_string(mask));
            ::umask(mask);
            // Each writer and mask gets a path of its own, because an existing file would keep its
            // mode and hide the effect of the mask. The mask appears in decimal, so 022 becomes
            // 18.
            const std::string path = (dir / (std::string(writer.name) + std::to_string(mask))).string();
            ASSERT_TRUE(writer.write(path));
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, expected);
            // Saved again under a wider umask, the file keeps the mode it had.
            ::umask(0);
            // With the mask at 0 a newly created file could come out as 0666, so an unchanged mode
            // shows it was taken over from the file being replaced.
            ASSERT_TRUE(writer.write(path));
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, expected);
        }
    }
    ::umask(saved);
}

TEST(ImageCodec, PngRoundTripIsExactIncludingTranslucentPixels) {
    for (bool translucent : {false, true}) {
        auto src = noiseImage(37, 23, translucent, 7);
        auto enc = ImageCodec::encodePNG(src);
        ASSERT_TRUE(enc) << enc.error;
        // The second argument is the scale given to the result; it leaves the pixel size alone, as
        // the next checks show.
        auto dec = ImageCodec::decode(enc.bytes, 2.0);
        ASSERT_TRUE(dec) << dec.error;
        EXPECT_EQ(dec.image->pixelWidth(), 37);
        EXPECT_EQ(dec.image->scale(), 2.0);
        // Un-premultiplying then premultiplying again returns the same premultiplied bytes.
        EXPECT_EQ(dec.image->pixels(), src->pixels()) << "translucent=" << translucent;
    }
    // Every alpha level: straight colour survives within the rounding premultiplication allows.
    std::vector<std::uint8_t> rgba;
    // One pixel for each alpha from 0 to 255, so the index of a pixel in the row is also its
    // alpha.
    for (int a = 0; a < 256; ++a)
        rgba.insert(rgba.end(), {200, 100, 7, static_cast<std::uint8_t>(a)});
    auto img = ImageUtils::fromRGBA(256, 1, rgba);
    auto back = ImageCodec::decode(ImageCodec::pngData(img));
    ASSERT_TRUE(back);
    auto straight = ImageUtils::unpremultipliedRGBA(*back.image);
    // Starts at 1 because premultiplying by alpha 0 wipes out the colour, leaving nothing to
    // compare.
    for (int a = 1; a < 256; ++a) {
        // Rounding to a whole byte loses up to half a step, which dividing by alpha enlarges by
        // 255 / a. At alpha 255 the tolerance is 1.5, at 51 it is 3.5, and at 1 it is 128.5.
        double tol = 255.0 / a / 2 + 1;
        EXPECT_NEAR(straight[a * 4 + 0], 200, tol);
        EXPECT_NEAR(straight[a * 4 + 1], 100, tol);
        EXPECT_EQ(straight[a * 4 + 3], a);
    }
}

TEST(ImageCodec, JpegRoundTripWithinTolerance) {
    auto src = smoothImage(64, 48);
    auto hi = ImageCodec::encodeJPEG(src, 0.95);
    auto lo = ImageCodec::encodeJPEG(src, 0.1);
    ASSERT_TRUE(hi && lo);
    EXPECT_LT(lo.bytes.size(), hi.bytes.size());
    auto dec = ImageCodec::decode(hi.bytes);
    ASSERT_TRUE(dec) << dec.error;
    EXPECT_EQ(dec.image->orientation(), Orientation::Up);
    EXPECT_LE(maxDiff(*dec.image, *src), 8);
}

TEST(ImageCodec, EncodersWriteTheUprightImage) {
    // Stored as 6 x 4 but tagged as turned, so an upright copy is 4 x 6. The encoders must turn
    // the pixels themselves, and the decoded image then carries no turn that could be applied
    // twice.
    auto src = smoothImage(6, 4)->withOrientation(Orientation::Right);
    for (bool png : {true, false}) {
        auto bytes = png ? ImageCodec::pngData(src) : ImageCodec::jpegData(src, 1.0);
        auto dec = ImageCodec::decode(bytes);
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec.image->pixelWidth(), 4);
        EXPECT_EQ(dec.image->pixelHeight(), 6);
        EXPECT_EQ(dec.image->orientation(), Orientation::Up);
    }
}

TEST(ImageCodec, JpegExifOrientationIsReadAndApplied) {
    // Six 16×16 blocks: red, green, blue / yellow, cyan, magenta.
    const std::uint8_t colours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                        {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::vector<std::uint8_t> px(48 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            // Picks the block by integer division: x = 20, y = 18 gives 1 * 3 + 1 = 4, which is
            // cyan.
            auto& c = colours[(y / 16) * 3 + x / 16];
            std::uint8_t* p = &px[(y * 48 + x) * 4];
            // Pixels are stored blue first while the table lists red first, hence the swapped
            // indices here and in the checks below.
            p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 255;
        }
    auto jpeg = withExifOrientation(ImageCodec::jpegData(Image::create(48, 32, px), 0.95), 6);
    EXPECT_EQ(ImageCodec::exifOrientation(jpeg.data(), jpeg.size()), 6);
    auto dec = ImageCodec::decode(jpeg);
    ASSERT_TRUE(dec) << dec.error;
    EXPECT_EQ(dec.image->orientation(), Orientation::Right);
    // The size is reported as seen after the turn, 32 x 48, although the JPEG itself holds 48 x 32
    // pixels.
    EXPECT_EQ(dec.image->size(), (Size{32, 48}));
    auto up = ImageUtils::drawUpright(dec.image);
    ASSERT_EQ(up->pixelWidth(), 32);
    // Turned clockwise: yellow top left, red top right, magenta bottom left, blue bottom right.
    auto near = [&](int x, int y, int r, int g, int b) {
        const std::uint8_t* p = up->pixelAt(x, y);
        EXPECT_NEAR(p[2], r, 12) << x << "," << y;
        EXPECT_NEAR(p[1], g, 12) << x << "," << y;
        EXPECT_NEAR(p[0], b, 12) << x << "," << y;
    };
    // Samples block centres, away from edges where JPEG blurs colours together. A clockwise turn
    // takes upright (x, y) from stored (y, 31 - x), so (8, 8) comes from (8, 23), in the yellow
    // block.
    near(8, 8, 255, 255, 0);
    near(24, 8, 255, 0, 0);
    near(8, 40, 255, 0, 255);
    near(24, 40, 0, 0, 255);
}

TEST(ImageCodec, BrokenInputGivesAnErrorNeverAnImage) {
    auto jpeg = ImageCodec::jpegData(noiseImage(64, 64, false, 3), 0.9);
    auto png = ImageCodec::pngData(noiseImage(64, 64, true, 4));
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    std::mt19937 rng(11);
    std::vector<std::uint8_t> garbage(500);
    for (auto& b : garbage)
        b = static_cast<std::uint8_t>(rng());
    // Takes the header by value and appends to that copy, so garbage stays as it is for the other
    // cases.
    auto prefixed = [&](std::vector<std::uint8_t> head) {
        head.insert(head.end(), garbage.begin(), garbage.end());
        return head;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The fixed cuts rely on noise encoding to well over 700 bytes. Twenty bytes of PNG end inside
    // the IHDR chunk, which runs to byte 33. The last 12 bytes are the empty IEND chunk, so that
    // case has all its picture data and must still be refused.
    const Case cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"jpeg header then garbage", prefixed({0xFF, 0xD8, 0xFF})},
        {"png signature then garbage", prefixed({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})},
        {"jpeg cut after header", {jpeg.begin(), jpeg.begin() + 700}},
        {"jpeg cut in the middle", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}},
        {"jpeg missing its last bytes", {jpeg.begin(), jpeg.end() - 200}},
        {"png cut in the header", {png.begin(), png.begin() + 20}},
        {"png cut in the middle", {png.begin(), png.begin() + png.size() / 2}},
        {"png missing its end", {png.begin(), png.end() - 12}},
    };
    for (const Case& c : cases) {
        auto r = ImageCodec::decode(c.bytes);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.image, nullptr) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
    // A flipped byte in the PNG's data fails its checksum.
    auto flipped = png;
    // XOR with a nonzero value is certain to change the byte, and the middle of the file lies in
    // the compressed picture data.
    flipped[png.size() / 2] ^= 0x55;
    EXPECT_FALSE(ImageCodec::decode(flipped));
    auto missing = ImageCodec::decodeFile("/nonexistent/graphics/photo.png");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("/nonexistent/graphics/photo.png"), std::string::npos);
}

// Bytes this process has read from files so far.
static std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    // The file holds pairs of a name with its colon and a number. The rchar figure counts what
    // read calls returned, even from the page cache, so a recently written file still counts in
    // full.
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A file named as a photo is known by its first bytes and read no further than its decode
// needs. A huge one (sparse, so it costs no disk) is refused before a byte of its picture is
// read by every reader, with the bound in the error: read whole, it failed to allocate (or took
// its size in memory). Under the bound, a file whose first bytes name no picture is read no
// further, and a JPEG with a long tail is decoded without reading the tail.
TEST(ImageCodec, AFileIsReadNoFurtherThanItsKindNeeds) {
    platform_test::TempDir dir("graphics-bounded-read");
    const auto jpeg = ImageCodec::jpegData(smoothImage(64, 48), 0.9);
    auto sparse = [&](const std::string& name, const std::vector<std::uint8_t>& head, off_t size) {
        const std::string path = (dir / name).string();
        // The unnamed stream closes at the end of this statement, so the head is on file before
        // truncate extends it with zeros.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    };
    // The cast comes before the shift because 64 << 30 does not fit in an int; the file claims 64
    // GiB.
    const std::string huge = sparse("big.jpg", jpeg, off_t(64) << 30);
    const std::string bound = ImageFile::kMaxBytesText;
    auto full = ImageCodec::decodeFile(huge);
    EXPECT_FALSE(full);
    EXPECT_NE(full.error.find(bound), std::string::npos) << full.error;
    auto thumb = ImageThumbnailDecoder::decodeFile(huge, 32, 32);
    EXPECT_FALSE(thumb);
    EXPECT_NE(thumb.error.find(bound), std::string::npos) << thumb.error;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(ImageCodec::readFile(huge, bytes, error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find(bound), std::string::npos) << error;

    const struct {
        const char* name;
        std::string path;
        bool decodes;
    } cases[] = {
        {"no picture", sparse("zeros.png", {}, off_t(200) << 20), false},
        {"a JPEG with a long tail", sparse("tailed.jpg", jpeg, off_t(200) << 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken right before the decode, so that creating the files is not counted in the
        // difference.
        const std::uint64_t before = bytesReadSoFar();
        auto r = ImageCodec::decodeFile(c.path);
        EXPECT_EQ(bool(r), c.decodes) << r.error;
        // The limit is 1 MiB for files of 200 MiB, so reading either one whole would fail by far.
        EXPECT_LT(bytesReadSoFar() - before, 1u << 20);
    }
}

TEST(ImageCodec, HeaderSizeIsReadWithoutDecoding) {
    auto pngOf = [](int w, int h) {
        return ImageCodec::pngData(
            Image::create(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 200)));
    };
    // The limit itself is allowed: a side of 4096 passes and 4097 is the first to exceed it.
    EXPECT_FALSE(ImageCodec::headerExceedsSide(pngOf(4096, 2), 4096));
    EXPECT_TRUE(ImageCodec::headerExceedsSide(pngOf(4097, 2), 4096));
    // A PNG header that states 100000 x 1 (the rest truncated) is judged as it stands.
    auto header = pngOf(1, 1);
    // Keeps the 8-byte signature and the 25-byte IHDR chunk, with no picture data behind them.
    header.resize(33);
    // Bytes 16 to 19 hold the width, high byte first: 0x000186A0 is 100000. The chunk's checksum
    // no longer matches, so the size must be read without checking it.
    header[16] = 0, header[17] = 1, header[18] = 0x86, header[19] = 0xA0;
    EXPECT_TRUE(ImageCodec::headerExceedsSide(header, 4096));
    auto jpeg = ImageCodec::jpegData(smoothImage(30, 20), 0.9);
    auto size = ImageCodec::headerSize(jpeg.data(), jpeg.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(30, 20));
    // Unreadable headers pass the check: the decoder gives them their error.
    EXPECT_FALSE(ImageCodec::headerSize(header.data(), 10));
    // No bytes at all counts as unreadable too, so false here means "not known to be too large",
    // not "fits".
    EXPECT_FALSE(ImageCodec::headerExceedsSide({}, 4096));
}
