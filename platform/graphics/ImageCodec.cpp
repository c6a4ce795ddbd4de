#include "platform/graphics/ImageCodec.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Trace.h"
#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/HeifDecoder.h"
#include "platform/graphics/ImageFile.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/PngChunkLimits.h"
#include "platform/graphics/PngStream.h"
#include "platform/graphics/WebPDecoder.h"

#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::graphics {

namespace {

// ---------------------------------------------------------------- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool fatalWarning = false;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the picture is incomplete or its data damaged become errors; the harmless
// ones (stray bytes between markers, unknown markers) are ignored. Nothing is printed.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace messages
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HUFF_BAD_CODE || code == JWRN_HIT_MARKER ||
        code == JWRN_MUST_RESYNC) {
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
    cinfo->err->num_warnings++;
}

void installJpegErrors(JpegError& err, j_common_ptr cinfo) {
    cinfo->err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegEmitMessage;
    err.message[0] = 0;
}

// Everything the decoder owns lives in the caller's frame, so a longjmp out of libjpeg leaks nothing.
struct JpegDecodeJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::unique_ptr<std::uint8_t[]> pixels; // written in full before it becomes an image
    std::vector<JSAMPROW> rows;
    std::vector<std::uint8_t> cmykRow;
    int width = 0, height = 0, exif = 1;
    bool cmyk = false, grey = false;
    JOCTET* icc = nullptr; // the joined APP2 profile (malloc'd by libjpeg), freed by the caller
    unsigned iccSize = 0;
    const ColourConversion* cmykConversion = nullptr;
    std::shared_ptr<const ColourConversion> conversion; // of RGB and grey rows, band by band
    std::unique_ptr<ColourBands> bands;                 // made before the decode, waited for after it
};

int orientationFromExifBlock(const unsigned char* data, unsigned size) {
    ExifData* ed = exif_data_new_from_data(data, size);
    if (!ed) return 1;
    int value = 1;
    ExifEntry* entry = exif_data_get_entry(ed, EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        value = exif_get_short(entry->data, exif_data_get_byte_order(ed));
    }
    exif_data_unref(ed);
    return value >= 1 && value <= 8 ? value : 1;
}

int exifFromMarkers(jpeg_saved_marker_ptr marker) {
    for (; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            return orientationFromExifBlock(marker->data, marker->data_length);
        }
    }
    return 1;
}

// The header, the EXIF orientation and the colour profile (its APP2 pieces joined in order).
// Returns false with job.err.message set on failure. No C++ object is created between the
// setjmp and any libjpeg call.
// The picture comes from `data` or, when that is null, from `stream`.
bool readJpegHeader(JpegDecodeJob& job, const std::uint8_t* data, std::size_t size, std::FILE* stream) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    if (data)
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    else
        jpeg_stdio_src(&cinfo, stream);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    job.exif = exifFromMarkers(cinfo.marker_list);
    if (!jpeg_read_icc_profile(&cinfo, &job.icc, &job.iccSize)) {
        job.icc = nullptr;
        job.iccSize = 0;
    }
    job.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    job.grey = cinfo.num_components == 1;
    return true;
}

