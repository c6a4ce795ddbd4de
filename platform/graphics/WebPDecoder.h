#pragma once
// WebP pictures through libwebp: still pictures (lossy, lossless, with alpha) and the first
// frame of an animated one. The EXIF orientation of the file's "EXIF" chunk becomes the
// image's orientation, as for JPEG. Same limits as the other decoders: each side at most
// 32767 pixels (WebP's own bound is lower) and no more than ImageCodec::kMaxPixels in all.
// A colour profile ("ICCP" chunk) is honoured: the pixels are converted into sRGB.

#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform::graphics {

class WebPDecoder {
public:
    // "RIFF" .... "WEBP".
    static bool recognises(const std::uint8_t* data, std::size_t size);
    // `name` names the file in the log line of a colour profile that is ignored.
    static DecodeResult decode(const std::uint8_t* data, std::size_t size, double scale = 1.0,
                               const std::string& name = {});
    // The picture reduced by the whole factor `factor` (at least 1): each side divided by it,
    // at least 1 pixel. Neither a still picture nor an animation's canvas is ever held at full
    // size: the decoder scales a still picture as it decodes, and of an animation only the first
    // frame is decoded, scaled, and placed on the reduced canvas (transparent elsewhere).
    static DecodeResult decodeReduced(const std::uint8_t* data, std::size_t size, int factor,
                                      const std::string& name = {});
    // The canvas width and height; nullopt when the header cannot be read.
    static std::optional<std::pair<int, int>> headerSize(const std::uint8_t* data, std::size_t size);
    // The EXIF orientation (1–8) of the "EXIF" chunk; 1 when absent or unreadable.
    static int exifOrientation(const std::uint8_t* data, std::size_t size);
};

} // namespace platform::graphics
