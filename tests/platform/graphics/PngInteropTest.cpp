// Our PNG files against the two readers and writers users meet most (libpng itself and
// OpenCV): every file we write must read back there to the same straight pixels, and every
// file they write must read back here exactly. Damaged files whose checksums still agree
// must fail as cleanly as plainly truncated ones.

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace platform::graphics;

namespace {

// One picture for the round trips. The name becomes the trace text on failure. The image is the
// reference both ways: its unpremultiplied pixels are what the peers must read and what they are
// given to write, and its stored pixels are what decoding must return.
struct InteropCase {
    std::string name;
    ImagePtr image;
};

// Straight RGBA pixels → an image (premultiplied inside); `alpha` decides each pixel's alpha.
template <class Colour> ImagePtr makeInteropImage(int w, int h, Colour colour) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    // Visits pixels row by row, left to right. Callbacks that draw from a seeded generator depend
    // on this fixed order to give the same picture on every run.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colour(x, y, &rgba[(std::size_t(y) * w + x) * 4]);
    return ImageUtils::fromRGBA(w, h, rgba);
}

std::vector<InteropCase> interopCases() {
    std::vector<InteropCase> cases;
    for (bool translucent : {false, true}) {
        const std::string suffix = translucent ? " with alpha" : " opaque";
        // Runs diagonally through the byte range: pixel (0,0) gets 0, fully transparent, and
        // (10,5) gets 70 + 65 = 135.
        auto alphaAt = [translucent](int x, int y) -> std::uint8_t {
            return translucent ? static_cast<std::uint8_t>((x * 7 + y * 13) % 256) : 255;
        };
        cases.push_back({"photo" + suffix, makeInteropImage(97, 61, [&](int x, int y, std::uint8_t* p) {
                             // Smooth shapes plus a little sensor noise.
                             double d = std::hypot(x - 40.0, y - 30.0);
                             // The sum stays between 20 and 224, so the conversion from double is
                             // always in range; outside it the result would be undefined.
                             p[0] = static_cast<std::uint8_t>(120 + 100 * std::sin(d / 9) +
                                                              (x * 31 + y * 17) % 5);
                             p[1] = static_cast<std::uint8_t>(90 + y + (x * 13) % 3);
                             p[2] = static_cast<std::uint8_t>(200 - x);
                             p[3] = alphaAt(x, y);
                         })});
        cases.push_back({"flat colour" + suffix, makeInteropImage(64, 40, [&](int x, int y, std::uint8_t* p) {
                             // Translucent pixels share one alpha instead of using alphaAt, which
                             // would vary it and leave the picture no longer flat.
                             p[0] = 30, p[1] = 160, p[2] = 220, p[3] = translucent ? 128 : alphaAt(x, y);
                         })});
        // 256 columns take red through each byte value once, with green running the other way.
        cases.push_back({"gradient" + suffix, makeInteropImage(256, 20, [&](int x, int y, std::uint8_t* p) {
                             p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(255 - x);
                             p[2] = static_cast<std::uint8_t>(y * 12), p[3] = alphaAt(x, y);
                         })});
        // The generator lives outside the callback and is captured by reference, so it advances
        // from pixel to pixel instead of repeating one value.
        std::mt19937 rng(translucent ? 5 : 6);
        cases.push_back({"noise" + suffix, makeInteropImage(50, 50, [&](int x, int y, std::uint8_t* p) {
                             p[0] = static_cast<std::uint8_t>(rng()), p[1] = static_cast<std::uint8_t>(rng());
                             p[2] = static_cast<std::uint8_t>(rng());
                             p[3] = translucent ? static_cast<std::uint8_t>(rng()) : alphaAt(x, y);
                         })});
        cases.push_back({"1x1" + suffix, makeInteropImage(1, 1, [&](int, int, std::uint8_t* p) {
                             // With alpha 3, red premultiplies to 250 * 3 / 255, about 2.9, which
                             // a byte cannot hold. The expected straight colour must therefore
                             // come from the finished image, not from these numbers.
                             p[0] = 250, p[1] = 5, p[2] = 77, p[3] = translucent ? 3 : 255;
                         })});
        cases.push_back({"3x1000" + suffix, makeInteropImage(3, 1000, [&](int x, int y, std::uint8_t* p) {
                             p[0] = static_cast<std::uint8_t>(y), p[1] = static_cast<std::uint8_t>(x * 90);
                             p[2] = static_cast<std::uint8_t>(y / 4), p[3] = alphaAt(x, y);
                         })});
    }
    // Full size: many row bands, so their joins are read by both peers.
    std::mt19937 rng(9);
    cases.push_back({"2048x1536 photo", makeInteropImage(2048, 1536, [&](int x, int y, std::uint8_t* p) {
                         // At the right edge 255 + 3 wraps to 2, so neighbouring pixels there can
                         // jump across the whole range.
                         p[0] = static_cast<std::uint8_t>(x / 8 + (rng() & 3));
                         p[1] = static_cast<std::uint8_t>(y / 6 + (rng() & 3));
                         p[2] = static_cast<std::uint8_t>((x + y) / 14);
                         p[3] = 255;
                     })});
    return cases;
}

