#pragma once
// Decodes a photo file straight to a reduced size, for thumbnails: the picture is reduced
// by the largest factor that still leaves its upright size at least the size asked for, so
// a 12000 x 9000 photo shown in a grid cell never exists in memory at full size. JPEG uses
// the decoder's DCT scaling (1/2, 1/4, 1/8); PNG rows are read one at a time and
// box-averaged as they arrive; WebP through its decoder's own scaling, and GIF rows averaged
// as they arrive, of an animation the first frame alone, placed on the reduced canvas.
// Interlaced PNGs, CMYK JPEGs and HEIF, which cannot be reduced on the way in, are decoded
// in full. The result is premultiplied BGRA with the file's EXIF orientation, like
// ImageCodec's; a damaged file gives an error, never a partial picture.
//
// Safe to call from any thread.

#include "platform/graphics/ImageCodec.h"

#include <string>

namespace platform::graphics {

class ImageThumbnailDecoder {
public:
    // `minWidth` x `minHeight` is the smallest upright pixel size wanted (0 for no
    // reduction along that side).
    // The file is opened and read as ImageCodec::decodeFile opens and reads one.
    static DecodeResult decodeFile(const std::string& path, int minWidth, int minHeight);
    static DecodeResult decodeFile(const ImageFile& file, int minWidth, int minHeight);

    // The whole factor (at least 1) by which `width` x `height` can be divided while
    // staying at least `minWidth` x `minHeight`.
    static int boxFactor(int width, int height, int minWidth, int minHeight);
    // The DCT scale numerator (of 8: 1, 2, 4 or 8) for the same question.
    static int dctScaleNumerator(int width, int height, int minWidth, int minHeight);
};

} // namespace platform::graphics
