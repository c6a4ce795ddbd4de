/*
 * Turns the primary image of a HEIF file into a premultiplied BGRA Image, and reads its size or
 * EXIF orientation without decoding pixels. Each public method checks the file type first, then
 * opens the primary image through one shared helper that fills a context and a handle owned by the
 * caller. Decoding runs in a fixed order: size limits, RGBA from libheif, channel reordering,
 * colour conversion, premultiplication, orientation. libheif reads the input bytes in place, so
 * they must stay valid until the context and handle are gone.
 */
#include "platform/graphics/HeifDecoder.h"

#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/ImageUtils.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform::graphics {

namespace {

struct HeifContextCloser {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleCloser {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageCloser {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using HeifContextPtr = std::unique_ptr<heif_context, HeifContextCloser>;
using HeifHandlePtr = std::unique_ptr<heif_image_handle, HeifHandleCloser>;

// A null or empty message becomes "corrupt data", so the prefix never stands alone.
std::string heifMessage(const heif_error& error) {
    return std::string("HEIF: ") + (error.message && *error.message ? error.message : "corrupt data");
}

// Opens the file's primary image; the bytes must outlive the handle (they are not copied).
bool openHeifPrimary(const std::uint8_t* data, std::size_t size, HeifContextPtr& context,
                     HeifHandlePtr& handle, std::string& error) {
    context.reset(heif_context_alloc());
    if (!context) {
        error = "HEIF: out of memory";
        return false;
    }
    // Set before the read, so that the limit already holds while libheif parses the file.
    heif_context_set_maximum_image_size_limit(context.get(), 32767);
    heif_error e = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
    if (e.code != heif_error_Ok) {
        error = heifMessage(e);
        return false;
    }
    heif_image_handle* primary = nullptr;
    e = heif_context_get_primary_image_handle(context.get(), &primary);
    if (e.code != heif_error_Ok || !primary) {
        error = heifMessage(e);
        return false;
    }
    // The handle is handed over only once it is known to be good; after a failure the caller's
    // pointer is still empty.
    handle.reset(primary);
    return true;
}

// Reads a big-endian number; four bytes must be readable at p. The bytes 00 00 01 02 give 258.
std::uint32_t heifBe32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Whether the file's top-level "meta" box holds a rotation or mirroring property. The
// property types are looked for inside that box only (never in the coded picture data).
bool heifHasOwnTransforms(const std::uint8_t* d, std::size_t n) {
    std::size_t at = 0;
    // A box starts with a four-byte size and a four-byte type, so fewer than 8 remaining bytes end
    // the walk.
    while (at + 8 <= n) {
        std::uint64_t size = heifBe32(d + at);
        std::size_t header = 8;
        // Size 1 means that the real size follows the type as 64 bits, making the header 16 bytes
        // long; size 0 means that the box runs to the end of the file.
        if (size == 1) {
            if (at + 16 > n) return false;
            size = (std::uint64_t(heifBe32(d + at + 8)) << 32) | heifBe32(d + at + 12);
            header = 16;
        } else if (size == 0) {
            size = n - at;
        }
        // A size below the header's could stop the walk from advancing. The upper check subtracts
        // instead of adding, so a huge 64-bit size cannot wrap: with n = 100 and at = 24, a size
        // of 80 fails because only 76 bytes are left.
        if (size < header || size > n - at) return false;
        if (std::memcmp(d + at + 4, "meta", 4) == 0) {
            const std::uint8_t* begin = d + at + header;
            // Nested boxes are not walked: every four-byte window up to this end is compared with
            // the two types.
            const std::uint8_t* end = d + at + size;
            for (const char* type : {"irot", "imir"})
                for (const std::uint8_t* p = begin; p + 4 <= end; ++p)
                    if (std::memcmp(p, type, 4) == 0) return true;
            // The first "meta" box settles the answer; later boxes are not looked at.
            return false;
        }
        at += static_cast<std::size_t>(size);
    }
    return false;
}

// Asks for one Exif block only. Every failure returns 1, which means upright, so damaged metadata
// never stops a picture from being shown.
int heifExifOrientation(const heif_image_handle* handle) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return 1;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    // Four bytes are needed for the offset field read below, and the 16 MB cap is applied before
    // the buffer is allocated.
    if (size < 4 || size > (16u << 20)) return 1;
    std::vector<std::uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return 1;
    // The item begins with the offset of the TIFF header past its first four bytes.
    const std::size_t offset = 4 + heifBe32(block.data());
    // An offset field of 6 gives 10, so a 100-byte item passes on its last 90 bytes. Rejecting
    // offsets at or past the end also keeps size - offset from wrapping.
    if (offset >= size) return 1;
    return ImageCodec::exifBlockOrientation(block.data() + offset, size - offset);
}

// The primary image's "colr": an ICC profile ("prof", "rICC") or coded primaries ("nclx").
ColourDescription heifColour(const heif_image_handle* handle) {
    ColourDescription description;
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        // Checked before the resize, so an oversized profile costs no allocation.
        if (size > ColourDescription::kMaxProfileBytes) {
            description.problem = "the profile is larger than 4 MB";
            break;
        }
        description.icc.resize(size);
        if (size == 0 ||
            heif_image_handle_get_raw_color_profile(handle, description.icc.data()).code != heif_error_Ok) {
            // A partly read profile must not be used, so the bytes are dropped; the problem text
            // still makes decode call ColourConversion::prepare.
            description.icc.clear();
            description.problem = "the profile cannot be read";
        }
        break;
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        // A profile it cannot read may still have been handed over: it is ours to free then too.
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) {
            if (nclx) heif_nclx_color_profile_free(nclx);
            break;
        }
        ColourDescription::Coded coded;
        // The values are copied out because the libheif structure is freed a few lines below.
        coded.primaries = nclx->color_primaries;
        coded.transfer = nclx->transfer_characteristics;
        coded.xy = {nclx->color_primary_white_x, nclx->color_primary_white_y, nclx->color_primary_red_x,
                    nclx->color_primary_red_y,   nclx->color_primary_green_x, nclx->color_primary_green_y,
                    nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
        description.nclx = coded;
        heif_nclx_color_profile_free(nclx);
        break;
    }
    default:
        break;
    }
    return description;
}

} // namespace

