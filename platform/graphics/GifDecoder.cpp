/*
 * Turns the first frame of an in-memory GIF into a 32-bit image the size of the logical screen, or
 * into a smaller one averaged over blocks of pixels. Both decoders wrap the bytes in a reader and
 * share one opening step, which checks the sizes and stops giflib just before the frame's pixel
 * data. From there lines can be read once, in stream order, so each decoder consumes them as they
 * come and clips afterwards. Failures come back as a null image with a message.
 */
#include "platform/graphics/GifDecoder.h"

#include "platform/graphics/ImageUtils.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::graphics {

namespace {

// Borrows the caller's bytes, which must stay valid while giflib is reading. `offset` never
// exceeds `size`, so the remaining length cannot wrap.
struct GifMemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

int gifReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    // Near the end this gives fewer bytes than asked, or none; giflib takes the short count as a
    // failed read.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->size - reader->offset);
    std::memcpy(out, reader->data + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // Also frees the colour tables, so FirstFrame::colours must not be used after this.
        DGifCloseFile(gif, &error);
    }
};

std::string gifError(int code) {
    // giflib returns null for codes it does not know, and a std::string cannot be built from null.
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "corrupt data");
}

} // namespace

bool GifDecoder::recognises(const std::uint8_t* d, std::size_t n) {
    return n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0);
}

std::optional<std::pair<int, int>> GifDecoder::headerSize(const std::uint8_t* d, std::size_t n) {
    if (!recognises(d, n) || n < 10) return std::nullopt;
    // Both sides are 16-bit, low byte first: bytes 0x40 0x01 give 64 + 256 = 320.
    return std::make_pair(int(d[6]) | (int(d[7]) << 8), int(d[8]) | (int(d[9]) << 8));
}

namespace {

// The file opened and read up to its first frame's image descriptor, with the checks both
// decoders make: the screen's size, the frame's size and a colour table.
struct FirstFrame {
    std::unique_ptr<GifFileType, GifCloser> gif;
    int width = 0, height = 0; // the logical screen
    // -1 equals no pixel index, so without a transparent colour nothing is skipped.
    int transparent = -1;
    const ColorMapObject* colours = nullptr;
    std::string error;
};

FirstFrame openFirstFrame(GifMemoryReader& reader) {
    FirstFrame out;
    // Moves `out` away, so its result must be returned at once. A non-empty `error` is what tells
    // the decoders that opening failed.
    auto fail = [&out](std::string error) {
        out.error = std::move(error);
        return std::move(out);
    };
    int error = 0;
    out.gif.reset(DGifOpen(&reader, gifReadFromMemory, &error));
    if (!out.gif) return fail(gifError(error));
    GifFileType* gif = out.gif.get();
    out.width = gif->SWidth, out.height = gif->SHeight;
    if (out.width <= 0 || out.height <= 0) return fail("GIF: empty image");
    // Checked here because both decoders allocate from these sizes, which come straight from the
    // header.
    if (out.width > 32767 || out.height > 32767 ||
        std::int64_t(out.width) * out.height > ImageCodec::kMaxPixels)
        return fail("GIF: image too large");
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return fail(gifError(gif->Error));
        if (record == TERMINATE_RECORD_TYPE) return fail("GIF: no frame");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return fail(gifError(gif->Error));
            while (block) {
                // block[0] is the length and the data starts at block[1]. The low flag bit says
                // that block[4] holds a transparent index: 4, 1, 10, 0, 5 makes index 5
                // transparent.
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 0x01))
                    out.transparent = block[4];
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail(gifError(gif->Error));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return fail(gifError(gif->Error));
        break;
    }
    const GifImageDesc& frame = gif->Image;
    // The frame's own table takes precedence over the file's shared one.
    out.colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!out.colours || !out.colours->Colors) return fail("GIF: no colour table");
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Width > 32767 || frame.Height > 32767)
        return fail("GIF: bad frame size");
    return out;
}

// The frame row each line read in turn belongs to: interlaced frames arrive in four passes.
std::vector<int> rowOrder(const GifImageDesc& frame) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(frame.Height));
    if (frame.Interlace) {
        // Each row appears exactly once: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3,
        // 5, 7, 9.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < frame.Height; y += kStep[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    return order;
}

} // namespace

