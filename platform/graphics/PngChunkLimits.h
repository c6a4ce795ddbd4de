#pragma once
// What the module's libpng readers allow the chunks of a file from outside (internal to
// platform/graphics: both PNG readers include it after <png.h>).

#include "platform/graphics/ImageCodec.h"

#include <png.h>

namespace platform::graphics {

inline void limitPngChunks(png_structp png) {
    // An ancillary chunk (text, colour profile) is read whole into memory at the size its
    // header claims: without a cap a 300-byte file can ask for gigabytes. Larger ones are
    // skipped with a warning; the pixel data streams and is not affected.
    png_set_chunk_malloc_max(png, ImageCodec::kMaxPngChunkBytes);
    // Not every chunk reader honours that cap (EXIF is allocated at its claimed size, up to
    // 2 GB, before a byte of it is read). The decoders use no ancillary chunk but
    // transparency, so the others are skipped unread, and unknown ones with them.
    static const png_byte kUnusedPngChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                               "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedPngChunks,
                                static_cast<int>(sizeof kUnusedPngChunks / 5));
}

} // namespace platform::graphics