// libpng's own reading of a file, as straight RGBA.
std::vector<std::uint8_t> readWithLibpng(const std::vector<std::uint8_t>& file, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    // Set after the header is read, because that call fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer size from it. Files without alpha come out with
    // 255.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On failure the result is empty and w and h keep
    // the caller's values.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return out;
}

// Keeps four channels even for opaque pixels, while writeWithOpenCV drops to three, so opaque
// pictures reach our decoder in both layouts.
std::vector<std::uint8_t> writeWithLibpng(const std::vector<std::uint8_t>& rgba, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    // A first pass only measures the output, and the second writes it. The macro takes the
    // variables themselves, not their addresses.
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    // The write call stores the number of bytes it really used in size.
    out.resize(size);
    return out;
}

// OpenCV's reading of a file, as straight RGBA (opaque files come back as three channels).
std::vector<std::uint8_t> readWithOpenCV(const std::vector<std::uint8_t>& file) {
    // Wraps the file's bytes without copying them. The const_cast is there only because the
    // constructor wants a mutable pointer; decoding just reads.
    cv::Mat buf(1, static_cast<int>(file.size()), CV_8UC1, const_cast<std::uint8_t*>(file.data()));
    // IMREAD_UNCHANGED keeps the alpha channel, which the default mode would drop.
    cv::Mat m = cv::imdecode(buf, cv::IMREAD_UNCHANGED);
    if (m.empty() || m.depth() != CV_8U) return {};
    std::vector<std::uint8_t> rgba(m.total() * 4);
    std::uint8_t* d = rgba.data();
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x, d += 4) {
            const std::uint8_t* p = m.ptr<std::uint8_t>(y) + x * m.channels();
            // OpenCV stores blue first, so red and blue swap places.
            d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = m.channels() == 4 ? p[3] : 255;
        }
    return rgba;
}

// Opaque pixels are handed over as three channels, so OpenCV writes an RGB file.
std::vector<std::uint8_t> writeWithOpenCV(const std::vector<std::uint8_t>& rgba, int w, int h) {
    bool opaque = true;
    // Alpha is each fourth byte, starting at 3. A single value below 255 is enough to choose four
    // channels.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        opaque = opaque && rgba[i] == 255;
    const int channels = opaque ? 3 : 4;
    cv::Mat m(h, w, opaque ? CV_8UC3 : CV_8UC4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = &rgba[(std::size_t(y) * w + x) * 4];
            std::uint8_t* d = m.ptr<std::uint8_t>(y) + x * channels;
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
            if (!opaque) d[3] = s[3];
        }
    std::vector<std::uint8_t> out;
    cv::imencode(".png", m, out);
    return out;
}

// PNG integers are big-endian: 00 00 01 90 is 400. The casts come before the shifts because a byte
// promotes to signed int, where a shift by 24 could reach the sign bit.
std::uint32_t pngTestRead32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void pngTestWrite32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