// The pixels, after readJpegHeader; CMYK rows go through job.cmykConversion when set.
bool decodeJpegInto(JpegDecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    const bool cmyk = job.cmyk;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);
    std::int64_t pixels = std::int64_t(cinfo.output_width) * cinfo.output_height;
    if (cinfo.output_width > 32767 || cinfo.output_height > 32767 || pixels > ImageCodec::kMaxPixels) {
        std::snprintf(job.err.message, sizeof job.err.message, "image too large (%ux%u)", cinfo.output_width,
                      cinfo.output_height);
        return false;
    }
    job.width = static_cast<int>(cinfo.output_width);
    job.height = static_cast<int>(cinfo.output_height);
    job.pixels = Image::allocatePixels(job.width, job.height);
    if (cmyk) job.cmykRow.resize(std::size_t(job.width) * 4);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(job.width) * 4;
    if (job.conversion)
        job.bands = std::make_unique<ColourBands>(job.conversion, job.pixels.get(), job.width, stride);
    if (!cmyk) {
        job.rows.resize(job.height);
        for (int y = 0; y < job.height; ++y)
            job.rows[y] = job.pixels.get() + y * stride;
        // With a colour conversion, rows are read a band at a time and each band converted on
        // the pool while the next is decoded.
        const JDIMENSION step = job.bands ? 64 : cinfo.output_height;
        while (cinfo.output_scanline < cinfo.output_height) {
            JDIMENSION got = jpeg_read_scanlines(&cinfo, job.rows.data() + cinfo.output_scanline,
                                                 std::min(step, cinfo.output_height - cinfo.output_scanline));
            if (got == 0) break;
            if (job.bands) job.bands->rowsReady(static_cast<int>(cinfo.output_scanline));
        }
    } else {
        // Photoshop-style CMYK JPEGs store inverted ink values.
        bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            std::uint8_t* dst = job.pixels.get() + cinfo.output_scanline * stride;
            JSAMPROW row = job.cmykRow.data();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
            if (job.cmykConversion) {
                job.cmykConversion->convertCmykRow(row, dst, job.width);
                continue;
            }
            for (int x = 0; x < job.width; ++x) {
                int c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                dst[x * 4 + 0] = static_cast<std::uint8_t>((yy * k + 127) / 255);
                dst[x * 4 + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
                dst[x * 4 + 2] = static_cast<std::uint8_t>((c * k + 127) / 255);
                dst[x * 4 + 3] = 255;
            }
        }
    }
    if (cinfo.output_scanline < cinfo.output_height) {
        std::snprintf(job.err.message, sizeof job.err.message, "Premature end of JPEG file");
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// From `data`, or when that is null from `stream` (read only as far as the picture goes).
DecodeResult decodeJpeg(const std::uint8_t* data, std::size_t size, std::FILE* stream, double scale,
                        const std::string& name) {
    auto job = std::make_unique<JpegDecodeJob>();
    installJpegErrors(job->err, reinterpret_cast<j_common_ptr>(&job->cinfo));
    jpeg_create_decompress(&job->cinfo);
    bool ok = readJpegHeader(*job, data, size, stream);
    std::shared_ptr<const ColourConversion> conversion;
    if (ok && job->icc) {
        ColourDescription description;
        description.icc.assign(job->icc, job->icc + job->iccSize);
        const bool inverted = job->cinfo.saw_Adobe_marker;
        conversion =
            ColourConversion::prepare(description,
                                      job->cmyk ? (inverted ? ColourSource::CmykInverted : ColourSource::Cmyk)
                                      : job->grey ? ColourSource::Grey
                                                  : ColourSource::Rgb,
                                      name);
        if (job->cmyk) job->cmykConversion = conversion.get();
    }
    std::free(job->icc);
    job->icc = nullptr;
    if (ok && conversion && !job->cmyk) job->conversion = conversion;
    ok = ok && decodeJpegInto(*job);
    jpeg_destroy_decompress(&job->cinfo);
    // Every band queued is finished (or, after a failure, at least no longer running) before
    // the pixels go.
    if (job->bands) job->bands->finish(ok ? job->height : 0);
    if (!ok) return {nullptr, std::string("JPEG: ") + job->err.message};
    auto image =
        Image::adopt(job->width, job->height, std::move(job->pixels), scale, orientationFromExif(job->exif));
    if (!image) return {nullptr, "JPEG: empty image"};
    return {image, {}};
}

struct JpegEncodeJob {
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPROW> rows;
};

// Encodes rows [y0, y0 + rows) of `image` as a picture of their own. With `restartInterval`
// set, the file carries that restart interval (as the banded encoder's reference).
// `profile` (an ICC profile, or null) is written into the header as APP2 pieces.
bool encodeJpegInto(JpegEncodeJob& job, const Image& image, int quality, int y0, int rows,
                    unsigned restartInterval, const std::vector<std::uint8_t>* profile) {
    jpeg_compress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
    cinfo.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    cinfo.image_height = static_cast<JDIMENSION>(rows);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // 4:2:0: luma at full resolution, both chroma planes halved in each direction.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.dct_method = JDCT_ISLOW; // accurate DCT: saved photos are worth the few percent
    cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    if (profile && !profile->empty())
        jpeg_write_icc_profile(&cinfo, profile->data(), static_cast<unsigned>(profile->size()));
    job.rows.resize(static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y)
        job.rows[y] = const_cast<JSAMPROW>(image.data() + std::size_t(y0 + y) * image.stride());
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, job.rows.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

struct JpegEncodedBand {
    std::vector<std::uint8_t> bytes; // a whole file of the band's rows
    std::string error;
};

// The first band carries the header of the whole file, with the sRGB profile: the pixels are
// in the app's working space, and other programs are told so.
JpegEncodedBand encodeJpegBand(const Image& image, int quality, int y0, int rows,
                               unsigned restartInterval = 0) {
    auto job = std::make_unique<JpegEncodeJob>();
    installJpegErrors(job->err, reinterpret_cast<j_common_ptr>(&job->cinfo));
    jpeg_create_compress(&job->cinfo);
    const std::vector<std::uint8_t>* profile = y0 == 0 ? &ColourConversion::srgbProfile() : nullptr;
    bool ok = encodeJpegInto(*job, image, quality, y0, rows, restartInterval, profile);
    jpeg_destroy_compress(&job->cinfo);
    JpegEncodedBand band;
    if (ok)
        band.bytes.assign(job->buffer, job->buffer + job->size);
    else
        band.error = std::string("JPEG: ") + job->err.message;
    std::free(job->buffer);
    return band;
}

// Where a band's file keeps its frame height, its scan header and its first entropy-coded
// byte; the file ends with EOI right after the entropy-coded data.
struct JpegBandLayout {
    std::size_t heightAt = 0, scanAt = 0, dataAt = 0;
};

std::optional<JpegBandLayout> jpegBandLayout(const std::vector<std::uint8_t>& d) {
    const std::size_t n = d.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8 || d[n - 2] != 0xFF || d[n - 1] != 0xD9) return std::nullopt;
    JpegBandLayout layout;
    std::size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) return std::nullopt;
        const std::uint8_t marker = d[pos + 1];
        const std::size_t len = (std::size_t(d[pos + 2]) << 8) | d[pos + 3];
        if (len < 2 || pos + 2 + len > n - 2) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1) layout.heightAt = pos + 5;
        if (marker == 0xDA) {
            if (layout.heightAt == 0) return std::nullopt;
            layout.scanAt = pos;
            layout.dataAt = pos + 2 + len;
            return layout;
        }
        pos += 2 + len;
    }
    return std::nullopt;
}