DecodeResult GifDecoder::decode(const std::uint8_t* data, std::size_t size, double scale) {
    if (!recognises(data, size)) return {nullptr, "GIF: not a GIF file"};
    // giflib keeps this object's address, so it is declared before `first` and outlives it.
    GifMemoryReader reader{data, size, 0};
    FirstFrame first = openFirstFrame(reader);
    if (!first.error.empty()) return {nullptr, first.error};
    GifFileType* gif = first.gif.get();
    const int width = first.width, height = first.height;
    const GifImageDesc& frame = gif->Image;
    const int fw = frame.Width;

    auto pixels = Image::allocatePixels(width, height);
    if (!pixels) return {nullptr, "GIF: out of memory"};
    // Pixels outside the frame, and those skipped below, stay at zero: fully transparent.
    std::memset(pixels.get(), 0, std::size_t(width) * height * 4);
    std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
    for (int row : rowOrder(frame)) {
        if (DGifGetLine(gif, line.data(), fw) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
        const int y = frame.Top + row;
        // Clipping follows the read because an unread line would be returned in place of the next
        // one.
        if (y < 0 || y >= height) continue;
        auto* out = reinterpret_cast<std::uint32_t*>(pixels.get() + std::size_t(y) * width * 4);
        for (int x = 0; x < fw; ++x) {
            const int cx = frame.Left + x;
            const int index = line[static_cast<std::size_t>(x)];
            // A table can hold fewer than 256 colours: with 4 entries, index 5 would read past its
            // end, so it is left transparent.
            if (cx < 0 || cx >= width || index == first.transparent || index >= first.colours->ColorCount)
                continue;
            const GifColorType& c = first.colours->Colors[index];
            // Packed as alpha, red, green, blue from the top byte: 0x12, 0x34, 0x56 gives
            // 0xFF123456.
            out[cx] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
        }
    }
    auto image = Image::adopt(width, height, std::move(pixels), scale);
    if (!image) return {nullptr, "GIF: empty image"};
    return {image, {}};
}

DecodeResult GifDecoder::decodeReduced(const std::uint8_t* data, std::size_t size, int factor) {
    if (factor <= 1) return decode(data, size);
    if (!recognises(data, size)) return {nullptr, "GIF: not a GIF file"};
    GifMemoryReader reader{data, size, 0};
    FirstFrame first = openFirstFrame(reader);
    if (!first.error.empty()) return {nullptr, first.error};
    GifFileType* gif = first.gif.get();
    const GifImageDesc& frame = gif->Image;
    const int fw = frame.Width, fh = frame.Height;
    // Rounds down, so a width of 101 at factor 4 gives 25 columns and drops the last source
    // column.
    const int outW = std::max(1, first.width / factor), outH = std::max(1, first.height / factor);
    // Blocks are `kx` x `ky` (a screen narrower than the factor is one block across).
    const int kx = std::min(factor, first.width), ky = std::min(factor, first.height);
    // The divisor is the whole block, even where pixels are transparent. One opaque red pixel in a
    // 2 x 2 block gives red and alpha (255 + 2) / 4 = 64, so colours come out premultiplied.
    const std::uint64_t area = std::uint64_t(kx) * std::uint64_t(ky);

    auto pixels = Image::allocatePixels(outW, outH);
    if (!pixels) return {nullptr, "GIF: out of memory"};
    std::memset(pixels.get(), 0, std::size_t(outW) * outH * 4);
    // One reduced row's sums at a time: frame rows arrive (or are replayed) top to bottom.
    std::vector<std::uint64_t> sums(std::size_t(outW) * 4, 0);
    int sumsRow = -1;
    auto flush = [&] {
        if (sumsRow < 0) return;
        std::uint8_t* d = pixels.get() + std::size_t(sumsRow) * outW * 4;
        for (std::size_t i = 0; i < sums.size(); ++i)
            d[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
        std::fill(sums.begin(), sums.end(), std::uint64_t(0));
    };
    // `line`: the first `width` indexes of the frame's row `row`.
    auto addRow = [&](int row, const GifPixelType* line, int width) {
        const int y = frame.Top + row;
        if (y / ky >= outH) return; // rows past the last whole block are dropped
        // A new block row writes out the previous one. Rows must therefore arrive in ascending
        // order: returning to a finished row would overwrite it with partial sums.
        if (y / ky != sumsRow) {
            flush();
            sumsRow = y / ky;
        }
        for (int x = 0; x < width; ++x) {
            const int cx = frame.Left + x;
            const int index = line[x];
            if (cx / kx >= outW || index == first.transparent || index >= first.colours->ColorCount) continue;
            const GifColorType& c = first.colours->Colors[index];
            std::uint64_t* sum = &sums[std::size_t(cx / kx) * 4];
            // Bytes in blue, green, red, alpha order, matching how decode's packed pixels lie in
            // little-endian memory.
            sum[0] += c.Blue, sum[1] += c.Green, sum[2] += c.Red, sum[3] += 255;
        }
    };
    std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
    if (!frame.Interlace) {
        for (int row = 0; row < fh; ++row) {
            if (DGifGetLine(gif, line.data(), fw) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
            addRow(row, line.data(), fw);
        }
    } else {
        // Of an interlaced frame, the part the reduced screen covers is kept until the last pass.
        const int keptW = std::clamp(outW * kx - frame.Left, 0, fw);
        // With 25 output rows of 4 and a frame top of 10, the first 90 frame rows matter; a frame
        // starting below the covered part keeps none.
        const int keptH = std::clamp(outH * ky - frame.Top, 0, fh);
        std::vector<GifPixelType> kept(std::size_t(keptW) * keptH);
        for (int row : rowOrder(frame)) {
            if (DGifGetLine(gif, line.data(), fw) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
            // Lines past the kept part are still read, since later passes hold rows that are
            // needed.
            if (row < keptH) std::copy_n(line.data(), keptW, kept.data() + std::size_t(row) * keptW);
        }
        for (int row = 0; row < keptH; ++row)
            addRow(row, kept.data() + std::size_t(row) * keptW, keptW);
    }
    // Writing is triggered by a change of row, so the last row needs this call; if no row was
    // added it does nothing.
    flush();
    auto image = Image::adopt(outW, outH, std::move(pixels));
    if (!image) return {nullptr, "GIF: empty image"};
    return {image, {}};
}

} // namespace platform::graphics
