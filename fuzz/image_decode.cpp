// Photos from the library and images in projects: decoded by content (PNG, JPEG with its
// EXIF orientation), whatever the file name says, through their colour profiles; and the
// library's thumbnails, decoded from the file straight to a reduced size; the file decoded
// whole agrees with its bytes decoded in memory. The colour-* seeds
// carry valid, truncated, oversized and mismatched profiles.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"

using platform::graphics::ImageCodec;

TINTORA_FUZZ_TARGET(image_decode) {
    ImageCodec::detectFormat(data, size);
    int orientation = ImageCodec::exifOrientation(data, size);
    fuzzing::require(orientation >= 1 && orientation <= 8, "EXIF orientation outside 1...8");
    auto result = ImageCodec::decode(data, size);
    fuzzing::require(result.image != nullptr || !result.error.empty(), "a failed decode gives a reason");
    if (result.image) {
        const auto& img = *result.image;
        fuzzing::require(img.pixelWidth() > 0 && img.pixelHeight() > 0, "a decoded image has pixels");
        fuzzing::require(std::int64_t(img.pixelWidth()) * img.pixelHeight() <= ImageCodec::kMaxPixels,
                         "a decoded image stays under the pixel ceiling");
        // Touch the last pixel: the buffer really is width x height.
        volatile std::uint8_t last = img.pixelAt(img.pixelWidth() - 1, img.pixelHeight() - 1)[3];
        (void)last;
        // Small ones are also turned upright, as the editor does with every photo it opens.
        if (img.byteCount() <= (1u << 20)) platform::graphics::ImageUtils::drawUpright(result.image);
    }
    auto file = fuzzing::scratchFolder() / "photo";
    platform::foundation::Sandbox::writeFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(data), size));
    // Read from the file (a JPEG as its decoder goes, the rest whole), it decodes as its bytes do.
    auto fromFile = ImageCodec::decodeFile(file.string());
    fuzzing::require(bool(fromFile) == bool(result), "the file decodes as its bytes do");
    if (fromFile && result)
        fuzzing::require(fromFile.image->pixelWidth() == result.image->pixelWidth() &&
                             fromFile.image->pixelHeight() == result.image->pixelHeight(),
                         "the file decodes to the size its bytes do");
    const int side = size ? data[size / 2] % 96 : 0; // 0: no reduction
    auto thumb = platform::graphics::ImageThumbnailDecoder::decodeFile(file.string(), side, side);
    fuzzing::require(thumb.image != nullptr || !thumb.error.empty(), "a failed thumbnail gives a reason");
    if (thumb.image) {
        const auto& img = *thumb.image;
        fuzzing::require(img.pixelWidth() > 0 && img.pixelHeight() > 0, "a thumbnail has pixels");
        volatile std::uint8_t last = img.pixelAt(img.pixelWidth() - 1, img.pixelHeight() - 1)[3];
        (void)last;
    }
    return 0;
}