// Offset of the first chunk of `type`, or 0.
std::size_t findPngChunk(const std::vector<std::uint8_t>& png, const char* type) {
    // Chunks start after the 8-byte signature, and each adds 12 bytes to its data: length, type
    // and CRC. IHDR at 8 with 13 data bytes puts the next chunk at 33.
    for (std::size_t pos = 8; pos + 12 <= png.size(); pos += pngTestRead32(&png[pos]) + 12)
        if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
    // No chunk can start at 0, where the signature is, so 0 is free to mean not found.
    return 0;
}

// Recomputes the chunk's CRC so that only the damage inside it remains.
void resealPngChunk(std::vector<std::uint8_t>& png, std::size_t pos) {
    // The CRC covers type and data but not the length. For IHDR at 8 it runs over 17 bytes from
    // offset 12 and is stored at 29. The length field must still be intact, since it locates both.
    const std::uint32_t length = pngTestRead32(&png[pos]);
    pngTestWrite32(&png[pos + 8 + length], static_cast<std::uint32_t>(crc32(0, &png[pos + 4], length + 4)));
}

} // namespace

TEST(PngInterop, OurFilesReadTheSameInLibpngAndOpenCVAndTheirsReadExactlyHere) {
    for (const InteropCase& c : interopCases()) {
        SCOPED_TRACE(c.name);
        const int w = c.image->pixelWidth(), h = c.image->pixelHeight();
        const std::vector<std::uint8_t> straight = ImageUtils::unpremultipliedRGBA(*c.image);

        auto ours = ImageCodec::encodePNG(c.image);
        ASSERT_TRUE(ours) << ours.error;
        int lw = 0, lh = 0;
        // This call fills lw and lh, so it has to come before the two size checks.
        EXPECT_EQ(readWithLibpng(ours.bytes, lw, lh), straight);
        EXPECT_EQ(lw, w);
        EXPECT_EQ(lh, h);
        EXPECT_EQ(readWithOpenCV(ours.bytes), straight);

        for (bool viaLibpng : {true, false}) {
            auto theirs = viaLibpng ? writeWithLibpng(straight, w, h) : writeWithOpenCV(straight, w, h);
            ASSERT_FALSE(theirs.empty());
            auto back = ImageCodec::decode(theirs);
            ASSERT_TRUE(back) << back.error;
            EXPECT_EQ(back.image->pixelWidth(), w);
            // Compares premultiplied bytes, so it also requires that unpremultiplying and
            // premultiplying again gives back the stored values.
            EXPECT_TRUE(back.image->pixels() == c.image->pixels()) << (viaLibpng ? "libpng" : "OpenCV");
        }
    }
}

TEST(PngInterop, EveryRowFilterAndCompressionLevelWritesAValidFile) {
    // Noise over a gradient makes every filter type win some rows when the writer chooses.
    std::mt19937 rng(21);
    auto image = makeInteropImage(300, 80, [&](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x + (y % 7 == 0 ? rng() % 64 : 0));
        p[1] = static_cast<std::uint8_t>(y * 3);
        p[2] = static_cast<std::uint8_t>((x * y) / 40);
        p[3] = static_cast<std::uint8_t>(y % 3 ? 255 : 90 + x % 100);
    });
    const auto straight = ImageUtils::unpremultipliedRGBA(*image);
    // PNG's filter types are 0 to 4, and -1 is the one value outside them. Six filters at four
    // levels give 24 files, which must all hold the same pixels.
    for (int filter = -1; filter <= 4; ++filter)
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE("filter " + std::to_string(filter) + " level " + std::to_string(level));
            // Level comes first, then filter; both are plain integers, so swapping them would
            // still compile.
            auto enc = ImageCodec::encodePNG(image, {level, filter});
            ASSERT_TRUE(enc) << enc.error;
            int w = 0, h = 0;
            EXPECT_EQ(readWithLibpng(enc.bytes, w, h), straight);
            auto back = ImageCodec::decode(enc.bytes);
            ASSERT_TRUE(back) << back.error;
            EXPECT_TRUE(back.image->pixels() == image->pixels());
        }
}

