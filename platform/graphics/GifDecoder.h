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
    // The logical screen's width and height; nullopt when the header is short.
    static std::optional<std::pair<int, int>> headerSize(const std::uint8_t* data, std::size_t size);
};

} // namespace platform::graphics
