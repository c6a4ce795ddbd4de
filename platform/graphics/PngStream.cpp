/*
 * Writes and reads PNG files of 8-bit RGB or RGBA. Writing cuts the picture into bands of rows
 * that are filtered and deflated on several threads, each into an IDAT chunk of its own; chunks
 * reach the sink in file order under one lock, and the last waits until the Adler-32 values of the
 * bands are combined. Reading walks the chunks, inflates the joined image data in one call, undoes
 * the filters row by row and then converts rows in parallel. It returns null for files outside its
 * narrow range, so a caller needs another reader for those.
 */
#include "platform/graphics/PngStream.h"

#include "platform/graphics/ImageUtils.h"
#include "platform/graphics/RunLengthDeflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::graphics {

namespace {

constexpr std::uint8_t kPngStreamSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void pngStreamPut32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A byte buffer whose growth leaves the new bytes unset: band buffers are written in full
// right after they grow, and zero-filling megabytes first costs as much as deflating them.
template <class T> struct PngStreamUninitialized : std::allocator<T> {
    template <class U> struct rebind { using other = PngStreamUninitialized<U>; };
    PngStreamUninitialized() = default;
    template <class U> PngStreamUninitialized(const PngStreamUninitialized<U>&) noexcept {}
    // Default-initialises, which for a byte writes nothing; resize would otherwise
    // value-initialise and zero it. Whoever grows such a buffer must therefore write a byte before
    // reading it.
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PngStreamBuffer = std::vector<std::uint8_t, PngStreamUninitialized<std::uint8_t>>;

// Appends by resize and copy: vector::insert of a few bytes trips GCC's overflow warning at -O3.
template <class Buffer> void pngStreamAppend(Buffer& out, const void* data, std::size_t size) {
    if (!size) return;
    const std::size_t old = out.size();
    out.resize(old + size);
    std::memcpy(out.data() + old, data, size);
}

std::uint32_t pngStreamGet32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// ---------------------------------------------------------------- writing

// One source row as the file stores it: straight RGB or RGBA.
void pngStreamConvertRow(const std::uint8_t* src, int width, bool opaque, std::uint8_t* out) {
    // The alpha byte is dropped unread, so `opaque` has to be true of the pixels.
    if (opaque) {
        for (int x = 0; x < width; ++x, src += 4, out += 3) {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
        }
        return;
    }
    for (int x = 0; x < width; ++x, src += 4, out += 4) {
        const unsigned a = src[3];
        if (a == 255) {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
        } else if (a == 0) {
            out[0] = out[1] = out[2] = 0;
        } else {
            // The same rounding as ImageUtils::unpremultipliedBGRA, so that premultiplying the
            // decoded pixels gives back the stored ones.
            out[0] = static_cast<std::uint8_t>(std::min(255u, (src[2] * 255u + a / 2) / a));
            out[1] = static_cast<std::uint8_t>(std::min(255u, (src[1] * 255u + a / 2) / a));
            out[2] = static_cast<std::uint8_t>(std::min(255u, (src[0] * 255u + a / 2) / a));
        }
        out[3] = static_cast<std::uint8_t>(a);
    }
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours: the one nearest to a
// + b - c. With 10, 20 and 12 that is 18, and 20 wins. The tie order a, b, c is part of the
// format; filtering and unfiltering must share it, or the decoded pixels differ.
int pngStreamPaeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Filters `cur` against `prev` (zeros above the first row) with filter type `type` into `out`.
void pngStreamFilterRow(int type, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, int bpp,
                        std::uint8_t* out) {
    const std::size_t b = static_cast<std::size_t>(bpp);
    // Differences wrap modulo 256, which the reader's additions undo. The neighbours are raw
    // bytes, not filtered ones, so `out` must not overlap `cur`, and the first bpp bytes count a
    // missing left neighbour as zero.
    switch (type) {
    case 0:
        std::memcpy(out, cur, n);
        break;
    case 1:
        std::memcpy(out, cur, std::min(b, n));
        for (std::size_t i = b; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(cur[i] - cur[i - b]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned left = i >= b ? cur[i - b] : 0;
            out[i] = static_cast<std::uint8_t>(cur[i] - ((left + prev[i]) >> 1));
        }
        break;
    default:
        for (std::size_t i = 0; i < n; ++i) {
            const int left = i >= b ? cur[i - b] : 0, upLeft = i >= b ? prev[i - b] : 0;
            out[i] = static_cast<std::uint8_t>(cur[i] - pngStreamPaeth(left, prev[i], upLeft));
        }
        break;
    }
}

// Sum of the filtered bytes read as signed values: the smaller, the better the row compresses.
std::uint64_t pngStreamRowCost(const std::uint8_t* p, std::size_t n) {
    std::uint64_t sum = 0;
    // 255 stands for -1 and costs 1, while 128 costs the most; small differences either way make a
    // cheap row.
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i] < 128 ? p[i] : 256 - p[i];
    return sum;
}

// One band's share of the file. chunk is laid out as 4 bytes for the length, 4 for the type, 2 for
// the zlib header in the first band alone, then deflate data; the length and the CRC are put in
// when the band is emitted.
struct PngStreamBand {
    PngStreamBuffer chunk;      // a whole IDAT chunk but the last band's checksum bytes
    std::uint32_t chunkCrc = 0; // over type and data written so far
    uLong adler = 1;            // of this band's filtered bytes
    std::size_t filteredBytes = 0;
    bool failed = false;
};

// Settings are fixed before the threads start, and runBand writes only to the band it was given.
// bands must be sized beforehand, since growing the vector would move elements in use.
struct PngStreamJob {
    const std::uint8_t* pixels;
    int width, height;
    std::size_t stride;
    bool opaque;
    int level, strategy, filter;
    int rowsPerBand, bandCount;
    std::vector<PngStreamBand> bands;

    std::size_t rowBytes() const { return std::size_t(width) * (opaque ? 3 : 4); }

    void runBand(int index) {
        PngStreamBand& band = bands[static_cast<std::size_t>(index)];
        const int y0 = index * rowsPerBand, y1 = std::min(height, y0 + rowsPerBand);
        const std::size_t n = rowBytes();
        const int bpp = opaque ? 3 : 4;
        std::vector<std::uint8_t> prev(n, 0), cur(n);
        PngStreamBuffer filtered((n + 1) * std::size_t(y1 - y0));
        std::vector<std::uint8_t> trial, best;
        if (filter < 0) {
            trial.resize(n);
            best.resize(n);
        }
        // Types 0 and 1 look only at the current row. The others predict from the row above, which
        // for a later band lies in the band before, so it is converted again here; without it the
        // band's first row would decode wrongly. The first band uses the zeros the format
        // prescribes.
        const bool needsAbove = filter != 0 && filter != 1;
        if (y0 > 0 && needsAbove)
            pngStreamConvertRow(pixels + std::size_t(y0 - 1) * stride, width, opaque, prev.data());
        for (int y = y0; y < y1; ++y) {
            pngStreamConvertRow(pixels + std::size_t(y) * stride, width, opaque, cur.data());
            std::uint8_t* out = filtered.data() + std::size_t(y - y0) * (n + 1);
            if (filter >= 0) {
                out[0] = static_cast<std::uint8_t>(filter);
                pngStreamFilterRow(filter, cur.data(), prev.data(), n, bpp, out + 1);
            } else {
                // Every filter tried; the row keeps the one with the smallest signed sum.
                std::uint64_t bestCost = ~std::uint64_t(0);
                int bestType = 0;
                for (int type = 0; type < 5; ++type) {
                    pngStreamFilterRow(type, cur.data(), prev.data(), n, bpp, trial.data());
                    std::uint64_t cost = pngStreamRowCost(trial.data(), n);
                    // Strictly less, so a tie keeps the lower type, and type 0 is always taken to
                    // begin with. The swap saves a copy: trial then holds the beaten row, and the
                    // next filter overwrites it.
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestType = type;
                        best.swap(trial);
                    }
                }
                out[0] = static_cast<std::uint8_t>(bestType);
                std::memcpy(out + 1, best.data(), n);
            }
            prev.swap(cur);
        }
        band.filteredBytes = filtered.size();
        band.adler = libdeflate_adler32(1, filtered.data(), filtered.size());

        const bool first = index == 0, last = index == bandCount - 1;
        const std::size_t head = 8 + (first ? 2 : 0);
        // Levels 1 to 3 go to the run-length compressor and skip zlib, which serves level 0 and
        // levels 4 to 9. The buffer grows to the compressor's bound and is then cut to the size it
        // returns.
        if (level >= 1 && level <= 3) {
            band.chunk.resize(head + RunLengthDeflater::bound(filtered.size()));
            band.chunk.resize(head + RunLengthDeflater::compressPart(filtered.data(), filtered.size(), last,
                                                                     band.chunk.data() + head));
            finishChunk(band, first);
            return;
        }
        z_stream zs{};
        // Negative window bits give raw deflate without header or checksum: the bands together
        // form a single zlib stream, whose header finishChunk writes and whose checksum encode
        // adds at the end.
        if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
            band.failed = true;
            return;
        }
        band.chunk.resize(head + deflateBound(&zs, filtered.size()) + 64);
        zs.next_in = filtered.data();
        zs.avail_in = static_cast<uInt>(filtered.size());
        std::size_t written = head;
        int rc = Z_OK;
        for (;;) {
            // Set anew on each round, as resize may have moved the buffer.
            zs.next_out = band.chunk.data() + written;
            zs.avail_out = static_cast<uInt>(band.chunk.size() - written);
            // A full flush ends the band on a byte boundary without marking the stream's end, so
            // the next band's bytes can follow directly; only the last band finishes the stream.
            rc = deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH);
            written = band.chunk.size() - zs.avail_out;
            // A flush is known to be complete only when output space is left over; with none left,
            // more may be pending, so the buffer doubles and deflate is called again.
            if (rc == Z_STREAM_END || (rc == Z_OK && !last && zs.avail_out > 0)) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) break;
            band.chunk.resize(band.chunk.size() * 2);
        }
        deflateEnd(&zs);
        if (rc != Z_STREAM_END && rc != Z_OK) {
            band.failed = true;
            return;
        }
        band.chunk.resize(written);
        finishChunk(band, first);
    }

    // Fills in the zlib header (first band) and the chunk type, and checksums the chunk.
    void finishChunk(PngStreamBand& band, bool first) const {
        if (first) {
            // zlib header: deflate with a 32 KiB window, the level class, no dictionary.
            const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
            unsigned header = (0x78u << 8) | (levelClass << 6);
            // The two bytes read as one number must divide by 31. Level 6 gives 0x7880, which
            // leaves 3, so 28 is added for 0x789C. None of the four classes leaves 0, so the added
            // value stays within the low five bits.
            header += 31 - header % 31;
            band.chunk[8] = static_cast<std::uint8_t>(header >> 8);
            band.chunk[9] = static_cast<std::uint8_t>(header);
        }
        std::memcpy(band.chunk.data() + 4, "IDAT", 4);
        // The CRC covers type and data, not the length, which is still unset here. For the last
        // band, encode carries it on over the four checksum bytes.
        band.chunkCrc = libdeflate_crc32(0, band.chunk.data() + 4, band.chunk.size() - 4);
    }
};

void pngStreamAppendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
                          std::size_t size) {
    std::uint8_t word[4];
    pngStreamPut32(word, static_cast<std::uint32_t>(size));
    pngStreamAppend(out, word, 4);
    const std::size_t start = out.size();
    pngStreamAppend(out, type, 4);
    if (size) pngStreamAppend(out, data, size);
    pngStreamPut32(word,
                   static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
    pngStreamAppend(out, word, 4);
}

// ---------------------------------------------------------------- reading

int pngStreamUnfilterRow(int type, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, int bpp) {
    const std::size_t b = static_cast<std::size_t>(bpp);
    switch (type) {
    case 0:
        return 0;
    case 1:
        for (std::size_t i = b; i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + cur[i - b]);
        return 0;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + prev[i]);
        return 0;
    case 3:
        for (std::size_t i = 0; i < b && i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + (prev[i] >> 1));
        for (std::size_t i = b; i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + ((unsigned(cur[i - b]) + prev[i]) >> 1));
        return 0;
    case 4:
        // With left and upper left at zero, the Paeth choice is the byte above.
        for (std::size_t i = 0; i < b && i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + prev[i]);
        for (std::size_t i = b; i < n; ++i)
            cur[i] = static_cast<std::uint8_t>(cur[i] + pngStreamPaeth(cur[i - b], prev[i], prev[i - b]));
        return 0;
    default:
        return -1;
    }
}