// Rows per band of the banded JPEG encoder: whole MCU rows (16 pixel rows at 4:2:0), about
// kJpegBandPixels each, and never more MCUs than a restart interval can count. Depends on the
// width only, so the bytes never depend on the thread count.
constexpr std::int64_t kJpegBandPixels = 128 * 1024;

int jpegBandRows(int width) {
    const int mcusPerRow = (width + 15) / 16;
    const int byPixels =
        static_cast<int>(std::max<std::int64_t>(1, kJpegBandPixels / (std::int64_t(width) * 16)));
    return 16 * std::max(1, std::min(byPixels, 65535 / mcusPerRow));
}

// A picture taller than one band is encoded band by band on the pool, each band a picture of
// its own with the standard tables, and the bands' entropy-coded data joined with restart
// markers under one header that states the full height and the restart interval: exactly the
// file the library writes with that restart interval, since a restart resets what a fresh
// picture starts with (DC predictions, bit buffer) and bands end on whole MCU rows.
// Bands go to the sink in file order as soon as they and all before them are done.
std::string encodeJpegBanded(const Image& image, int quality, const ByteSink& sink) {
    const int height = image.pixelHeight();
    const int bandRows = jpegBandRows(image.pixelWidth());
    const int bandCount = (height + bandRows - 1) / bandRows;
    if (bandCount <= 1) {
        auto band = encodeJpegBand(image, quality, 0, height);
        if (!band.error.empty()) return band.error;
        return sink(band.bytes.data(), band.bytes.size()) ? std::string()
                                                          : "JPEG: the bytes could not be stored";
    }
    const unsigned interval = static_cast<unsigned>((image.pixelWidth() + 15) / 16 * (bandRows / 16));
    std::vector<JpegEncodedBand> bands(static_cast<std::size_t>(bandCount));
    std::vector<char> done(bands.size(), 0);
    std::mutex emitMutex;
    std::size_t nextToEmit = 0;
    std::string error;
    auto put = [&](const std::uint8_t* data, std::size_t size) {
        if (error.empty() && size > 0 && !sink(data, size)) error = "JPEG: the bytes could not be stored";
    };
    auto emitBand = [&](std::size_t i) {
        JpegEncodedBand& band = bands[i];
        if (error.empty() && !band.error.empty()) error = band.error;
        std::optional<JpegBandLayout> layout;
        if (error.empty() && !(layout = jpegBandLayout(band.bytes)))
            error = "JPEG: the encoder wrote an unexpected layout";
        if (error.empty()) {
            auto& bytes = band.bytes;
            const std::uint8_t* data = bytes.data();
            if (i == 0) {
                // The header states the whole picture and its restart interval.
                bytes[layout->heightAt] = static_cast<std::uint8_t>(height >> 8);
                bytes[layout->heightAt + 1] = static_cast<std::uint8_t>(height & 0xFF);
                const std::uint8_t dri[6] = {0xFF,
                                             0xDD,
                                             0x00,
                                             0x04,
                                             static_cast<std::uint8_t>(interval >> 8),
                                             static_cast<std::uint8_t>(interval & 0xFF)};
                put(data, layout->scanAt);
                put(dri, sizeof dri);
                put(data + layout->scanAt, bytes.size() - 2 - layout->scanAt);
            } else {
                const std::uint8_t rst[2] = {0xFF, static_cast<std::uint8_t>(0xD0 + ((i - 1) & 7))};
                put(rst, sizeof rst);
                put(data + layout->dataAt, bytes.size() - 2 - layout->dataAt);
            }
        }
        std::vector<std::uint8_t>().swap(band.bytes);
    };
    ImageUtils::parallelRows(
        bandCount,
        [&](int first, int end) {
            for (int b = first; b < end; ++b) {
                auto band =
                    encodeJpegBand(image, quality, b * bandRows, std::min(bandRows, height - b * bandRows));
                std::lock_guard lock(emitMutex);
                bands[static_cast<std::size_t>(b)] = std::move(band);
                done[static_cast<std::size_t>(b)] = 1;
                while (nextToEmit < bands.size() && done[nextToEmit])
                    emitBand(nextToEmit++);
            }
        },
        1);
    std::lock_guard lock(emitMutex);
    while (nextToEmit < bands.size())
        emitBand(nextToEmit++);
    const std::uint8_t eoi[2] = {0xFF, 0xD9};
    put(eoi, sizeof eoi);
    return error;
}

