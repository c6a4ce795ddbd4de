#pragma once
// PNG and JPEG decoding and encoding; GIF, WebP and HEIF decoding (GifDecoder, WebPDecoder,
// HeifDecoder). Formats are recognised by their content (magic bytes), never by a file name. Decoding never
// yields a partial image: a truncated or corrupt file gives an error string instead. JPEG files carry their
// EXIF orientation into Image::orientation; encoders draw the image upright first, so the written pixels are
// what the user sees.
//
// Colour: every decoder converts the picture into sRGB, the app's working space, through what the file says
// about its colours (an ICC profile, HEIF's coded primaries, PNG's sRGB, gamma and chromaticity chunks); an
// untagged picture is taken to be sRGB and left as decoded. A description that cannot be used (refused by the
// colour engine, truncated, over ColourDescription::kMaxProfileBytes, or not fitting the picture's channels)
// is ignored with one log line naming the file, never an error. Written PNGs carry an sRGB chunk, written
// JPEGs an sRGB profile.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::graphics {

enum class ImageFormat { Unknown, PNG, JPEG, GIF, WebP, HEIF };

class ImageFile;

struct DecodeResult {
    ImagePtr image;    // nullptr on failure
    std::string error; // empty on success
    explicit operator bool() const { return image != nullptr; }
};

struct EncodeResult {
    std::vector<std::uint8_t> bytes; // empty on failure
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

struct PngOptions {
    // zlib level 0–9. The default favours speed: photos barely shrink at higher levels.
    int compressionLevel = 1;
    // Row filter: -1 chooses per row as libpng does (the filter whose bytes, read as signed,
    // sum smallest: smaller files, slower); otherwise one of 0 none, 1 sub, 2 up, 3 average,
    // 4 Paeth.
    int filter = 1;
};

// Takes an encoder's bytes in file order, a piece at a time (never two calls at once, from
// whichever thread has the next piece ready); false stops the encode with an error.
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

class ImageCodec {
public:
    // Images larger than this (in pixels) are refused rather than allocated.
    static constexpr std::int64_t kMaxPixels = 200'000'000;
    // The largest ancillary PNG chunk read into memory.
    static constexpr std::size_t kMaxPngChunkBytes = 8u << 20;

    static ImageFormat detectFormat(const std::uint8_t* data, std::size_t size);

    static DecodeResult decode(const std::uint8_t* data, std::size_t size, double scale = 1.0);
    static DecodeResult decode(const std::vector<std::uint8_t>& bytes, double scale = 1.0);
    // A file is opened as ImageFile opens one (a plain file, at most ImageFile::kMaxBytes) and
    // read no further than its kind needs: nothing past its first bytes when they name no
    // picture, a JPEG only as far as its decoder goes.
    static DecodeResult decodeFile(const std::string& path, double scale = 1.0);
    static DecodeResult decodeFile(const ImageFile& file, double scale = 1.0);

    // Width and height as the file's header states them (HEIF: with its rotation boxes applied), read without
    // decoding; nullopt when the header is not readable. A PNG side beyond 2^31 - 1 reads as 2^31 - 1.
    static std::optional<std::pair<int, int>> headerSize(const std::uint8_t* data, std::size_t size);
    // True when the header states a side above `maxSide`, so a caller can refuse a picture
    // before decoding it (a header that cannot be read passes: the decoder judges it).
    static bool headerExceedsSide(const std::vector<std::uint8_t>& bytes, int maxSide);

    // The EXIF orientation (1–8) a decoded picture takes: a JPEG's APP1 segment, a WebP's
    // "EXIF" chunk, a HEIF's Exif item (see HeifDecoder); 1 when absent or unreadable.
    static int exifOrientation(const std::uint8_t* data, std::size_t size);
    // The orientation (1–8) in an EXIF block, with or without its "Exif\0\0" header; 1 when
    // absent or unreadable.
    static int exifBlockOrientation(const std::uint8_t* data, std::size_t size);

    // PNG keeps alpha (un-premultiplied); an opaque image is written as RGB. The rows are
    // compressed in bands on the global pool; the bytes do not depend on the thread count.
    static EncodeResult encodePNG(const ImagePtr& image, const PngOptions& options = {});
    // `quality` 0…1 as the platform's compression quality; 4:2:0 chroma. Alpha is dropped
    // (premultiplied pixels, i.e. composited over black). A picture taller than one band
    // (a few dozen rows, by its width) is encoded in bands on the global pool, joined with
    // restart markers; the bytes do not depend on the thread count.
    static EncodeResult encodeJPEG(const ImagePtr& image, double quality);
    // The same bytes handed to `sink` while the encode runs (so they can go to a file while
    // the rest is still being compressed): the error, or empty.
    static std::string encodePNG(const ImagePtr& image, const PngOptions& options, const ByteSink& sink);
    static std::string encodeJPEG(const ImagePtr& image, double quality, const ByteSink& sink);

    // The platform's representations: empty on failure.
    static std::vector<std::uint8_t> pngData(const ImagePtr& image);
    static std::vector<std::uint8_t> jpegData(const ImagePtr& image, double quality);

    // Reads a whole file, opened as ImageFile opens one (a pipe or a device is refused, never
    // waited on; a file over ImageFile::kMaxBytes is refused unread); false with `error` set
    // when it cannot be read.
    static bool readFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);
    // Writes atomically: a temporary file in the same folder, flushed, then renamed over `path`.
    static bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                    std::string& error);
};

} // namespace platform::graphics