TEST(PngInterop, TheBytesDoNotDependOnHowManyThreadsEncode) {
    std::mt19937 rng(4);
    auto image = makeInteropImage(1500, 400, [&](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x / 6 + (rng() & 7)), p[1] = static_cast<std::uint8_t>(y / 2);
        p[2] = 99, p[3] = static_cast<std::uint8_t>(x % 2 ? 255 : 200);
    });
    ImageUtils::setMaxThreads(1);
    auto serial = ImageCodec::encodePNG(image);
    // The setting outlives the call, so the limit of 1 must be replaced before the second encode.
    // Later tests in the process also run with 0.
    ImageUtils::setMaxThreads(0);
    auto parallel = ImageCodec::encodePNG(image);
    ASSERT_TRUE(serial && parallel);
    EXPECT_TRUE(serial.bytes == parallel.bytes);
}

TEST(PngInterop, DamagedFilesWhoseChecksumsStillAgreeGiveAnErrorNeverAnImage) {
    std::mt19937 rng(8);
    // Twelve random bits per pixel over 120,000 pixels cannot shrink much below 180,000 bytes, so
    // the offsets used below fall well within the file.
    auto image = makeInteropImage(400, 300, [&](int, int, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(rng()), p[1] = static_cast<std::uint8_t>(rng() & 0x0F), p[2] = 7;
        p[3] = 255;
    });
    const auto good = ImageCodec::pngData(image);
    ASSERT_FALSE(good.empty());
    const std::size_t ihdr = findPngChunk(good, "IHDR"), idat = findPngChunk(good, "IDAT");
    ASSERT_GT(idat, 0u);

    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damage> cases;
    auto with = [&](const char* name, auto change) {
        // Each case starts from a fresh copy, so damages never add up.
        auto bytes = good;
        change(bytes);
        cases.push_back({name, std::move(bytes)});
    };
    with("truncated inside the image data", [&](auto& b) { b.resize(idat + 200); });
    with("image data byte flipped, checksum left", [&](auto& b) { b[idat + 40] ^= 0x10; });
    // The bit depth sits here, after 8 bytes of chunk header and 4 each for width and height.
    with("header byte flipped, checksum left", [&](auto& b) { b[ihdr + 16] ^= 0x01; });
    // With the CRC matching again, the chunk check passes and the damage has to be noticed later,
    // by inflating or by zlib's own Adler-32.
    with("zlib stream garbled, checksum resealed", [&](auto& b) {
        for (int i = 0; i < 64; ++i)
            b[idat + 30 + i] = static_cast<std::uint8_t>(rng());
        resealPngChunk(b, idat);
    });
    with("zlib header wrong, checksum resealed", [&](auto& b) {
        // The low four bits of the first zlib byte name the method. Here they are 2, while deflate
        // is 8.
        b[idat + 8] = 0x12;
        resealPngChunk(b, idat);
    });
    with("huge declared size, checksum resealed", [&](auto& b) {
        // At four bytes per pixel this would need 3.6 GB, while the data holds only 400 by 300
        // pixels.
        pngTestWrite32(&b[ihdr + 8], 30000);
        pngTestWrite32(&b[ihdr + 12], 30000);
        resealPngChunk(b, ihdr);
    });
    with("width one pixel more than the data holds", [&](auto& b) {
        // Each of the 300 rows now needs one more pixel than the stream supplies.
        pngTestWrite32(&b[ihdr + 8], 401);
        resealPngChunk(b, ihdr);
    });
    // All pixels are still present here; the missing end alone must make decoding fail.
    with("end chunk missing", [&](auto& b) { b.resize(findPngChunk(good, "IEND")); });

    for (const Damage& d : cases) {
        auto r = ImageCodec::decode(d.bytes);
        // Failure has to show in all three ways: a false result, no image and a message.
        EXPECT_FALSE(r) << d.name;
        EXPECT_EQ(r.image, nullptr) << d.name;
        EXPECT_FALSE(r.error.empty()) << d.name;
    }
}