// ---------------------------------------------------------------- PNG

struct PngReadState {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (length > st->size - st->offset) png_error(png, "Premature end of PNG file");
    std::memcpy(out, st->data + st->offset, length);
    st->offset += length;
}

void pngErrorFn(png_structp png, png_const_charp message) {
    auto* msg = static_cast<std::string*>(png_get_error_ptr(png));
    if (msg) *msg = message;
    png_longjmp(png, 1);
}
void pngWarningFn(png_structp, png_const_charp) {}

struct PngDecodeJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    PngReadState io{};
    std::unique_ptr<std::uint8_t[]> pixels;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> rowBuffer;
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::shared_ptr<const ColourConversion> conversion;
    // Rows read one at a time are converted band by band on the pool while the next are
    // decoded; an interlaced picture's rows are whole only at its end, and are converted then.
    std::unique_ptr<ColourBands> bands;
};

bool decodePngInto(PngDecodeJob& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &job.io, pngReadFromMemory);
    png_set_user_limits(png, 32767, 32767);
    limitPngChunks(png);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // Every IDAT chunk's CRC already guards the compressed bytes; zlib's second checksum over
    // the inflated stream costs time and catches nothing more in a file that passed them.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (std::int64_t(w) * h > ImageCodec::kMaxPixels) {
        job.message = "image too large";
        return false;
    }
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    job.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool plainRgb = colorType == PNG_COLOR_TYPE_RGB && bitDepth == 8 && !job.hasAlpha &&
                          png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    if (plainRgb) {
        // The common photo case: take BGR rows and widen them to BGRA here in one pass, which
        // is cheaper than libpng's filler and swap transforms.
        job.width = static_cast<int>(w);
        job.height = static_cast<int>(h);
        png_set_bgr(png);
        png_read_update_info(png, info);
        job.pixels = Image::allocatePixels(job.width, job.height);
        if (job.conversion)
            job.bands = std::make_unique<ColourBands>(job.conversion, job.pixels.get(), job.width,
                                                      std::size_t(w) * 4);
        job.rows.resize(1);
        job.rowBuffer.resize(std::size_t(w) * 3);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, job.rowBuffer.data(), nullptr);
            const std::uint8_t* s = job.rowBuffer.data();
            auto* d = reinterpret_cast<std::uint32_t*>(job.pixels.get() + std::size_t(y) * w * 4);
            for (png_uint_32 x = 0; x < w; ++x, s += 3)
                d[x] = 0xFF000000u | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
            if (job.bands) job.bands->rowsReady(static_cast<int>(y) + 1);
        }
        png_read_end(png, nullptr);
        return true;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // no-op when the file already has alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
        job.message = "unsupported PNG layout";
        return false;
    }
    job.width = static_cast<int>(w);
    job.height = static_cast<int>(h);
    job.pixels = Image::allocatePixels(job.width, job.height);
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        job.rows[y] = job.pixels.get() + std::size_t(y) * w * 4;
    if (job.conversion && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        job.bands =
            std::make_unique<ColourBands>(job.conversion, job.pixels.get(), job.width, std::size_t(w) * 4);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, job.rows[y], nullptr);
            job.bands->rowsReady(static_cast<int>(y) + 1);
        }
    } else {
        png_read_image(png, job.rows.data());
    }
    png_read_end(png, nullptr);
    return true;
}

