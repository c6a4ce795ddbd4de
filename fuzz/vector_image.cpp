// SVG documents: the app's icons and the pictures content packs bring, rasterised at the
// screen's scales. A document may declare any size, so each is measured at a tiny scale
// first and drawn at full scale only when that stays small (the size ceiling itself is the
// renderer's promise, checked on every result).

#include "fuzz/FuzzTarget.h"

#include "platform/graphics/VectorImage.h"

using platform::graphics::DecodeResult;
using platform::graphics::ImageCodec;
using platform::graphics::VectorImage;

namespace {

void vectorImageCheck(const DecodeResult& result) {
    fuzzing::require(result.image != nullptr || !result.error.empty(), "a failed render gives a reason");
    if (!result.image) return;
    const auto& img = *result.image;
    fuzzing::require(img.pixelWidth() > 0 && img.pixelHeight() > 0, "a rendered image has pixels");
    fuzzing::require(std::int64_t(img.pixelWidth()) * img.pixelHeight() <= ImageCodec::kMaxPixels,
                     "a rendered image stays under the pixel ceiling");
    volatile std::uint8_t last = img.pixelAt(img.pixelWidth() - 1, img.pixelHeight() - 1)[3];
    (void)last;
}

} // namespace

TINTORA_FUZZ_TARGET(vector_image) {
    VectorImage::looksLikeSvg(data, size);
    constexpr double kProbe = 1.0 / 64;
    auto probe = VectorImage::render(data, size, kProbe);
    vectorImageCheck(probe);
    if (!probe.image) return 0;
    const double points = double(probe.image->pixelWidth()) * probe.image->pixelHeight() / (kProbe * kProbe);
    const double scale = size ? 1 + data[size - 1] % 3 : 1;
    if (points * scale * scale <= 2e6) vectorImageCheck(VectorImage::render(data, size, scale));
    return 0;
}
