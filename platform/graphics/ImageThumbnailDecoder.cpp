/*
 * Decodes pictures at a reduced size that still covers a requested minimum, as far as the picture
 * itself does. decodeFile picks a path by the file's first bytes: JPEG is scaled inside libjpeg,
 * PNG is averaged in square blocks row by row, GIF and WebP go to their own reducing decoders, and
 * other kinds go to ImageCodec::decodeFile, as do CMYK JPEGs and interlaced PNGs. Errors inside
 * libjpeg and libpng leave by longjmp, so what the two helpers build lives in a job object owned
 * by decodeFile, which releases the library state after success and failure alike.
 */
#include "platform/graphics/ImageThumbnailDecoder.h"

#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
// The warning codes that mean a damaged picture.
#include <jerror.h>
#include <libexif/exif-data.h>
#include <png.h>

#include "platform/foundation/Trace.h"
#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/PngChunkLimits.h"
#include "platform/graphics/WebPDecoder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::graphics {

namespace {

// Closes the stream but not the ImageFile's descriptor, so decodeFile can still hand the same
// source to the full decoder afterwards.
struct ThumbFile {
    std::FILE* fp = nullptr;
    explicit ThumbFile(const ImageFile& file) : fp(file.openStream()) {}
    ~ThumbFile() {
        if (fp) std::fclose(fp);
    }
    ThumbFile(const ThumbFile&) = delete;
    ThumbFile& operator=(const ThumbFile&) = delete;
};

// ---------------------------------------------------------------- JPEG

struct ThumbJpegError {
    // Must stay the first member: libjpeg knows only this part, and the handlers cast its pointer
    // back to ThumbJpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void thumbJpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ThumbJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the picture is incomplete become errors, as in the full decoder.
void thumbJpegEmitMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages, which are dropped. Warnings
    // other than the four below are only counted, and decoding goes on.
    if (level >= 0) return;
    auto* err = reinterpret_cast<ThumbJpegError*>(cinfo->err);
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HUFF_BAD_CODE || code == JWRN_HIT_MARKER ||
        code == JWRN_MUST_RESYNC) {
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
    cinfo->err->num_warnings++;
}

// Other APP1 payloads, such as XMP, are skipped; the first Exif block decides. A missing entry, an
// entry of another type or a value outside 1 to 8 gives 1, so callers can rely on that range.
int thumbExifOrientation(jpeg_saved_marker_ptr marker) {
    for (; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length <= 6 ||
            std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        ExifData* ed = exif_data_new_from_data(marker->data, marker->data_length);
        if (!ed) return 1;
        int value = 1;
        ExifEntry* entry = exif_data_get_entry(ed, EXIF_TAG_ORIENTATION);
        if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
            value = exif_get_short(entry->data, exif_data_get_byte_order(ed));
        exif_data_unref(ed);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// Kept outside the decoding function because locals changed after setjmp have indeterminate values
// once longjmp returns there, and because the owner can then free pixels and icc after a failure
// too.
struct ThumbJpegJob {
    jpeg_decompress_struct cinfo;
    ThumbJpegError err;
    std::unique_ptr<std::uint8_t[]> pixels;
    int width = 0, height = 0, exif = 1;
    bool cmyk = false, grey = false;
    int minWidth = 0, minHeight = 0;
    JOCTET* icc = nullptr; // the joined APP2 profile (malloc'd by libjpeg), freed by the caller
    unsigned iccSize = 0;
};

// No C++ object is created between the setjmp and any libjpeg call.
bool thumbDecodeJpegInto(ThumbJpegJob& job, std::FILE* fp) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    jpeg_stdio_src(&cinfo, fp);
    // Markers are dropped unless asked for before jpeg_read_header: APP1 holds the Exif block,
    // APP2 the pieces of an ICC profile.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    job.exif = thumbExifOrientation(cinfo.marker_list);
    job.grey = cinfo.num_components == 1;
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        job.cmyk = true;
        // Not an error: decodeFile looks at cmyk before the return value and switches to the full
        // decoder.
        return false;
    }
    if (!jpeg_read_icc_profile(&cinfo, &job.icc, &job.iccSize)) {
        job.icc = nullptr;
        job.iccSize = 0;
    }
    // The stored picture is sideways for orientations 5 to 8.
    const bool sideways = job.exif >= 5;
    // The minimum is given for the upright picture. With orientation 6 and a minimum of 300 by
    // 400, the stored picture must keep 400 by 300.
    const int needW = sideways ? job.minHeight : job.minWidth;
    const int needH = sideways ? job.minWidth : job.minHeight;
    cinfo.scale_num = static_cast<unsigned>(ImageThumbnailDecoder::dctScaleNumerator(
        static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), needW, needH));
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGRA;
    // Computes the scaled size without decoding, so the limits below apply to the result, and a
    // picture above kMaxPixels at full size can still pass when reduced.
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width > 32767 || cinfo.output_height > 32767 ||
        std::int64_t(cinfo.output_width) * cinfo.output_height > ImageCodec::kMaxPixels) {
        std::snprintf(job.err.message, sizeof job.err.message, "image too large");
        return false;
    }
    job.width = static_cast<int>(cinfo.output_width);
    job.height = static_cast<int>(cinfo.output_height);
    job.pixels = Image::allocatePixels(job.width, job.height);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(job.width) * 4;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job.pixels.get() + cinfo.output_scanline * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    if (cinfo.output_scanline < cinfo.output_height) {
        std::snprintf(job.err.message, sizeof job.err.message, "Premature end of JPEG file");
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// ---------------------------------------------------------------- PNG

struct ThumbPngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    bool interlaced = false;
    int minWidth = 0, minHeight = 0;
    int width = 0, height = 0;                    // of the result
    const ColourConversion* conversion = nullptr; // applied to each row as it is read
    std::unique_ptr<std::uint8_t[]> pixels;
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> sums;
};

void thumbPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<ThumbPngJob*>(png_get_error_ptr(png));
    if (job) job->message = message ? message : "PNG error";
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr.
void thumbPngWarning(png_structp, png_const_charp) {}

bool thumbDecodePngInto(ThumbPngJob& job, std::FILE* fp) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, fp);
    // Sides up to 2^24 fit in an int, which the casts below rely on; libpng raises an error for
    // larger ones.
    png_set_user_limits(png, 1u << 24, 1u << 24);
    limitPngChunks(png);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Interlaced rows arrive spread over several passes, so blocks cannot be averaged in one
    // sweep. The flag tells decodeFile to use the full decoder instead of reporting an error.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        job.interlaced = true;
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // These transforms bring the different colour types and depths to 8-bit BGRA. The filler adds
    // an opaque alpha only where the picture has none. The row size check after
    // png_read_update_info confirms the 4 bytes a pixel that the loops below assume.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
        job.message = "unsupported PNG layout";
        return false;
    }
    const int k = ImageThumbnailDecoder::boxFactor(static_cast<int>(w), static_cast<int>(h), job.minWidth,
                                                   job.minHeight);
    // Only whole blocks count: 1003 columns with k = 10 give ow = 100, and columns 1000 to 1002
    // never reach the sums.
    const int ow = std::max(1, static_cast<int>(w) / k), oh = std::max(1, static_cast<int>(h) / k);
    const int kx = std::min<int>(k, static_cast<int>(w)), ky = std::min<int>(k, static_cast<int>(h));
    if (std::int64_t(ow) * oh > ImageCodec::kMaxPixels) {
        job.message = "image too large";
        return false;
    }
    job.width = ow;
    job.height = oh;
    job.pixels = Image::allocatePixels(ow, oh);
    job.row.resize(std::size_t(w) * 4);
    job.sums.assign(std::size_t(ow) * 4, 0);
    const std::uint32_t area = std::uint32_t(kx) * std::uint32_t(ky);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, job.row.data(), nullptr);
        const int oy = static_cast<int>(y) / ky;
        if (oy >= oh) continue; // rows past the last whole block are read and dropped
        // Runs before the multiplication by alpha, so the conversion sees the colours as the file
        // stores them.
        if (job.conversion)
            job.conversion->convertRows(job.row.data(), static_cast<int>(w), 1, job.row.size());
        const std::uint8_t* s = job.row.data();
        std::uint32_t* sum = job.sums.data();
        for (int ox = 0; ox < ow; ++ox, sum += 4)
            for (int i = 0; i < kx; ++i, s += 4) {
                // Premultiplied before averaging, so transparent pixels add no colour.
                const std::uint32_t a = s[3];
                sum[0] += (s[0] * a + 127) / 255;
                sum[1] += (s[1] * a + 127) / 255;
                sum[2] += (s[2] * a + 127) / 255;
                sum[3] += a;
            }
        // The last row of a block: rounded means are written and the sums cleared for the next row
        // of blocks. With 2 by 2 blocks, alphas 255, 255, 255 and 0 sum to 765, and (765 + 2) / 4
        // gives 191.
        if (static_cast<int>(y) % ky == ky - 1) {
            std::uint8_t* d = job.pixels.get() + std::size_t(oy) * ow * 4;
            for (std::size_t i = 0; i < job.sums.size(); ++i)
                d[i] = static_cast<std::uint8_t>((job.sums[i] + area / 2) / area);
            std::fill(job.sums.begin(), job.sums.end(), 0u);
        }
    }
    // Reads on to the end chunk, so a file cut off after its last row fails as well.
    png_read_end(png, nullptr);
    return true;
}

