#pragma once
// GIF pictures through giflib: the first frame only, drawn onto the file's logical screen
// (what lies outside the frame, and its transparent colour, stays transparent). A GIF
// carries no orientation, so the image is upright as stored. Same limits as the other
// decoders: each side at most 32767 pixels and no more than ImageCodec::kMaxPixels in all.

#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace platform::graphics {

class GifDecoder {
public:
    // "GIF87a" or "GIF89a".
    static bool recognises(const std::uint8_t* data, std::size_t size);
    static DecodeResult decode(const std::uint8_t* data, std::size_t size, double scale = 1.0);
    // The first frame on the logical screen reduced by the whole factor `factor` (at least 1):
    // each side divided by it, at least 1 pixel, each pixel the average of its block. The
    // screen is never held at full size: the frame's rows are averaged into the reduced screen
    // as they arrive (of an interlaced frame, the colour indexes the reduced screen covers are
    // kept, one byte a pixel, until its last pass).
    static DecodeResult decodeReduced(const std::uint8_t* data, std::size_t size, int factor);
    // The logical screen's width and height; nullopt when the header is short.
    static std::optional<std::pair<int, int>> headerSize(const std::uint8_t* data, std::size_t size);
};

} // namespace platform::graphics