struct LibdeflateDecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

} // namespace

// Returns an empty string on success and a message otherwise. The sink gets the file in pieces,
// possibly from different threads but one at a time; after an error it may already hold the
// beginning of a file, which the caller has to throw away.
std::string PngStream::encode(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                              bool opaque, const PngOptions& options, const ByteSink& sink) {
    if (!pixels || width <= 0 || height <= 0) return "PNG: empty image";
    PngStreamJob job{};
    job.pixels = pixels;
    job.width = width;
    job.height = height;
    job.stride = stride;
    job.opaque = opaque;
    job.level = std::clamp(options.compressionLevel, 0, 9);
    // Photos compress best (and fastest) with run-length matching at low levels.
    job.strategy = job.level <= 3 ? Z_RLE : Z_DEFAULT_STRATEGY;
    job.filter = options.filter >= 0 && options.filter <= 4 ? options.filter : -1;
    const std::size_t perRow = job.rowBytes() + 1;
    // A row longer than kBandBytes still makes a band of its own; rounding the count up gives the
    // remaining rows a shorter last band.
    job.rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / perRow));
    job.bandCount = (height + job.rowsPerBand - 1) / job.rowsPerBand;
    job.bands.resize(static_cast<std::size_t>(job.bandCount));

    // Bands go to the sink in file order as soon as they and all before them are done (under
    // the lock, so the sink sees one piece at a time); the last waits for the stream's
    // checksum, which needs every band.
    std::mutex emitMutex;
    std::vector<char> bandDone(job.bands.size(), 0);
    std::size_t nextToEmit = 0;
    bool sinkRefused = false, bandFailed = false;
    auto emit = [&](const void* data, std::size_t size) {
        if (!sinkRefused && !sink(static_cast<const std::uint8_t*>(data), size)) sinkRefused = true;
    };
    auto emitBand = [&](std::size_t i) {
        PngStreamBand& band = job.bands[i];
        if (band.failed) bandFailed = true;
        if (!bandFailed) {
            // The length counts the data alone, so the 8 bytes of length and type come off, and it
            // has to be taken before the CRC is appended.
            pngStreamPut32(band.chunk.data(), static_cast<std::uint32_t>(band.chunk.size() - 8));
            std::uint8_t word[4];
            pngStreamPut32(word, band.chunkCrc);
            pngStreamAppend(band.chunk, word, 4);
            emit(band.chunk.data(), band.chunk.size());
        }
        // clear would keep the memory; swapping with an empty buffer frees it as soon as the band
        // is out.
        PngStreamBuffer().swap(band.chunk);
    };
    {
        std::vector<std::uint8_t> head;
        pngStreamAppend(head, kPngStreamSignature, 8);
        std::uint8_t ihdr[13] = {};
        pngStreamPut32(ihdr, static_cast<std::uint32_t>(width));
        pngStreamPut32(ihdr + 4, static_cast<std::uint32_t>(height));
        ihdr[8] = 8;              // bits per channel
        ihdr[9] = opaque ? 2 : 6; // RGB or RGBA
        pngStreamAppendChunk(head, "IHDR", ihdr, sizeof ihdr);
        // The pixels are sRGB, the app's working space: said so, so that other programs show
        // them as the app does (rendering intent 0, perceptual).
        const std::uint8_t intent = 0;
        pngStreamAppendChunk(head, "sRGB", &intent, 1);
        emit(head.data(), head.size());
    }
    ImageUtils::parallelRows(
        job.bandCount,
        [&](int first, int end) {
            for (int b = first; b < end; ++b) {
                job.runBand(b);
                std::lock_guard lock(emitMutex);
                bandDone[static_cast<std::size_t>(b)] = 1;
                // Whoever finishes the band that was holding things up also sends the finished
                // ones behind it: with four bands, if 1 and 2 are done before 0, the thread that
                // ran 0 sends all three. Stopping short of the last band leaves it for after the
                // parallel part.
                while (nextToEmit + 1 < job.bands.size() && bandDone[nextToEmit])
                    emitBand(nextToEmit++);
            }
        },
        1);

    uLong adler = 1;
    for (const PngStreamBand& band : job.bands) {
        if (band.failed) bandFailed = true;
        // Joins the checksums of neighbouring pieces from their values and the second one's length
        // alone, so the bands must be taken in file order.
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
    }
    if (bandFailed) return "PNG: the compressor failed";
    std::lock_guard lock(emitMutex);
    while (nextToEmit + 1 < job.bands.size())
        emitBand(nextToEmit++);
    // The stream's checksum closes the last band's chunk.
    PngStreamBand& last = job.bands.back();
    std::uint8_t tail[4];
    pngStreamPut32(tail, static_cast<std::uint32_t>(adler));
    pngStreamAppend(last.chunk, tail, 4);
    // The CRC continues over the appended bytes instead of starting over. emitBand takes the
    // length from the chunk's size, so the tail must go in first.
    last.chunkCrc = static_cast<std::uint32_t>(crc32(last.chunkCrc, tail, 4));
    emitBand(job.bands.size() - 1);
    std::vector<std::uint8_t> end;
    pngStreamAppendChunk(end, "IEND", nullptr, 0);
    emit(end.data(), end.size());
    if (bandFailed) return "PNG: the compressor failed";
    if (sinkRefused) return "PNG: the bytes could not be stored";
    return {};
}