bool HeifDecoder::recognises(const std::uint8_t* d, std::size_t n) {
    if (n < 12 || std::memcmp(d + 4, "ftyp", 4) != 0) return false;
    // Capping the length at 65536 bytes keeps the conversion to int in range for files of any
    // size.
    const heif_filetype_result kind =
        heif_check_filetype(d, static_cast<int>(std::min<std::size_t>(n, 1 << 16)));
    // Unsupported kinds count as HEIF too, so decode goes on to report the error libheif gives for
    // them.
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

std::optional<std::pair<int, int>> HeifDecoder::headerSize(const std::uint8_t* data, std::size_t size) {
    if (!recognises(data, size)) return std::nullopt;
    HeifContextPtr context;
    HeifHandlePtr handle;
    std::string error;
    if (!openHeifPrimary(data, size, context, handle, error)) return std::nullopt;
    return std::make_pair(heif_image_handle_get_width(handle.get()),
                          heif_image_handle_get_height(handle.get()));
}

int HeifDecoder::exifOrientation(const std::uint8_t* data, std::size_t size) {
    // The box walk comes first because it needs no libheif context: a file with its own transforms
    // is answered without being opened.
    if (!recognises(data, size) || heifHasOwnTransforms(data, size)) return 1;
    HeifContextPtr context;
    HeifHandlePtr handle;
    std::string error;
    if (!openHeifPrimary(data, size, context, handle, error)) return 1;
    return heifExifOrientation(handle.get());
}

DecodeResult HeifDecoder::decode(const std::uint8_t* data, std::size_t size, double scale,
                                 const std::string& name) {
    if (!recognises(data, size)) return {nullptr, "HEIF: not a HEIF file"};
    HeifContextPtr context;
    HeifHandlePtr handle;
    std::string error;
    if (!openHeifPrimary(data, size, context, handle, error)) return {nullptr, error};
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) return {nullptr, "HEIF: empty image"};
    if (width > 32767 || height > 32767 || std::int64_t(width) * height > ImageCodec::kMaxPixels)
        return {nullptr, "HEIF: image too large"};
    heif_image* decoded = nullptr;
    heif_error e =
        heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    // Ownership is taken before the error check, so a picture handed over together with an error
    // is still released.
    std::unique_ptr<heif_image, HeifImageCloser> picture(decoded);
    if (e.code != heif_error_Ok || !picture) return {nullptr, heifMessage(e)};
    const int w = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(picture.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* rgba =
        heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    // The output buffer and the loops below use the handle's size, so a decoded picture of another
    // size, or with rows shorter than width * 4, would be read out of bounds.
    if (!rgba || w != width || h != height || stride < width * 4) return {nullptr, "HEIF: unexpected layout"};
    auto pixels = Image::allocatePixels(width, height);
    if (!pixels) return {nullptr, "HEIF: out of memory"};
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        // Source rows may be padded and are stepped by libheif's stride; destination rows are
        // packed at width * 4 bytes.
        const std::uint8_t* s = rgba + std::size_t(y) * static_cast<std::size_t>(stride);
        auto* d = reinterpret_cast<std::uint32_t*>(pixels.get() + std::size_t(y) * width * 4);
        for (int x = 0; x < width; ++x, s += 4) {
            // Red 11, green 22, blue 33 and alpha FF (hex) make the word FF112233, which a
            // little-endian machine stores as 33 22 11 FF, the BGRA order Image expects.
            d[x] =
                (std::uint32_t(s[3]) << 24) | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
            opaque = opaque && s[3] == 0xFF;
        }
    }
    const ColourDescription colour = heifColour(handle.get());
    // Conversion must see the colours before alpha scales them, so it precedes premultiplication.
    // When prepare returns null, the pixels stay as decoded.
    if (colour.tagged() || !colour.problem.empty())
        if (auto conversion = ColourConversion::prepare(colour, ColourSource::Rgb, name))
            conversion->convertRows(pixels.get(), width, height, std::size_t(width) * 4);
    // With every alpha at 255 premultiplying would change nothing, so opaque pictures skip the
    // pass.
    if (!opaque) ImageUtils::premultiplyInPlace(pixels.get(), std::size_t(width) * height);
    // The pixels are not turned here: EXIF 6 in a file without its own boxes becomes
    // Orientation::Right on the image, while a file with them gets 1, Orientation::Up.
    const int orientation = heifHasOwnTransforms(data, size) ? 1 : heifExifOrientation(handle.get());
    auto image = Image::adopt(width, height, std::move(pixels), scale, orientationFromExif(orientation));
    if (!image) return {nullptr, "HEIF: empty image"};
    return {image, {}};
}

} // namespace platform::graphics