// Grey PNGs (colour types 0 and 4) take a grey profile; the others an RGB one.
ColourSource pngColourSource(const std::uint8_t* data, std::size_t size) {
    return size > 25 && (data[25] == 0 || data[25] == 4) ? ColourSource::Grey : ColourSource::Rgb;
}

DecodeResult decodePng(const std::uint8_t* data, std::size_t size, double scale, const std::string& name) {
    const ColourDescription colour = ColourConversion::readPngChunks(data, size);
    std::shared_ptr<const ColourConversion> conversion;
    if (colour.tagged() || !colour.problem.empty())
        conversion = ColourConversion::prepare(colour, pngColourSource(data, size), name);
    // The layouts we write ourselves take the fast reader; everything else, and every damaged
    // file, goes through libpng, and so do pictures to convert (the fast reader premultiplies).
    if (!conversion)
        if (ImagePtr plain = PngStream::decodePlain(data, size, scale)) return {plain, {}};
    auto job = std::make_unique<PngDecodeJob>();
    job->io = {data, size, 0};
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job->message, pngErrorFn, pngWarningFn);
    if (!job->png) return {nullptr, "PNG: out of memory"};
    job->info = png_create_info_struct(job->png);
    job->conversion = conversion;
    bool ok = job->info && decodePngInto(*job);
    png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
    // Every band queued is finished (or, after a failure, at least no longer running) before
    // the pixels go.
    if (job->bands) job->bands->finish(ok ? job->height : 0);
    if (!ok) return {nullptr, "PNG: " + (job->message.empty() ? std::string("corrupt data") : job->message)};
    if (conversion && !job->bands)
        conversion->convertRows(job->pixels.get(), job->width, job->height, std::size_t(job->width) * 4);
    if (job->hasAlpha)
        ImageUtils::premultiplyInPlace(job->pixels.get(), std::size_t(job->width) * job->height);
    auto image = Image::adopt(job->width, job->height, std::move(job->pixels), scale);
    if (!image) return {nullptr, "PNG: empty image"};
    return {image, {}};
}

bool isJpeg(const std::uint8_t* d, std::size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}
bool isPng(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

} // namespace

ImageFormat ImageCodec::detectFormat(const std::uint8_t* data, std::size_t size) {
    if (!data) return ImageFormat::Unknown;
    if (isPng(data, size)) return ImageFormat::PNG;
    if (isJpeg(data, size)) return ImageFormat::JPEG;
    if (GifDecoder::recognises(data, size)) return ImageFormat::GIF;
    if (WebPDecoder::recognises(data, size)) return ImageFormat::WebP;
    if (HeifDecoder::recognises(data, size)) return ImageFormat::HEIF;
    return ImageFormat::Unknown;
}

