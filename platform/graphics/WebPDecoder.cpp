/*
 * Decodes WebP data through libwebp into premultiplied BGRA images, at full size or reduced by a
 * whole factor. The signature and the header's size are checked first, then the orientation and
 * colour profile are read from the container, and only then are pixels allocated and decoded.
 * Whether a colour conversion exists decides the pixel format all the way through: with one,
 * libwebp delivers straight alpha and the pixels are converted and premultiplied here; without
 * one, libwebp premultiplies by itself. Failures return a null image and a text starting with
 * "WebP:".
 */
#include "platform/graphics/WebPDecoder.h"

#include "platform/graphics/ColourManagement.h"
#include "platform/graphics/ImageUtils.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::graphics {

namespace {

// Both sides are bounded before the product is formed, and the product is taken in 64 bits. A
// 30000 x 30000 picture passes the side test, so its 900,000,000 pixels are left for kMaxPixels to
// judge.
bool webpWithinLimits(int width, int height) {
    return width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
           std::int64_t(width) * height <= ImageCodec::kMaxPixels;
}

struct WebPAnimDecoderCloser {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
// Owns the demuxer only. Chunk and frame iterators taken from it are released by hand, before the
// demuxer goes.
struct WebPDemuxerCloser {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// Converts straight BGRA pixels through `conversion` and premultiplies them.
void convertAndPremultiply(const ColourConversion& conversion, std::uint8_t* pixels, int width, int height) {
    // The order matters: a profile describes straight colours. A channel of 200 at alpha 128 is
    // about 100 once premultiplied, and a conversion run after that would treat it as a darker
    // colour. Rows must be packed, with no padding after width * 4 bytes.
    conversion.convertRows(pixels, width, height, std::size_t(width) * 4);
    ImageUtils::premultiplyInPlace(pixels, std::size_t(width) * height);
}

// The file's "ICCP" chunk, when it has one.
ColourDescription webpColour(const std::uint8_t* d, std::size_t n) {
    ColourDescription description;
    WebPData webp{d, n};
    std::unique_ptr<WebPDemuxer, WebPDemuxerCloser> demux(WebPDemux(&webp));
    // An unreadable container and a file without a profile both return the description as
    // constructed, so neither is an error for the picture itself.
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return description;
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return description;
    // The size is checked before the copy. An oversized profile leaves `icc` empty and sets only
    // `problem`, which is why the callers test for a problem as well as for a tag.
    if (chunk.chunk.size > ColourDescription::kMaxProfileBytes)
        description.problem = "the profile is larger than 4 MB";
    else
        description.icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return description;
}

// Asks libwebp's animation decoder for a single frame, which it composes on a canvas of full size.
// Only decode comes this way; decodeReduced places the first frame itself so that no full canvas
// is needed.
DecodeResult webpFirstFrame(const std::uint8_t* data, std::size_t size, double scale, int orientation,
                            const ColourConversion* conversion) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return {nullptr, "WebP: decoder unavailable"};
    // In libwebp's names the lower-case colour letters of MODE_bgrA mean premultiplied, and
    // MODE_BGRA means straight alpha.
    options.color_mode = conversion ? MODE_BGRA : MODE_bgrA;
    options.use_threads = 0;
    WebPData webp{data, size};
    std::unique_ptr<WebPAnimDecoder, WebPAnimDecoderCloser> decoder(WebPAnimDecoderNew(&webp, &options));
    if (!decoder) return {nullptr, "WebP: corrupt animation"};
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return {nullptr, "WebP: corrupt animation"};
    const int width = static_cast<int>(info.canvas_width), height = static_cast<int>(info.canvas_height);
    // Checked again on the animation decoder's own figures, because these are the ones that size
    // the allocation and the copy below.
    if (!webpWithinLimits(width, height)) return {nullptr, "WebP: image too large"};
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
        return {nullptr, "WebP: corrupt animation"};
    auto pixels = Image::allocatePixels(width, height);
    if (!pixels) return {nullptr, "WebP: out of memory"};
    // The frame buffer belongs to the decoder and is gone when the decoder is deleted, so the
    // pixels have to be copied out. Its rows are packed, which allows one copy for the whole
    // canvas.
    std::memcpy(pixels.get(), frame, std::size_t(width) * height * 4);
    if (conversion) convertAndPremultiply(*conversion, pixels.get(), width, height);
    auto image = Image::adopt(width, height, std::move(pixels), scale, orientationFromExif(orientation));
    if (!image) return {nullptr, "WebP: empty image"};
    return {image, {}};
}

// Decodes the bitstream `data` (a still file, or one frame's chunks) scaled to exactly
// `width` x `height` into `out` (rows of `stride` bytes): straight BGRA when it is to be
// converted, premultiplied otherwise.
bool webpDecodeScaled(const std::uint8_t* data, std::size_t size, int width, int height, bool straight,
                      std::uint8_t* out, std::size_t stride) {
    WebPDecoderConfig config;
    // Fails when the linked library's ABI does not match the headers this was built with.
    if (!WebPInitDecoderConfig(&config)) return false;
    config.options.use_threads = 0;
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    config.output.colorspace = straight ? MODE_BGRA : MODE_bgrA;
    // Makes libwebp write straight into the caller's memory, stepping `stride` bytes from row to
    // row. That lets a small frame land inside a wider canvas: only width * 4 bytes of each row
    // are written.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = stride * std::size_t(height);
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // Runs whether or not the decode succeeded. External memory is not freed by this call, so
    // `out` stays with the caller.
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

} // namespace

DecodeResult WebPDecoder::decodeReduced(const std::uint8_t* data, std::size_t size, int factor,
                                        const std::string& name) {
    // Zero and negative factors also end here, so the divisions below have a factor of at least 2.
    if (factor <= 1) return decode(data, size, 1.0, name);
    if (!recognises(data, size)) return {nullptr, "WebP: not a WebP file"};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return {nullptr, "WebP: corrupt data"};
    const int width = features.width, height = features.height;
    // The limits apply to the unreduced size: a picture that decode refuses as too large is
    // refused here too, however small the result would be.
    if (!webpWithinLimits(width, height)) return {nullptr, "WebP: image too large"};
    // Rounds down, so leftover columns and rows are dropped: 103 / 4 gives 25. The minimum of 1
    // keeps thin pictures alive, as 3 / 4 would give 0.
    const int outW = std::max(1, width / factor), outH = std::max(1, height / factor);
    const int orientation = exifOrientation(data, size);
    const ColourDescription colour = webpColour(data, size);
    // Everything further down asks only whether this is set, so a null result from prepare takes
    // the same premultiplied path as a file without a profile.
    std::shared_ptr<const ColourConversion> conversion;
    if (colour.tagged() || !colour.problem.empty())
        conversion = ColourConversion::prepare(colour, ColourSource::Rgb, name);
    auto pixels = Image::allocatePixels(outW, outH);
    if (!pixels) return {nullptr, "WebP: out of memory"};
    const std::size_t stride = std::size_t(outW) * 4;
    if (!features.has_animation) {
        if (!webpDecodeScaled(data, size, outW, outH, conversion != nullptr, pixels.get(), stride))
            return {nullptr, "WebP: corrupt data"};
    } else {
        // The first frame is drawn on a transparent canvas (the animation's background colour is
        // only a hint, as the animation decoder treats it): only its own rectangle is decoded.
        std::memset(pixels.get(), 0, stride * std::size_t(outH));
        WebPData webp{data, size};
        std::unique_ptr<WebPDemuxer, WebPDemuxerCloser> demux(WebPDemux(&webp));
        if (!demux) return {nullptr, "WebP: corrupt animation"};
        // Libwebp counts frames from 1.
        WebPIterator frame;
        if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return {nullptr, "WebP: corrupt animation"};
        // The left and top edges round down and the right and bottom edges round up, so a partly
        // covered reduced pixel belongs to the frame. With factor 4 and a canvas 103 wide (outW
        // 25), a frame at 10 that is 30 wide gets x0 = 2 and x1 = 43 / 4 = 10, so 8 columns. A
        // frame at 100 that is 3 wide gets x0 = 25 and x1 = min(25, 26) = 25, so none.
        const int x0 = frame.x_offset / factor, y0 = frame.y_offset / factor;
        const int x1 = std::min(outW, (frame.x_offset + frame.width + factor - 1) / factor);
        const int y1 = std::min(outH, (frame.y_offset + frame.height + factor - 1) / factor);
        // Starts true because an empty rectangle is a valid result, not a failed decode.
        bool ok = true;
        // A frame wholly in the rows or columns the reduction drops leaves the canvas clear.
        if (x0 < x1 && y0 < y1)
            ok = webpDecodeScaled(frame.fragment.bytes, frame.fragment.size, x1 - x0, y1 - y0,
                                  conversion != nullptr,
                                  pixels.get() + std::size_t(y0) * stride + std::size_t(x0) * 4, stride);
        // Released before `ok` is tested, so that a failed decode does not leak the iterator.
        WebPDemuxReleaseIterator(&frame);
        if (!ok) return {nullptr, "WebP: corrupt animation"};
    }
    if (conversion) convertAndPremultiply(*conversion, pixels.get(), outW, outH);
    // The scale is 1.0 whatever the factor, so the image does not record how far it was reduced.
    auto image = Image::adopt(outW, outH, std::move(pixels), 1.0, orientationFromExif(orientation));
    if (!image) return {nullptr, "WebP: empty image"};
    return {image, {}};
}

bool WebPDecoder::recognises(const std::uint8_t* d, std::size_t n) {
    // The length test comes first so that short input is never read past its end. Bytes 4 to 7,
    // the RIFF size field, are not compared.
    return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0;
}

std::optional<std::pair<int, int>> WebPDecoder::headerSize(const std::uint8_t* d, std::size_t n) {
    if (!recognises(d, n)) return std::nullopt;
    WebPBitstreamFeatures features;
    // Reports the size as stored: neither webpWithinLimits nor the EXIF orientation is applied, so
    // a caller that cares about either must see to it.
    if (WebPGetFeatures(d, n, &features) != VP8_STATUS_OK) return std::nullopt;
    return std::make_pair(features.width, features.height);
}

int WebPDecoder::exifOrientation(const std::uint8_t* d, std::size_t n) {
    if (!recognises(d, n)) return 1;
    WebPData webp{d, n};
    std::unique_ptr<WebPDemuxer, WebPDemuxerCloser> demux(WebPDemux(&webp));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return 1;
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return 1;
    // The chunk's bytes are parsed while the iterator is still held; only the resulting number
    // outlives it.
    const int orientation = ImageCodec::exifBlockOrientation(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

DecodeResult WebPDecoder::decode(const std::uint8_t* data, std::size_t size, double scale,
                                 const std::string& name) {
    if (!recognises(data, size)) return {nullptr, "WebP: not a WebP file"};
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return {nullptr, "WebP: decoder unavailable"};
    // Filling `config.input` directly lets the same config serve the size check, the animation
    // test and the final decode.
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return {nullptr, "WebP: corrupt data"};
    // The container's header gives the size (for an animation, the canvas, which the
    // animation decoder allocates whole as it starts): checked before any decoder runs.
    const int width = config.input.width, height = config.input.height;
    if (!webpWithinLimits(width, height)) return {nullptr, "WebP: image too large"};
    const int orientation = exifOrientation(data, size);
    const ColourDescription colour = webpColour(data, size);
    std::shared_ptr<const ColourConversion> conversion;
    if (colour.tagged() || !colour.problem.empty())
        conversion = ColourConversion::prepare(colour, ColourSource::Rgb, name);
    // WebPDecode does not accept animated files, so they branch off before any buffer is allocated
    // here. The raw pointer stays valid because `conversion` lives until the call returns.
    if (config.input.has_animation) return webpFirstFrame(data, size, scale, orientation, conversion.get());
    auto pixels = Image::allocatePixels(width, height);
    if (!pixels) return {nullptr, "WebP: out of memory"};
    // Premultiplied BGRA straight into the image's own buffer (straight when it is to be
    // converted first).
    config.output.colorspace = conversion ? MODE_BGRA : MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.get();
    // Fits an int easily, as the limits above allow at most 32767 * 4 = 131068.
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = std::size_t(width) * height * 4;
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    // A failed decode may have filled part of the buffer; returning here frees it, so no partial
    // picture gets out.
    if (status != VP8_STATUS_OK) return {nullptr, "WebP: corrupt data"};
    if (conversion) convertAndPremultiply(*conversion, pixels.get(), width, height);
    auto image = Image::adopt(width, height, std::move(pixels), scale, orientationFromExif(orientation));
    if (!image) return {nullptr, "WebP: empty image"};
    return {image, {}};
}

} // namespace platform::graphics
