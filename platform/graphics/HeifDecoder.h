#pragma once
// HEIF pictures (HEIC, a phone camera's own format, and AVIF) through libheif: the primary
// image, with the file's own rotation, mirroring and crop (its "irot", "imir" and "clap"
// boxes) applied as it is decoded. A file that orients its picture that way has its EXIF
// orientation ignored (in HEIF the EXIF tag only repeats those boxes; applying both would
// turn the picture twice); a file without them, as many tools write, has its EXIF
// orientation carried into Image::orientation, as for JPEG. Same limits as the other
// decoders: each side at most 32767 pixels and no more than ImageCodec::kMaxPixels in all,
// checked before any pixel is decoded. The picture's colour ("colr": an ICC profile, or the
// coded primaries and transfer) is honoured: the pixels are converted into sRGB.

#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform::graphics {

class HeifDecoder {
public:
    // An ISO base media file whose "ftyp" names a HEIF brand.
    static bool recognises(const std::uint8_t* data, std::size_t size);
    // `name` names the file in the log line of a colour description that is ignored.
    static DecodeResult decode(const std::uint8_t* data, std::size_t size, double scale = 1.0,
                               const std::string& name = {});
    // The primary image's width and height once its rotation boxes are applied (before the
    // EXIF orientation); nullopt when the file cannot be read.
    static std::optional<std::pair<int, int>> headerSize(const std::uint8_t* data, std::size_t size);
    // The EXIF orientation (1–8) to apply after decoding: 1 when the file has none, or
    // orients its picture with its own boxes.
    static int exifOrientation(const std::uint8_t* data, std::size_t size);
};

} // namespace platform::graphics
