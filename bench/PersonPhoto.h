#pragma once
// A photo of a person at any size for the benchmarks: the packaged astronaut drawn at
// `width` x `height` pixels and written as a JPEG, so that the masks find a person in it.

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"

#include <filesystem>
#include <fstream>

namespace bench_fixture {

// False when the sample photo could not be read or the JPEG not written.
inline bool writePersonPhoto(const std::filesystem::path& path, int width, int height) {
    namespace gfx = platform::graphics;
    auto source = gfx::ImageCodec::decodeFile(
        (std::filesystem::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png").string());
    if (!source) return false;
    auto ctx = gfx::DrawingContext::createImageContext(gfx::Size{double(width), double(height)}, true, 1.0);
    ctx->drawImage(source.image, gfx::Rect(0, 0, width, height));
    auto jpeg = gfx::ImageCodec::encodeJPEG(ctx->makeImage(), 0.9);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.bytes.data()),
              static_cast<std::streamsize>(jpeg.bytes.size()));
    return static_cast<bool>(out);
}

} // namespace bench_fixture
