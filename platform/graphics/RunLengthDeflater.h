#pragma once
// A fast deflate coder for filtered image rows: runs of one repeated byte become matches at
// distance 1, everything else literals, in blocks with their own Huffman codes (or stored,
// or the fixed codes, whichever is smallest). This is the kind of matching zlib's run-length
// strategy does, which is what photos compress best with at low levels, without zlib's
// general machinery: several times faster at about the same size.
//
// A part is raw deflate data that ends byte-aligned: either with an empty stored block (more
// parts follow, as zlib's full flush does) or with the final block. Parts made independently
// and joined in order form one valid deflate stream.

#include <cstddef>
#include <cstdint>

namespace platform::graphics {

class RunLengthDeflater {
public:
    // Symbols (literals and matches) per block; each block gets its own codes.
    static constexpr std::size_t kBlockSymbols = 16384;

    // Writes the deflated `data` to `out`, which has room for bound(size) bytes, and returns
    // the number of bytes written. `last` ends the stream with the final block.
    static std::size_t compressPart(const std::uint8_t* data, std::size_t size, bool last, std::uint8_t* out);

    // An upper bound of what compressPart writes for `size` input bytes.
    static std::size_t bound(std::size_t size);
};

} // namespace platform::graphics
