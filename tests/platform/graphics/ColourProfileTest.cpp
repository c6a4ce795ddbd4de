// Photos decoded through their colour descriptions into sRGB, and the pictures the app writes
// tagged as sRGB. The fixtures (tests/fixtures/colour/, written by its make.sh) are 32 x 16
// pictures of eight flat patches; expected.txt holds, for each patch, the sRGB value the colour
// engine's reference transform gives for the stored pixels.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnailDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform::graphics;
namespace colour_test {

namespace tlog = platform::foundation::log;

const std::string kDir = COLOUR_FIXTURES_DIR;

struct Patch {
    int x, y, r, g, b;
};

std::map<std::string, std::vector<Patch>> expectations() {
    std::map<std::string, std::vector<Patch>> out;
    std::ifstream in(kDir + "/expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string file;
        Patch p{};
        s >> file >> p.x >> p.y >> p.r >> p.g >> p.b;
        out[file].push_back(p);
    }
    return out;
}

// Log lines written while `fn` runs.
template <typename Fn> std::vector<std::string> logged(Fn fn) {
    std::vector<std::string> lines;
    tlog::setSink([&lines](tlog::Level, const std::string& line) { lines.push_back(line); });
    fn();
    tlog::setSink({});
    return lines;
}

// "r g b" of an opaque premultiplied BGRA pixel.
std::string rgbAt(const ImagePtr& image, int x, int y) {
    const std::uint8_t* p = image->pixelAt(x, y);
    return std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]);
}

void expectPatches(const ImagePtr& image, const std::vector<Patch>& patches, int divisor,
                   const std::string& what) {
    ASSERT_TRUE(image) << what;
    for (const Patch& p : patches) {
        const std::uint8_t* px = image->pixelAt(p.x / divisor, p.y / divisor);
        EXPECT_EQ(px[3], 255) << what;
        EXPECT_NEAR(px[2], p.r, 2) << what << " at " << p.x << "," << p.y << ": "
                                   << rgbAt(image, p.x / divisor, p.y / divisor);
        EXPECT_NEAR(px[1], p.g, 2) << what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px[0], p.b, 2) << what << " at " << p.x << "," << p.y;
    }
}

