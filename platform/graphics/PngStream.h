#pragma once
// Our PNG writer and the fast reader for the layouts the app itself writes.
//
// Writing: premultiplied BGRA in, straight 8-bit RGB (opaque images) or RGBA out, marked sRGB
// (an "sRGB" chunk: the decoders convert every photo into sRGB). The rows
// are cut into bands of a fixed size that depends only on the image, never on the thread
// count; each band is converted, filtered and deflated on the global pool, ends on a byte
// boundary with a full flush and becomes one IDAT chunk; the bands' Adler-32 values are
// combined into the one zlib stream's checksum. So the bytes are the same whether one
// thread or eight did the work, and every PNG reader sees one ordinary zlib stream.
//
// Reading: 8-bit RGB and RGBA, not interlaced, without a transparency chunk, is inflated
// in one piece and unfiltered here. Anything else, and anything damaged (a bad checksum, a
// short stream, a missing end chunk), is left to the general reader, which knows every
// layout and words the error.

#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>

namespace platform::graphics {

class PngStream {
public:
    // Rows of filtered bytes per band are chosen so that a band holds about this many bytes.
    static constexpr std::size_t kBandBytes = 256 * 1024;

    // `pixels` are straight or premultiplied BGRA rows of `stride` bytes; `opaque` writes RGB
    // and ignores alpha, otherwise the pixels are un-premultiplied while being written.
    static EncodeResult encode(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                               bool opaque, const PngOptions& options);
    // The same bytes handed to `sink` in file order as the bands finish; the error, or empty.
    static std::string encode(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                              bool opaque, const PngOptions& options, const ByteSink& sink);

    // The decoded image, or nullptr when this reader does not take the file (the caller then
    // uses the general reader). Never an image from a file that fails a check.
    static ImagePtr decodePlain(const std::uint8_t* data, std::size_t size, double scale);
};

} // namespace platform::graphics
