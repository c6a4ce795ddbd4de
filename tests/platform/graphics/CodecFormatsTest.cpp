// Decoding of the less common layouts cameras and editors write: grey, grey + alpha, 16-bit,
// palette with transparency, interlaced PNG; grey, Adobe CMYK and progressive JPEG. The
// fixtures are written here with libpng and libjpeg directly.

#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

using namespace platform::graphics;

namespace {

// One PNG to write. The bytes in data are split evenly over the rows, so its size must be a
// non-zero multiple of height. An empty palette or trns leaves that chunk out of the file.
struct PngSpec {
    int width, height, colorType, bitDepth;
    std::vector<std::uint8_t> data; // packed rows
    std::vector<png_color> palette;
    std::vector<std::uint8_t> trns;
    bool interlaced = false;
};

// libpng calls this for each piece of output. The io pointer is the vector handed to
// png_set_write_fn, so the pieces land in it in file order.
void appendBytes(png_structp png, png_bytep d, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), d, d + n);
}

std::vector<std::uint8_t> writePng(const PngSpec& s) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. The empty result is what PngLayouts asserts
    // against before decoding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency must be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    // Bytes per row follow from the data, whatever the bit depth: the 5 x 5 RGB case has 75 bytes,
    // so 75 / 5 = 15.
    std::size_t stride = s.data.size() / s.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < s.height; ++y)
        rows.push_back(const_cast<png_bytep>(s.data.data() + y * stride));
    // Takes all the row pointers at once because an interlaced picture is written in several
    // passes over the same rows.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Writes interleaved 8-bit samples, w * h * components bytes in all, as a JPEG stored in the same
// colour space as the input.
std::vector<std::uint8_t> writeJpeg(int w, int h, int components, J_COLOR_SPACE space,
                                    const std::vector<std::uint8_t>& samples, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so it is set first. They would store RGB as YCbCr;
    // the explicit colour space after them keeps the components as given.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space); // CMYK gets the Adobe marker
    jpeg_set_quality(&cinfo, 98, TRUE);
    // The scan script is built from the component count and stored colour space, so this comes
    // after both are settled.
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * w * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The library allocated buf, and its address and size are final only after
    // jpeg_finish_compress. The bytes are copied out before the buffer is freed.
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

// Expected BGRA (premultiplied) of pixel (x, y).
struct Probe {
    int x, y;
    std::uint8_t b, g, r, a;
};

} // namespace

TEST(CodecFormats, PngLayouts) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<Probe> probes;
    };
    // Pixel i = y * 5 + x is (10i, i, 250 - i), so no two are alike and a misplaced interlaced
    // pixel shows. At (2, 3), i is 17: red 170, green 17, blue 233.
    std::vector<std::uint8_t> rgb25;
    for (int i = 0; i < 25; ++i)
        rgb25.insert(rgb25.end(), {std::uint8_t(i * 10), std::uint8_t(i), std::uint8_t(250 - i)});
    // Colours are expected multiplied by alpha: grey 200 at alpha 100 gives 200 * 100 / 255 = 78,
    // and palette green at alpha 128 gives 128. In the 1-bit row the highest bit is the leftmost
    // pixel.
    const Case cases[] = {
        {"grey 16-bit",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x00, 0x00, 0xFF, 0xFF}, {}, {}},
         {{0, 0, 0, 0, 0, 255}, {1, 0, 255, 255, 255, 255}}},
        {"grey 1-bit",
         {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10000001}, {}, {}},
         {{0, 0, 255, 255, 255, 255}, {1, 0, 0, 0, 0, 255}}},
        {"grey + alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}, {}, {}}, {{0, 0, 78, 78, 78, 100}}},
        {"palette + tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 0, 0}, {0, 255, 0}}, {255, 128}},
         {{0, 0, 0, 0, 255, 255}, {1, 0, 0, 128, 0, 128}}},
        {"RGBA 16-bit",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, {}, {}},
         {{0, 0, 0, 0, 255, 255}}},
        {"interlaced RGB",
         {5, 5, PNG_COLOR_TYPE_RGB, 8, rgb25, {}, {}, true},
         {{0, 0, 250, 0, 0, 255}, {4, 4, 226, 24, 240, 255}, {2, 3, 233, 17, 170, 255}}},
    };
    for (const Case& c : cases) {
        auto bytes = writePng(c.spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        auto r = ImageCodec::decode(bytes);
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        EXPECT_EQ(r.image->pixelWidth(), c.spec.width) << c.name;
        for (const Probe& p : c.probes) {
            const std::uint8_t* px = r.image->pixelAt(p.x, p.y);
            // PNG is lossless, so the match is exact.
            EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{p.b, p.g, p.r, p.a}))
                << c.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST(CodecFormats, JpegLayouts) {
    std::vector<std::uint8_t> grey(16 * 16, 128), cmyk, rgb;
    for (int i = 0; i < 16 * 16; ++i) {
        // With inverted values 255 means no ink and 0 full ink: no cyan or black, full magenta and
        // yellow.
        cmyk.insert(cmyk.end(), {255, 0, 0, 255}); // Adobe stores inverted ink: pure red
        rgb.insert(rgb.end(), {20, 180, 90});
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int r, g, b;
    };
    const Case cases[] = {
        {"grey", writeJpeg(16, 16, 1, JCS_GRAYSCALE, grey, false), 128, 128, 128},
        {"Adobe CMYK", writeJpeg(16, 16, 4, JCS_CMYK, cmyk, false), 255, 0, 0},
        {"progressive", writeJpeg(16, 16, 3, JCS_RGB, rgb, true), 20, 180, 90},
    };
    for (const Case& c : cases) {
        auto r = ImageCodec::decode(c.bytes);
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        const std::uint8_t* px = r.image->pixelAt(8, 8);
        // JPEG is lossy even at quality 98, hence the margin of 3 levels. Pixels are BGRA, so red
        // is at index 2.
        EXPECT_NEAR(px[2], c.r, 3) << c.name;
        EXPECT_NEAR(px[1], c.g, 3) << c.name;
        EXPECT_NEAR(px[0], c.b, 3) << c.name;
        EXPECT_EQ(px[3], 255) << c.name;
    }
    // A progressive file cut short is refused like a baseline one.
    auto prog = cases[2].bytes;
    // Works on a copy of the progressive case, picked by its index in cases. Losing the last third
    // removes the end marker and the final scan data.
    prog.resize(prog.size() * 2 / 3);
    EXPECT_FALSE(ImageCodec::decode(prog));
}
