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
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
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

// The profile in a fixture: a JPEG's one APP2 piece, or a PNG's iCCP chunk.
std::vector<std::uint8_t> fixtureProfile(const std::string& file) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ImageCodec::readFile(kDir + "/" + file, bytes, error)) return {};
    if (file.ends_with(".png")) return ColourConversion::readPngChunks(bytes.data(), bytes.size()).icc;
    const std::string text(bytes.begin(), bytes.end());
    const auto at = text.find("ICC_PROFILE");
    if (at == std::string::npos || at < 4) return {};
    const std::size_t end = at - 2 + ((std::size_t(bytes[at - 2]) << 8) | bytes[at - 1]);
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at + 14),
                                     bytes.begin() + static_cast<long>(end));
}

std::vector<std::uint8_t> savedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    std::vector<std::uint8_t> out;
    if (cmsSaveProfileToMem(profile, nullptr, &size)) {
        out.resize(size);
        if (!cmsSaveProfileToMem(profile, out.data(), &size)) out.clear();
    }
    return out;
}

// A profile of Display P3's primaries and `curve` (sRGB's when null).
cmsHPROFILE p3Profile(cmsToneCurve* curve = nullptr) {
    cmsCIExyY white{0.3127, 0.3290, 1};
    cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* srgbCurve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsToneCurve* curves[3] = {curve ? curve : srgbCurve, curve ? curve : srgbCurve,
                               curve ? curve : srgbCurve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(srgbCurve);
    return profile;
}

// P3 with a curve given by seven points: straight between them, so bent within the stretches
// the hand loop would otherwise take as smooth.
std::vector<std::uint8_t> p3WithCoarseCurve() {
    const cmsUInt16Number points[7] = {0, 2000, 9000, 20000, 36000, 52000, 65535};
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, 7, points);
    cmsHPROFILE profile = p3Profile(curve);
    cmsFreeToneCurve(curve);
    auto bytes = savedProfile(profile);
    cmsCloseProfile(profile);
    return bytes;
}

// Display P3's primaries and sRGB's curve, with a device-to-PCS table as well (as many
// cameras' profiles carry): a linear map of the stored values through P3's primaries, so that
// what the table says differs plainly from what the curves say. The engine follows the table.
std::vector<std::uint8_t> p3WithTable() {
    cmsHPROFILE profile = p3Profile();
    // The corners of the cube in XYZ (D50, 1.15 fixed point): the profile's own primaries.
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                          cmsSigBlueColorantTag};
    cmsUInt16Number corners[8 * 3];
    for (int i = 0; i < 8; ++i) {
        double xyz[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            if (!(i & (4 >> c))) continue;
            auto* p = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[c]));
            xyz[0] += p->X, xyz[1] += p->Y, xyz[2] += p->Z;
        }
        for (int k = 0; k < 3; ++k)
            corners[i * 3 + k] = static_cast<cmsUInt16Number>(std::clamp(xyz[k] * 32768 + 0.5, 0.0, 65535.0));
    }
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, corners));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsPipelineFree(table);
    auto bytes = savedProfile(profile);
    cmsCloseProfile(profile);
    return bytes;
}

