#include "platform/graphics/GifDecoder.h"

#include "platform/graphics/ImageUtils.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform::graphics {

namespace {

struct GifMemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

int gifReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->size - reader->offset);
    std::memcpy(out, reader->data + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "corrupt data");
}

} // namespace

bool GifDecoder::recognises(const std::uint8_t* d, std::size_t n) {
    return n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0);
}

std::optional<std::pair<int, int>> GifDecoder::headerSize(const std::uint8_t* d, std::size_t n) {
    if (!recognises(d, n) || n < 10) return std::nullopt;
    return std::make_pair(int(d[6]) | (int(d[7]) << 8), int(d[8]) | (int(d[9]) << 8));
}

DecodeResult GifDecoder::decode(const std::uint8_t* data, std::size_t size, double scale) {
    if (!recognises(data, size)) return {nullptr, "GIF: not a GIF file"};
    GifMemoryReader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gifReadFromMemory, &error));
    if (!gif) return {nullptr, gifError(error)};
    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) return {nullptr, "GIF: empty image"};
    if (width > 32767 || height > 32767 || std::int64_t(width) * height > ImageCodec::kMaxPixels)
        return {nullptr, "GIF: image too large"};

    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
        if (record == TERMINATE_RECORD_TYPE) return {nullptr, "GIF: no frame"};
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return {nullptr, gifError(gif->Error)};
            while (block) {
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 0x01))
                    transparent = block[4];
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return {nullptr, gifError(gif->Error)};
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
        break;
    }

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors) return {nullptr, "GIF: no colour table"};
    const int fw = frame.Width, fh = frame.Height;
    if (fw <= 0 || fh <= 0 || fw > 32767 || fh > 32767) return {nullptr, "GIF: bad frame size"};

    auto pixels = Image::allocatePixels(width, height);
    if (!pixels) return {nullptr, "GIF: out of memory"};
    std::memset(pixels.get(), 0, std::size_t(width) * height * 4);
    std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
    // Interlaced frames arrive in four passes; rowOrder[i] is the frame row of the i-th line read.
    std::vector<int> rowOrder;
    rowOrder.reserve(static_cast<std::size_t>(fh));
    if (frame.Interlace) {
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < fh; y += kStep[pass])
                rowOrder.push_back(y);
    } else {
        for (int y = 0; y < fh; ++y)
            rowOrder.push_back(y);
    }
    for (int row : rowOrder) {
        if (DGifGetLine(gif.get(), line.data(), fw) == GIF_ERROR) return {nullptr, gifError(gif->Error)};
        const int y = frame.Top + row;
        if (y < 0 || y >= height) continue;
        auto* out = reinterpret_cast<std::uint32_t*>(pixels.get() + std::size_t(y) * width * 4);
        for (int x = 0; x < fw; ++x) {
            const int cx = frame.Left + x;
            const int index = line[static_cast<std::size_t>(x)];
            if (cx < 0 || cx >= width || index == transparent || index >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[index];
            out[cx] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
        }
    }
    auto image = Image::adopt(width, height, std::move(pixels), scale);
    if (!image) return {nullptr, "GIF: empty image"};
    return {image, {}};
}

} // namespace platform::graphics