namespace {

// `name` is the file's path for log lines, or empty.
DecodeResult decodeNamed(const std::uint8_t* data, std::size_t size, double scale, const std::string& name) {
    foundation::trace::Span span("decode");
    switch (ImageCodec::detectFormat(data, size)) {
    case ImageFormat::PNG:
        return decodePng(data, size, scale, name);
    case ImageFormat::JPEG:
        return decodeJpeg(data, size, nullptr, scale, name);
    case ImageFormat::GIF:
        return GifDecoder::decode(data, size, scale);
    case ImageFormat::WebP:
        return WebPDecoder::decode(data, size, scale, name);
    case ImageFormat::HEIF:
        return HeifDecoder::decode(data, size, scale, name);
    case ImageFormat::Unknown:
        break;
    }
    return {nullptr, size == 0 ? "empty image data" : "unrecognised image format"};
}

} // namespace

DecodeResult ImageCodec::decode(const std::uint8_t* data, std::size_t size, double scale) {
    return decodeNamed(data, size, scale, {});
}

DecodeResult ImageCodec::decode(const std::vector<std::uint8_t>& bytes, double scale) {
    return decode(bytes.data(), bytes.size(), scale);
}

DecodeResult ImageCodec::decodeFile(const std::string& path, double scale) {
    ImageFile::OpenFailure failure;
    auto file = ImageFile::open(path, &failure);
    if (!file) return {nullptr, path + ": " + failure.reason};
    return decodeFile(*file, scale);
}

DecodeResult ImageCodec::decodeFile(const ImageFile& file, double scale) {
    const std::string& path = file.path();
    DecodeResult r;
    if (file.format() == ImageFormat::Unknown) {
        // Known from the first bytes: nothing more of the file is read.
        r.error = file.size() == 0 ? "empty image data" : "unrecognised image format";
    } else if (file.format() == ImageFormat::JPEG) {
        // Read as the decoder goes, so the file is never held whole beside its picture.
        std::FILE* stream = file.openStream();
        if (!stream) return {nullptr, path + ": cannot be read"};
        foundation::trace::Span span("decode");
        r = decodeJpeg(nullptr, 0, stream, scale, path);
        std::fclose(stream);
    } else {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!file.readAll(bytes, error)) return {nullptr, error};
        r = decodeNamed(bytes.data(), bytes.size(), scale, path);
    }
    if (!r) r.error = path + ": " + r.error;
    return r;
}

std::optional<std::pair<int, int>> ImageCodec::headerSize(const std::uint8_t* d, std::size_t n) {
    if (!d) return std::nullopt;
    auto be32 = [d](std::size_t at) {
        return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) |
               (std::uint32_t(d[at + 2]) << 8) | std::uint32_t(d[at + 3]);
    };
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(kPngSignature, kPngSignature + 8, d)) {
        std::uint32_t w = be32(16), h = be32(20);
        if (w > 0x7fffffff || h > 0x7fffffff) return std::make_pair(0x7fffffff, 0x7fffffff);
        return std::make_pair(int(w), int(h));
    }
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8) {
        std::size_t at = 2;
        while (at + 4 <= n) {
            if (d[at] != 0xff) return std::nullopt;
            std::uint8_t marker = d[at + 1];
            if (marker == 0xff) {
                ++at;
                continue;
            }
            if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
                at += 2;
                continue;
            }
            std::size_t len = (std::size_t(d[at + 2]) << 8) | d[at + 3];
            const bool sof =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof) {
                if (at + 9 > n) return std::nullopt;
                int h = (int(d[at + 5]) << 8) | d[at + 6];
                int w = (int(d[at + 7]) << 8) | d[at + 8];
                return std::make_pair(w, h);
            }
            if (len < 2) return std::nullopt;
            at += 2 + len;
        }
    }
    if (GifDecoder::recognises(d, n)) return GifDecoder::headerSize(d, n);
    if (WebPDecoder::recognises(d, n)) return WebPDecoder::headerSize(d, n);
    if (HeifDecoder::recognises(d, n)) return HeifDecoder::headerSize(d, n);
    return std::nullopt;
}

bool ImageCodec::headerExceedsSide(const std::vector<std::uint8_t>& bytes, int maxSide) {
    auto size = headerSize(bytes.data(), bytes.size());
    return size && (size->first > maxSide || size->second > maxSide);
}