// A picture of smooth gradients, RGB rows.
std::vector<std::uint8_t> gradientRgb(int width, int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = rgb.data() + (std::size_t(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((x / 16 + y) & 255);
        }
    return rgb;
}

// RGB rows as a JPEG (baseline or progressive), carrying `profile` when it is not empty.
std::vector<std::uint8_t> jpegOf(const std::vector<std::uint8_t>& rgb, int width, int height,
                                 const std::vector<std::uint8_t>& profile, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!profile.empty())
        jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned>(profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// RGB rows as a PNG (with an opaque alpha channel when `alpha`), carrying `profile` when it
// is not empty.
std::vector<std::uint8_t> pngOf(const std::vector<std::uint8_t>& rgb, int width, int height,
                                const std::vector<std::uint8_t>& profile, bool alpha) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!profile.empty())
        png_set_iCCP(png, info, "P3", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                     static_cast<png_uint_32>(profile.size()));
    png_write_info(png, info);
    std::vector<std::uint8_t> row(std::size_t(width) * 4, 255);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = rgb.data() + std::size_t(y) * width * 3;
        if (!alpha) {
            png_write_row(png, in);
            continue;
        }
        for (int x = 0; x < width; ++x)
            std::copy(in + x * 3, in + x * 3 + 3, row.begin() + x * 4);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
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

// The hand conversions (matrix-shaper RGB profiles, grey ones) against the colour engine's
// reference transform (16 bits, unoptimised, perceptual with black point compensation) over
// a grid of stored values, the darkest ones closely: within 2 levels everywhere, by the
// sixteen-, eight- and one-pixel loops alike (those the processor has). A profile with a device-to-PCS table
// is left to the engine.
TEST(ColourProfiles, HandConversionsMatchTheEngine) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> profile;
        ColourSource source;
        ColourConversion::Method method;
        bool greysOnly = false;
    } cases[] = {
        {"Display P3", fixtureProfile("p3.jpg"), ColourSource::Rgb, ColourConversion::Method::MatrixShaper},
        {"Adobe RGB", fixtureProfile("adobe-rgb.jpg"), ColourSource::Rgb,
         ColourConversion::Method::MatrixShaper},
        {"ProPhoto (D50 white)", fixtureProfile("prophoto.png"), ColourSource::Rgb,
         ColourConversion::Method::MatrixShaper},
        {"P3, a curve of seven points", p3WithCoarseCurve(), ColourSource::Rgb,
         ColourConversion::Method::MatrixShaper},
        {"grey, gamma 1.8", fixtureProfile("grey-gamma18.png"), ColourSource::Grey,
         ColourConversion::Method::GreyTable},
        // The engine's own 8-bit transform of a table profile interpolates across the clipped
        // edge of the gamut (up to 14 levels off there): its greys, where the table and the
        // curves disagree by up to 60 levels, show which of them was followed.
        {"P3 with a table", p3WithTable(), ColourSource::Rgb, ColourConversion::Method::Engine, true},
    };
    std::vector<int> levels = {0, 1, 2, 3, 4, 6, 8, 11, 14};
    for (int v = 18; v < 255; v += 13)
        levels.push_back(v);
    levels.push_back(255);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.profile.empty());
        ColourDescription description;
        description.icc = c.profile;
        const auto conversion = ColourConversion::prepare(description, c.source, c.what);
        ASSERT_TRUE(conversion);
        EXPECT_EQ(conversion->method(), c.method);

        const bool grey = c.source == ColourSource::Grey;
        std::vector<std::uint8_t> bgra;
        std::vector<cmsUInt16Number> stored;
        if (grey) {
            for (int v = 0; v < 256; ++v) {
                bgra.insert(bgra.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
                stored.push_back(static_cast<cmsUInt16Number>(v * 257));
            }
        } else {
            for (int r : levels)
                for (int g : levels)
                    for (int b : levels) {
                        bgra.insert(bgra.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255});
                        stored.insert(stored.end(), {static_cast<cmsUInt16Number>(r * 257),
                                                     static_cast<cmsUInt16Number>(g * 257),
                                                     static_cast<cmsUInt16Number>(b * 257)});
                    }
        }
        const int count = static_cast<int>(bgra.size() / 4);
        cmsHPROFILE profile =
            cmsOpenProfileFromMem(c.profile.data(), static_cast<cmsUInt32Number>(c.profile.size()));
        ASSERT_TRUE(profile);
        cmsHTRANSFORM reference = cmsCreateTransform(
            profile, grey ? TYPE_GRAY_16 : TYPE_RGB_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL,
            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        ASSERT_TRUE(reference);
        std::vector<cmsUInt16Number> expected(std::size_t(count) * 3);
        cmsDoTransform(reference, stored.data(), expected.data(), static_cast<cmsUInt32Number>(count));
        cmsDeleteTransform(reference);
        cmsCloseProfile(profile);

        for (const int loop : {16, 8, 1}) {
            SCOPED_TRACE(std::to_string(loop) + "-pixel loops");
            ColourConversion::limitLoops(loop);
            // One row, converted here, and the same as several rows on the pool.
            std::vector<std::uint8_t> here = bgra, pooled = bgra;
            conversion->convertRowsHere(here.data(), count, 1, here.size());
            const int width = grey ? 64 : static_cast<int>(levels.size() * levels.size());
            conversion->convertRows(pooled.data(), width, count / width, std::size_t(width) * 4);
            ColourConversion::limitLoops(16);
            EXPECT_EQ(pooled, here);

            int worst = 0, worstAt = 0;
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* px = here.data() + std::size_t(i) * 4;
                EXPECT_EQ(px[3], 255);
                if (c.greysOnly) {
                    const cmsUInt16Number* in = stored.data() + std::size_t(i) * 3;
                    if (in[0] != in[1] || in[1] != in[2]) continue;
                }
                for (int k = 0; k < 3; ++k) {
                    const int want = (expected[std::size_t(i) * 3 + k] + 128) / 257;
                    const int error = std::abs(px[2 - k] - want);
                    if (error > worst) worst = error, worstAt = i;
                }
            }
            const std::size_t channels = grey ? 1 : 3;
            std::string at;
            for (std::size_t k = 0; k < channels; ++k)
                at += " " + std::to_string(stored[std::size_t(worstAt) * channels + k] / 257);
            EXPECT_LE(worst, 2) << "worst at stored" << at;
        }
    }
    cmsCloseProfile(srgb);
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
// all get the same pixels; so do threads asking at once for a conversion nobody has asked for
// yet (each may make it, one is kept).
TEST(ColourProfiles, OneSharedTransformPerProfile) {
    ColourDescription fresh; // a gamma and primaries no other case uses
    fresh.fileGamma = 1 / 1.93;
    fresh.chromaticities = Chromaticities{0.3127, 0.329, 0.66, 0.32, 0.27, 0.68, 0.14, 0.05};
    const std::size_t before = ColourConversion::cachedTransforms();
    const ImagePtr stored = patchImage();
    const std::vector<std::uint8_t> storedBytes(stored->data(), stored->data() + stored->byteCount());
    std::vector<std::vector<std::uint8_t>> converted(8, storedBytes);
    std::vector<std::thread> preparing;
    for (auto& pixels : converted)
        preparing.emplace_back([&fresh, &pixels] {
            const auto conversion = ColourConversion::prepare(fresh, ColourSource::Rgb, "fresh");
            if (conversion) conversion->convertRowsHere(pixels.data(), 32, 16, 32 * 4);
        });
    for (auto& t : preparing)
        t.join();
    EXPECT_EQ(ColourConversion::cachedTransforms(), before + 1);
    EXPECT_NE(converted[0], storedBytes);
    for (const auto& pixels : converted)
        EXPECT_EQ(pixels, converted[0]);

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

// PNGs that differ only by their gamma chunk get a conversion each, whichever was decoded
// first: a grey of 64 stored at gamma 1/1.8 is 81 in sRGB, stored linear it is 137.
TEST(ColourProfiles, PicturesDifferingOnlyByGammaConvertApart) {
    auto pixels = Image::allocatePixels(2, 2);
    std::fill(pixels.get(), pixels.get() + 2 * 2 * 4, std::uint8_t(64));
    for (int i = 3; i < 2 * 2 * 4; i += 4)
        pixels[i] = 255;
    auto plain = ImageCodec::encodePNG(Image::adopt(2, 2, std::move(pixels), 1.0)).bytes;
    ASSERT_EQ(std::string(plain.begin() + 37, plain.begin() + 41), "sRGB");
    plain.erase(plain.begin() + 33, plain.begin() + 46);
    const struct {
        const char* what;
        std::uint32_t gama; // the file's gamma times 100000
        int grey;
    } cases[] = {{"gamma 1/1.8", 55556, 81}, {"linear", 100000, 137}, {"gamma 1/1.8 again", 55556, 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = ImageCodec::decode(withChunk(plain, "gAMA", be32(c.gama))).image;
        ASSERT_TRUE(image);
        EXPECT_EQ(rgbAt(image, 1, 1),
                  std::to_string(c.grey) + " " + std::to_string(c.grey) + " " + std::to_string(c.grey));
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

// Decoders convert a tagged picture's rows band by band (64 rows at this width) while they go
// on decoding: every row is converted once, as the whole picture converted at once would be,
// whatever the height against the bands, a progressive JPEG's and a PNG's with alpha too.
TEST(ColourProfiles, BandedDecodesConvertEveryRowOnce) {
    const auto profile = fixtureProfile("p3.jpg");
    ASSERT_FALSE(profile.empty());
    ColourDescription description;
    description.icc = profile;
    const auto conversion = ColourConversion::prepare(description, ColourSource::Rgb, "bands");
    ASSERT_TRUE(conversion);
    constexpr int kWidth = 4096;
    const struct {
        const char* what;
        bool png, progressive, alpha;
        int height;
    } cases[] = {
        {"a JPEG of one row", false, false, false, 1},
        {"a JPEG of two whole bands", false, false, false, 128},
        {"a JPEG of three bands and a row", false, false, false, 193},
        {"a progressive JPEG", false, true, false, 193},
        {"a PNG of one row", true, false, false, 1},
        {"a PNG of three bands and a row", true, false, false, 193},
        {"a PNG with alpha", true, false, true, 193},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rgb = gradientRgb(kWidth, c.height);
        const auto write = [&](const std::vector<std::uint8_t>& icc) {
            return c.png ? pngOf(rgb, kWidth, c.height, icc, c.alpha)
                         : jpegOf(rgb, kWidth, c.height, icc, c.progressive);
        };
        const auto tagged = ImageCodec::decode(write(profile)).image;
        const auto stored = ImageCodec::decode(write({})).image;
        ASSERT_TRUE(tagged && stored);
        std::vector<std::uint8_t> expected(stored->data(), stored->data() + stored->byteCount());
        conversion->convertRowsHere(expected.data(), kWidth, c.height, std::size_t(kWidth) * 4);
        ASSERT_EQ(tagged->byteCount(), expected.size());
        EXPECT_EQ(std::memcmp(tagged->data(), expected.data(), expected.size()), 0);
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