// Grey PNGs (colour types 0 and 4) take a grey profile; the others an RGB one.
ColourSource pngThumbSource(std::FILE* fp) {
    // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and name, 8 of width and
    // height and 1 of bit depth come before it. A short read counts as RGB.
    std::uint8_t head[26] = {};
    std::rewind(fp);
    const bool read = std::fread(head, 1, sizeof head, fp) == sizeof head;
    return read && (head[25] == 0 || head[25] == 4) ? ColourSource::Grey : ColourSource::Rgb;
}

bool thumbIsPng(const std::uint8_t* head, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(head, sig, 8) == 0;
}

bool thumbIsJpeg(const std::uint8_t* head, std::size_t n) {
    return n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

} // namespace

// Division rounds down, so width / k stays at or above minWidth when the picture is that large:
// 4000 by 3000 with a minimum of 300 by 300 gives 13 and 10, so k is 10 and the result 400 by 300.
// A minimum of 0 leaves that side limited only by its own length; a picture below the minimum
// gives 1.
int ImageThumbnailDecoder::boxFactor(int width, int height, int minWidth, int minHeight) {
    if (width <= 0 || height <= 0) return 1;
    int k = std::max(
        1, std::min(minWidth > 0 ? width / minWidth : width, minHeight > 0 ? height / minHeight : height));
    return std::max(1, k);
}

// Picks the smallest of 1/8, 2/8, 4/8 and full size that covers both minimums. For 4000 by 3000
// and a minimum of 600 by 600, 1/8 gives 500 by 375, too small, and 2/8 gives 1000 by 750, so 2 is
// returned. A picture smaller than the minimum is decoded at 8/8, never enlarged.
int ImageThumbnailDecoder::dctScaleNumerator(int width, int height, int minWidth, int minHeight) {
    for (int num : {1, 2, 4}) {
        // libjpeg rounds scaled sizes up.
        const int w = (width * num + 7) / 8, h = (height * num + 7) / 8;
        if (w >= minWidth && h >= minHeight) return num;
    }
    return 8;
}

DecodeResult ImageThumbnailDecoder::decodeFile(const std::string& path, int minWidth, int minHeight) {
    ImageFile::OpenFailure failure;
    auto opened = ImageFile::open(path, &failure);
    if (!opened) return {nullptr, path + ": " + failure.reason};
    return decodeFile(*opened, minWidth, minHeight);
}

