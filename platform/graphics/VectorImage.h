#pragma once
// SVG documents rendered to bitmaps. A document's size in points is its intrinsic width and
// height (or its viewBox when it gives none); it is rasterised at `scale` pixels per point,
// so the same file is sharp at 1x, 2x and 3x. Edges are anti-aliased. The renderer's own
// headers stay in the implementation.

#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::graphics {

class VectorImage {
public:
    // Recognised by content: an XML prolog, comments or whitespace, then an <svg> element.
    static bool looksLikeSvg(const std::uint8_t* data, std::size_t size);

    // Bitmaps above ImageCodec::kMaxPixels, unparsable documents and documents without a
    // usable size give an error instead of an image.
    static DecodeResult render(const std::uint8_t* data, std::size_t size, double scale);
    static DecodeResult renderFile(const std::string& path, double scale);
};

} // namespace platform::graphics