int ImageCodec::exifBlockOrientation(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 8 || size > 0xFFFFFFu) return 1;
    if (std::memcmp(data, "Exif\0\0", 6) == 0)
        return orientationFromExifBlock(data, static_cast<unsigned>(size));
    // A bare TIFF block: libexif looks for the header, so it is put in front.
    std::vector<std::uint8_t> block(size + 6);
    std::memcpy(block.data(), "Exif\0\0", 6);
    std::memcpy(block.data() + 6, data, size);
    return orientationFromExifBlock(block.data(), static_cast<unsigned>(block.size()));
}

int ImageCodec::exifOrientation(const std::uint8_t* data, std::size_t size) {
    if (data && WebPDecoder::recognises(data, size)) return WebPDecoder::exifOrientation(data, size);
    if (data && HeifDecoder::recognises(data, size)) return HeifDecoder::exifOrientation(data, size);
    if (!isJpeg(data, size)) return 1;
    // Walk the marker segments up to the first scan; APP1 "Exif" holds the TIFF block.
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return 1;
        std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;
        std::size_t len = (std::size_t(data[pos + 2]) << 8) | data[pos + 3];
        if (len < 2 || pos + 2 + len > size) return 1;
        if (marker == 0xE1 && len > 8 && std::memcmp(data + pos + 4, "Exif\0\0", 6) == 0)
            return orientationFromExifBlock(data + pos + 4, static_cast<unsigned>(len - 2));
        pos += 2 + len;
    }
    return 1;
}

EncodeResult ImageCodec::encodePNG(const ImagePtr& image, const PngOptions& options) {
    if (!image) return {{}, "PNG: no image"};
    ImagePtr up = ImageUtils::drawUpright(image);
    return PngStream::encode(up->data(), up->pixelWidth(), up->pixelHeight(), up->stride(),
                             ImageUtils::isOpaque(*up), options);
}

std::string ImageCodec::encodePNG(const ImagePtr& image, const PngOptions& options, const ByteSink& sink) {
    if (!image) return "PNG: no image";
    ImagePtr up = ImageUtils::drawUpright(image);
    return PngStream::encode(up->data(), up->pixelWidth(), up->pixelHeight(), up->stride(),
                             ImageUtils::isOpaque(*up), options, sink);
}

static int jpegQualityPercent(double quality) {
    if (!(quality >= 0)) quality = 0; // NaN included
    return std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
}

std::string ImageCodec::encodeJPEG(const ImagePtr& image, double quality, const ByteSink& sink) {
    if (!image) return "JPEG: no image";
    ImagePtr up = ImageUtils::drawUpright(image);
    return encodeJpegBanded(*up, jpegQualityPercent(quality), sink);
}

EncodeResult ImageCodec::encodeJPEG(const ImagePtr& image, double quality) {
    if (!image) return {{}, "JPEG: no image"};
    ImagePtr up = ImageUtils::drawUpright(image);
    EncodeResult result;
    auto& out = result.bytes;
    // Room for the file at its worst up front: pages never touched cost nothing.
    out.reserve(std::size_t(up->pixelWidth()) * std::size_t(up->pixelHeight()) * 3 + 64 * 1024);
    result.error =
        encodeJpegBanded(*up, jpegQualityPercent(quality), [&out](const std::uint8_t* d, std::size_t n) {
            const std::size_t old = out.size();
            out.resize(old + n);
            std::memcpy(out.data() + old, d, n);
            return true;
        });
    if (!result.error.empty()) out.clear();
    return result;
}

std::vector<std::uint8_t> ImageCodec::pngData(const ImagePtr& image) {
    return encodePNG(image).bytes;
}

std::vector<std::uint8_t> ImageCodec::jpegData(const ImagePtr& image, double quality) {
    return encodeJPEG(image, quality).bytes;
}

bool ImageCodec::readFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    ImageFile::OpenFailure failure;
    auto file = ImageFile::open(path, &failure);
    if (!file) {
        error = path + ": " + failure.reason;
        return false;
    }
    return file->readAll(out, error);
}

bool ImageCodec::writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                     std::string& error) {
    // The shared writer: a new file gets the user's umask, a replaced one keeps its mode.
    foundation::AtomicFileWriter file(path);
    if (!file.append(bytes.data(), bytes.size()) || !file.commit()) {
        error = file.error().empty() ? path + ": cannot be written" : file.error();
        return false;
    }
    return true;
}

} // namespace platform::graphics
