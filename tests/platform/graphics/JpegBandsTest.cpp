// The JPEG encoder works in bands on the pool and joins them with restart markers: its file
// must be exactly the one libjpeg itself writes with the same settings, sRGB profile and restart interval,
// whatever the thread count, and a picture of one band carries no restart interval at all.

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace platform::graphics;

namespace {

ImagePtr noisyGradient(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> noise(0, 40);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>((x * 200 / w + noise(rng)) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 200 / h + noise(rng)) & 0xFF);
            p[2] = static_cast<std::uint8_t>(noise(rng) * 6);
            p[3] = 255;
        }
    return Image::create(w, h, std::move(px));
}

// The ICC profile a file carries in its APP2 pieces, as libjpeg joins them.
std::vector<std::uint8_t> iccProfileOf(const std::vector<std::uint8_t>& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* icc = nullptr;
    unsigned size = 0;
    std::vector<std::uint8_t> out;
    if (jpeg_read_icc_profile(&cinfo, &icc, &size)) out.assign(icc, icc + size);
    std::free(icc);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// libjpeg on its own, with the app's settings, the colour profile and the given restart
// interval (0: none).
std::vector<std::uint8_t> referenceJpeg(const Image& image, int quality, unsigned restartInterval,
                                        const std::vector<std::uint8_t>& profile) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = image.pixelWidth();
    cinfo.image_height = image.pixelHeight();
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned>(profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.data() + std::size_t(cinfo.next_scanline) * image.stride());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

// The restart interval a file's header states; 0 without one.
unsigned statedRestartInterval(const std::vector<std::uint8_t>& d) {
    std::size_t pos = 2;
    while (pos + 4 <= d.size() && d[pos] == 0xFF && d[pos + 1] != 0xDA) {
        std::size_t len = (std::size_t(d[pos + 2]) << 8) | d[pos + 3];
        if (d[pos + 1] == 0xDD && len == 4 && pos + 6 <= d.size())
            return (unsigned(d[pos + 4]) << 8) | d[pos + 5];
        pos += 2 + len;
    }
    return 0;
}

} // namespace

TEST(JpegBands, FileIsLibjpegsOwnWithTheSameRestartInterval) {
    struct Case {
        int w, h;
        double quality;
        bool banded;
    };
    const Case cases[] = {
        {2048, 1536, 1.0, true}, // the save's project image
        {3000, 1000, 1.0, true}, // dozens of bands: the restart marker numbers wrap round
        {1000, 333, 0.9, true},  // neither side a whole number of MCUs
        {64, 5000, 0.8, true},   // a short last band
        {3, 1000, 1.0, false},   // narrow: one band
        {640, 100, 1.0, false},  // short: one band
        {1, 1, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto image = noisyGradient(c.w, c.h);
        auto ours = ImageCodec::encodeJPEG(image, c.quality);
        ASSERT_TRUE(ours) << ours.error;
        const unsigned interval = statedRestartInterval(ours.bytes);
        EXPECT_EQ(interval != 0, c.banded);
        // Every file says it is sRGB (ColourProfiles checks which profile that is).
        const auto profile = iccProfileOf(ours.bytes);
        ASSERT_GT(profile.size(), 128u);
        EXPECT_EQ(ours.bytes,
                  referenceJpeg(*image, static_cast<int>(std::lround(c.quality * 100)), interval, profile));
        auto decoded = ImageCodec::decode(ours.bytes);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.image->pixelWidth(), c.w);
        EXPECT_EQ(decoded.image->pixelHeight(), c.h);
    }
}

TEST(JpegBands, BytesDoNotDependOnTheThreadCount) {
    auto image = noisyGradient(1200, 900);
    auto all = ImageCodec::jpegData(image, 1.0);
    ImageUtils::setMaxThreads(1);
    auto one = ImageCodec::jpegData(image, 1.0);
    ImageUtils::setMaxThreads(0);
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(all, one);
}