DecodeResult ImageThumbnailDecoder::decodeFile(const ImageFile& source, int minWidth, int minHeight) {
    foundation::trace::Span span("decode.scaled");
    const std::string& path = source.path();
    DecodeResult result;
    const std::uint8_t* head = source.head().data();
    const std::size_t got = source.head().size();
    // Pictures no reader here reduces (and what is no picture) go to the full decoder.
    if (!thumbIsJpeg(head, got) && !thumbIsPng(head, got) && !GifDecoder::recognises(head, got) &&
        !WebPDecoder::recognises(head, got))
        return ImageCodec::decodeFile(source);
    ThumbFile file(source);
    if (!file.fp) {
        result.error = "cannot open the file";
        return result;
    }

    if (thumbIsJpeg(head, got)) {
        auto job = std::make_unique<ThumbJpegJob>();
        job->minWidth = minWidth;
        job->minHeight = minHeight;
        job->cinfo.err = jpeg_std_error(&job->err.mgr);
        job->err.mgr.error_exit = thumbJpegErrorExit;
        job->err.mgr.emit_message = thumbJpegEmitMessage;
        job->err.message[0] = 0;
        jpeg_create_decompress(&job->cinfo);
        const bool ok = thumbDecodeJpegInto(*job, file.fp);
        // Reached after success and failure alike. The profile is copied into a vector only here,
        // outside the reach of longjmp, which would skip its destructor.
        jpeg_destroy_decompress(&job->cinfo);
        ColourDescription colour;
        if (job->icc) colour.icc.assign(job->icc, job->icc + job->iccSize);
        std::free(job->icc);
        if (job->cmyk) return ImageCodec::decodeFile(source);
        if (!ok) {
            result.error = job->err.message[0] ? job->err.message : "the JPEG cannot be decoded";
            return result;
        }
        if (colour.tagged())
            if (auto conversion = ColourConversion::prepare(
                    colour, job->grey ? ColourSource::Grey : ColourSource::Rgb, path))
                conversion->convertRows(job->pixels.get(), job->width, job->height,
                                        std::size_t(job->width) * 4);
        // The orientation is recorded, not applied: the pixels keep the stored width and height.
        result.image = Image::adopt(job->width, job->height, std::move(job->pixels), 1.0,
                                    orientationFromExif(job->exif));
        return result;
    }
    if (thumbIsPng(head, got)) {
        // The colour chunks come before the image data: read ahead of libpng, then rewound.
        const ColourDescription colour = ColourConversion::readPngChunks(
            [&file](std::uint64_t at, std::uint8_t* out, std::size_t n) -> std::size_t {
                if (at > std::uint64_t(LONG_MAX) || std::fseek(file.fp, static_cast<long>(at), SEEK_SET) != 0)
                    return 0;
                return std::fread(out, 1, n, file.fp);
            });
        std::rewind(file.fp);
        std::shared_ptr<const ColourConversion> conversion;
        if (colour.tagged() || !colour.problem.empty()) {
            // pngThumbSource moves the stream, so it is rewound once more: libpng must start at
            // the signature.
            conversion = ColourConversion::prepare(colour, pngThumbSource(file.fp), path);
            std::rewind(file.fp);
        }
        auto job = std::make_unique<ThumbPngJob>();
        job->conversion = conversion.get();
        job->minWidth = minWidth;
        job->minHeight = minHeight;
        job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), thumbPngError, thumbPngWarning);
        if (!job->png) {
            result.error = "out of memory";
            return result;
        }
        job->info = png_create_info_struct(job->png);
        const bool ok = job->info && thumbDecodePngInto(*job, file.fp);
        png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
        // Tested before ok, since the helper returns false for an interlaced file without setting
        // a message.
        if (job->interlaced) return ImageCodec::decodeFile(source);
        if (!ok) {
            result.error = job->message.empty() ? "the PNG cannot be decoded" : job->message;
            return result;
        }
        result.image = Image::adopt(job->width, job->height, std::move(job->pixels));
        return result;
    }
    if (GifDecoder::recognises(head, got) || WebPDecoder::recognises(head, got)) {
        // Reduced on the way in as well: an animation's canvas (a GIF's screen) may be far
        // larger than the frame it holds, and is never drawn at full size for a thumbnail.
        std::vector<std::uint8_t> bytes;
        if (!source.readAll(bytes, result.error)) return result;
        const auto size = ImageCodec::headerSize(bytes.data(), bytes.size());
        const int orientation = ImageCodec::exifOrientation(bytes.data(), bytes.size());
        // The stored picture is sideways for orientations 5 to 8.
        const bool sideways = orientation >= 5;
        // When the header gives no size, factor 1 asks for no reduction and the decoder judges the
        // file.
        const int factor = size ? boxFactor(size->first, size->second, sideways ? minHeight : minWidth,
                                            sideways ? minWidth : minHeight)
                                : 1;
        // Asked again of the bytes just read, because the file may have changed since its head was
        // taken at opening.
        result = GifDecoder::recognises(bytes.data(), bytes.size())
                     ? GifDecoder::decodeReduced(bytes.data(), bytes.size(), factor)
                     : WebPDecoder::decodeReduced(bytes.data(), bytes.size(), factor, path);
        if (!result) result.error = path + ": " + result.error;
        return result;
    }
    return ImageCodec::decodeFile(source);
}

} // namespace platform::graphics