std::vector<std::uint8_t> be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// `png` with a chunk inserted right after its header chunk.
std::vector<std::uint8_t> withChunk(std::vector<std::uint8_t> png, const char* type,
                                    const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> chunk = be32(static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    const auto crc = crc32(0, chunk.data() + 4, static_cast<uInt>(body.size() + 4));
    auto c = be32(static_cast<std::uint32_t>(crc));
    chunk.insert(chunk.end(), c.begin(), c.end());
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

ImagePtr patchImage() {
    auto pixels = Image::allocatePixels(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = pixels.get() + (y * 32 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 8);
            p[1] = static_cast<std::uint8_t>(y * 16);
            p[2] = static_cast<std::uint8_t>(255 - x * 8);
            p[3] = 255;
        }
    return Image::adopt(32, 16, std::move(pixels), 1.0);
}

} // namespace colour_test

using namespace colour_test;

// Every fixture, through the full decoder and the reduced one (at full size and at half),
// decodes to the reference sRGB values; the ignored profiles give the stored values and one
// log line naming the file, the honoured ones none.
TEST(ColourProfiles, DecodeToTheReferenceSrgbValues) {
    const auto all = expectations();
    ASSERT_GE(all.size(), 13u);
    const std::vector<std::string> ignored = {"broken-profile.jpg", "truncated-profile.jpg",
                                              "cmyk-profile-on-rgb.jpg", "truncated-profile.png"};
    for (const auto& [file, patches] : all) {
        SCOPED_TRACE(file);
        const std::string path = kDir + "/" + file;
        DecodeResult full, same, half;
        const auto lines = logged([&] {
            full = ImageCodec::decodeFile(path);
            same = ImageThumbnailDecoder::decodeFile(path, 32, 16);
            half = ImageThumbnailDecoder::decodeFile(path, 16, 8);
        });
        expectPatches(full.image, patches, 1, "full decode");
        expectPatches(same.image, patches, 1, "reduced decode at full size");
        ASSERT_TRUE(half.image);
        expectPatches(half.image, patches, full.image->pixelWidth() / half.image->pixelWidth(),
                      "reduced decode");
        const bool isIgnored = std::find(ignored.begin(), ignored.end(), file) != ignored.end();
        if (isIgnored) {
            ASSERT_EQ(lines.size(), 3u); // one for each decode
            for (const auto& line : lines)
                EXPECT_NE(line.find(path), std::string::npos) << line;
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

// The same bytes decoded from memory: the log line says it was image data.
TEST(ColourProfiles, MemoryDecodesConvertToo) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ImageCodec::readFile(kDir + "/p3.jpg", bytes, error));
    expectPatches(ImageCodec::decode(bytes).image, expectations()["p3.jpg"], 1, "p3.jpg from memory");
    ASSERT_TRUE(ImageCodec::readFile(kDir + "/broken-profile.jpg", bytes, error));
    const auto lines = logged([&] { EXPECT_TRUE(ImageCodec::decode(bytes).image); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("image data"), std::string::npos) << lines[0];
}

// Many threads decoding photos with the same profile at once share one prepared transform and
// all get the same pixels.
TEST(ColourProfiles, OneSharedTransformPerProfile) {
    const auto first = ImageCodec::decodeFile(kDir + "/p3.jpg");
    ASSERT_TRUE(first);
    const std::size_t kept = ColourConversion::cachedTransforms();
    std::vector<ImagePtr> decoded(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < decoded.size(); ++i)
        threads.emplace_back([&decoded, i] {
            decoded[i] = ImageCodec::decodeFile(kDir + (i % 2 ? "/p3.jpg" : "/p3.png")).image;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ColourConversion::cachedTransforms(), kept); // the PNG carries the same profile
    for (std::size_t i = 0; i < decoded.size(); i += 2) {
        ASSERT_TRUE(decoded[i] && decoded[i + 1]);
        EXPECT_EQ(std::memcmp(decoded[i + 1]->data(), first.image->data(), first.image->byteCount()), 0);
    }
}

// Tagged photos decoded by many pool tasks at once, more than the pool has threads: each
// decode's bands are converted by whichever thread is free, the decoding ones included, so
// none waits for a band that no thread is left to take.
TEST(ColourProfiles, PoolDecodesOfTaggedPhotosFinish) {
    std::vector<std::uint8_t> p3;
    std::string error;
    ASSERT_TRUE(ImageCodec::readFile(kDir + "/p3.jpg", p3, error));
    const std::string p3Text(p3.begin(), p3.end());
    const auto p3At = p3Text.find("ICC_PROFILE") - 4;
    const std::size_t p3Length = 2 + ((std::size_t(p3[p3At + 2]) << 8) | p3[p3At + 3]);
    // A 640 x 640 picture (several bands) with the P3 profile in place of its own.
    auto pixels = Image::allocatePixels(640, 640);
    for (std::size_t i = 0; i < std::size_t(640) * 640 * 4; ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 7) >> 10);
    const auto ours = ImageCodec::jpegData(Image::adopt(640, 640, std::move(pixels), 1.0), 0.9);
    const std::string text(ours.begin(), ours.end());
    const auto at = text.find("ICC_PROFILE") - 4;
    const std::size_t length = 2 + ((std::size_t(ours[at + 2]) << 8) | ours[at + 3]);
    std::vector<std::uint8_t> tagged(ours.begin(), ours.begin() + static_cast<long>(at));
    tagged.insert(tagged.end(), p3.begin() + static_cast<long>(p3At),
                  p3.begin() + static_cast<long>(p3At + p3Length));
    tagged.insert(tagged.end(), ours.begin() + static_cast<long>(at + length), ours.end());
    const auto reference = ImageCodec::decode(tagged).image;
    ASSERT_TRUE(reference);

    std::vector<std::future<ImagePtr>> results;
    for (int i = 0; i < 24; ++i) {
        auto promise = std::make_shared<std::promise<ImagePtr>>();
        results.push_back(promise->get_future());
        platform::foundation::dispatch::global().async(
            [promise, &tagged] { promise->set_value(ImageCodec::decode(tagged).image); });
    }
    for (auto& r : results) {
        ASSERT_EQ(r.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto image = r.get();
        ASSERT_TRUE(image);
        EXPECT_EQ(std::memcmp(image->data(), reference->data(), reference->byteCount()), 0);
    }
}

// A profile past the cap (a tiny file that inflates to 5 MB), a nonsense sRGB-less gamma and
// a damaged chunk are ignored: the picture opens as stored.
TEST(ColourProfiles, HostileDescriptionsAreIgnored) {
    const ImagePtr source = patchImage();
    auto plain = ImageCodec::encodePNG(source).bytes;
    ASSERT_GT(plain.size(), 46u);
    // Without the sRGB chunk the encoder writes after the header (it would outrank the others).
    ASSERT_EQ(std::string(plain.begin() + 37, plain.begin() + 41), "sRGB");
    plain.erase(plain.begin() + 33, plain.begin() + 46);

    std::vector<std::uint8_t> huge(5u << 20, 0);
    const char* header = "acsp";
    std::memcpy(huge.data() + 36, header, 4);
    uLongf packedSize = compressBound(static_cast<uLong>(huge.size()));
    std::vector<std::uint8_t> packed(packedSize);
    ASSERT_EQ(
        compress2(packed.data(), &packedSize, huge.data(), static_cast<uLong>(huge.size()), Z_BEST_SPEED),
        Z_OK);
    packed.resize(packedSize);
    std::vector<std::uint8_t> iccp = {'b', 'i', 'g', 0, 0};
    iccp.insert(iccp.end(), packed.begin(), packed.end());

    std::vector<std::uint8_t> badCrc = withChunk(plain, "gAMA", be32(55556));
    badCrc[33 + 11] ^= 0xFF; // its body no longer matches its CRC
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t logLines;
    } cases[] = {
        {"a 5 MB profile", withChunk(plain, "iCCP", iccp), 1},
        {"a zero-width white point", withChunk(plain, "cHRM", std::vector<std::uint8_t>(32, 0)), 1},
        {"a damaged gamma chunk", badCrc, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodeResult r;
        const auto lines = logged([&] { r = ImageCodec::decode(c.bytes); });
        ASSERT_TRUE(r.image) << r.error;
        EXPECT_EQ(lines.size(), c.logLines);
        EXPECT_EQ(std::memcmp(r.image->data(), source->data(), source->byteCount()), 0);
    }
}

// Written pictures say they are sRGB (a PNG sRGB chunk, a JPEG's APP2 profile), and reading
// them back leaves every pixel as written.
TEST(ColourProfiles, WrittenPicturesAreTaggedSrgb) {
    const ImagePtr source = patchImage();
    const auto png = ImageCodec::encodePNG(source).bytes;
    ASSERT_GT(png.size(), 50u);
    // The sRGB chunk (perceptual) comes before the image data.
    const std::string pngText(png.begin(), png.end());
    const auto srgb = pngText.find("sRGB");
    ASSERT_NE(srgb, std::string::npos);
    EXPECT_LT(srgb, pngText.find("IDAT"));
    EXPECT_EQ(png[srgb + 4], 0);
    const auto pngBack = ImageCodec::decode(png).image;
    ASSERT_TRUE(pngBack);
    EXPECT_EQ(std::memcmp(pngBack->data(), source->data(), source->byteCount()), 0);

    const auto jpeg = ImageCodec::encodeJPEG(source, 1.0).bytes;
    const std::string jpegText(jpeg.begin(), jpeg.end());
    const auto icc = jpegText.find("ICC_PROFILE");
    ASSERT_NE(icc, std::string::npos);
    EXPECT_EQ(static_cast<std::uint8_t>(jpeg[icc - 4]), 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(jpeg[icc - 3]), 0xE2);
    EXPECT_LT(icc, jpegText.find("\xFF\xDA"));
    // The same picture without its profile decodes to the same pixels: sRGB is left alone.
    std::vector<std::uint8_t> untagged(jpeg.begin(), jpeg.begin() + static_cast<long>(icc - 4));
    const std::size_t segment = 2 + ((std::size_t(jpeg[icc - 2]) << 8) | jpeg[icc - 1]);
    untagged.insert(untagged.end(), jpeg.begin() + static_cast<long>(icc - 4 + segment), jpeg.end());
    const auto tagged = ImageCodec::decode(jpeg).image, plain = ImageCodec::decode(untagged).image;
    ASSERT_TRUE(tagged && plain);
    EXPECT_EQ(std::memcmp(tagged->data(), plain->data(), plain->byteCount()), 0);
}