// Collects the pieces in memory. On an error the bytes are cleared, so the caller is not handed
// the first part of a file.
EncodeResult PngStream::encode(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                               bool opaque, const PngOptions& options) {
    EncodeResult result;
    auto& out = result.bytes;
    // Room for the file at its worst (stored blocks) up front: pages never touched cost nothing.
    if (pixels && width > 0 && height > 0)
        out.reserve((std::size_t(width) * (opaque ? 3 : 4) + 1) * std::size_t(height) * 1001 / 1000 +
                    64 * 1024);
    result.error =
        encode(pixels, width, height, stride, opaque, options, [&out](const std::uint8_t* d, std::size_t n) {
            pngStreamAppend(out, d, n);
            return true;
        });
    if (!result.error.empty()) out.clear();
    return result;
}

// Takes non-interlaced 8-bit RGB and RGBA only; null covers both a damaged file and a sound one of
// another kind, such as a palette picture.
ImagePtr PngStream::decodePlain(const std::uint8_t* data, std::size_t size, double scale) {
    if (!data || size < 8 + 25 || std::memcmp(data, kPngStreamSignature, 8) != 0) return nullptr;
    std::size_t pos = 8;
    std::uint32_t width = 0, height = 0;
    int colorType = -1;
    bool ended = false, idatDone = false;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> parts;
    while (pos + 12 <= size) {
        const std::uint32_t length = pngStreamGet32(data + pos);
        // The loop condition keeps pos + 12 within size, so the subtraction cannot wrap below
        // zero.
        if (length > 0x7FFFFFFFu || size - pos - 12 < length) return nullptr;
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        const std::uint32_t crc = pngStreamGet32(body + length);
        if (libdeflate_crc32(0, type, std::size_t(length) + 4) != crc) return nullptr;
        const bool first = pos == 8;
        pos += std::size_t(length) + 12;
        // IHDR must be the first chunk and may not come again; one comparison checks both.
        if (first != (std::memcmp(type, "IHDR", 4) == 0)) return nullptr;
        if (first) {
            if (length != 13) return nullptr;
            width = pngStreamGet32(body);
            height = pngStreamGet32(body + 4);
            colorType = body[9];
            if (body[8] != 8 || (colorType != 2 && colorType != 6) || body[10] != 0 || body[11] != 0 ||
                body[12] != 0)
                return nullptr;
            // Checked before the pixel buffers are allocated, so a header's claim alone cannot ask
            // for more than kMaxPixels.
            if (width == 0 || height == 0 || width > 32767 || height > 32767 ||
                std::int64_t(width) * height > ImageCodec::kMaxPixels)
                return nullptr;
            continue;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatDone) return nullptr; // split image data: left to the general reader
            parts.emplace_back(body, length);
            continue;
        }
        if (!parts.empty()) idatDone = true;
        if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        // Transparency for RGB and critical chunks we do not know go to the general reader;
        // a suggested palette and the other ancillary chunks change no pixel.
        if (std::memcmp(type, "tRNS", 4) == 0) return nullptr;
        // Bit 0x20 is the lower-case bit of the first letter and marks a chunk as ancillary: gAMA
        // has it and is passed over, while an unknown ABCD ends the read.
        if (!(type[0] & 0x20) && std::memcmp(type, "PLTE", 4) != 0) return nullptr;
    }
    if (!ended || parts.empty()) return nullptr;

    const int bpp = colorType == 6 ? 4 : 3;
    const std::size_t rowBytes = std::size_t(width) * bpp;
    PngStreamBuffer filtered((rowBytes + 1) * height); // inflated into in full, or not used
    std::vector<std::uint8_t> joined;
    const std::uint8_t* stream = parts.front().first;
    std::size_t streamSize = parts.front().second;
    // libdeflate wants the whole stream in one buffer; a single IDAT is used where it lies, and
    // only several are joined.
    if (parts.size() > 1) {
        std::size_t total = 0;
        for (auto& p : parts)
            total += p.second;
        joined.reserve(total);
        for (auto& p : parts)
            pngStreamAppend(joined, p.first, p.second);
        stream = joined.data();
        streamSize = joined.size();
    }
    std::unique_ptr<libdeflate_decompressor, LibdeflateDecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return nullptr;
    // The whole stream must inflate to exactly the image's filtered rows, with its checksum.
    if (libdeflate_zlib_decompress(inflater.get(), stream, streamSize, filtered.data(), filtered.size(),
                                   nullptr) != LIBDEFLATE_SUCCESS)
        return nullptr;
    joined = {};

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    auto pixels = Image::allocatePixels(w, h);
    std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* prev = zeros.data();
    // One thread, top to bottom: a row needs the finished row above it, which prev points to
    // inside the same buffer. The first row uses zeros.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = filtered.data() + std::size_t(y) * (rowBytes + 1);
        if (pngStreamUnfilterRow(row[0], row + 1, prev, rowBytes, bpp) != 0) return nullptr;
        prev = row + 1;
    }
    // Unfiltered rows to BGRA, premultiplied; rows are independent now.
    const bool alpha = colorType == 6;
    std::uint8_t* dst = pixels.get();
    const std::uint8_t* rows = filtered.data();
    ImageUtils::parallelRows(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* s = rows + std::size_t(y) * (rowBytes + 1) + 1;
                auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * w * 4);
                if (!alpha) {
                    // On a little-endian machine the word 0xAARRGGBB lies in memory as B, G, R, A,
                    // the byte order the image helpers work in.
                    for (int x = 0; x < w; ++x, s += 3)
                        d[x] = 0xFF000000u | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
                } else {
                    for (int x = 0; x < w; ++x, s += 4)
                        d[x] = (std::uint32_t(s[3]) << 24) | (std::uint32_t(s[0]) << 16) |
                               (std::uint32_t(s[1]) << 8) | s[2];
                    ImageUtils::premultiplyInPlace(dst + std::size_t(y) * w * 4, std::size_t(w));
                }
            }
        },
        // Bands of at least 256 K pixels: a thumbnail is not worth waking other threads for.
        std::max(64, (1 << 18) / w));
    return Image::adopt(w, h, std::move(pixels), scale);
}

} // namespace platform::graphics
