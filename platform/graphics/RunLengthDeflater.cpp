#include "platform/graphics/RunLengthDeflater.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform::graphics {

namespace {

constexpr int kRldLitLenSymbols = 286;
constexpr int kRldDistSymbols = 30;
constexpr int kRldMaxCodeBits = 15;
constexpr int kRldMaxCodeLengthBits = 7;
constexpr int kRldMaxMatch = 258;

constexpr std::uint16_t kRldLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kRldLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kRldCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// For each match length 3…258: its length code (0…28 for symbols 257…285).
struct RldLengthTable {
    std::array<std::uint8_t, kRldMaxMatch + 1> code{};
    RldLengthTable() {
        for (int c = 0; c < 29; ++c)
            for (int len = kRldLengthBase[c];
                 len < kRldLengthBase[c] + (1 << kRldLengthExtra[c]) && len <= kRldMaxMatch; ++len)
                code[static_cast<std::size_t>(len)] = static_cast<std::uint8_t>(c);
    }
};

const RldLengthTable& rldLengths() {
    static const RldLengthTable table;
    return table;
}

// Code lengths of at most `maxBits` for the `n` symbols' frequencies (0 for unused symbols).
// A single used symbol is paired with a second so that the code is complete.
void rldBuildLengths(const std::uint32_t* freq, int n, int maxBits, std::uint8_t* lens) {
    std::fill(lens, lens + n, std::uint8_t(0));
    std::array<int, kRldLitLenSymbols> sorted{};
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (freq[i]) sorted[static_cast<std::size_t>(m++)] = i;
    if (m == 0) return;
    if (m == 1) {
        lens[sorted[0]] = 1;
        lens[sorted[0] == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(sorted.begin(), sorted.begin() + m,
              [freq](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });
    // Huffman's construction with two queues: the sorted leaves and the internal nodes, which
    // are made in order of weight. Every parent comes after its children.
    std::array<std::uint64_t, 2 * kRldLitLenSymbols> weight{};
    std::array<int, 2 * kRldLitLenSymbols> parent{};
    for (int i = 0; i < m; ++i)
        weight[static_cast<std::size_t>(i)] = freq[sorted[static_cast<std::size_t>(i)]];
    int leaf = 0, inner = m, next = m;
    auto takeSmallest = [&]() {
        if (leaf < m && (inner >= next ||
                         weight[static_cast<std::size_t>(leaf)] <= weight[static_cast<std::size_t>(inner)]))
            return leaf++;
        return inner++;
    };
    for (int k = 0; k < m - 1; ++k, ++next) {
        const int a = takeSmallest(), b = takeSmallest();
        weight[static_cast<std::size_t>(next)] =
            weight[static_cast<std::size_t>(a)] + weight[static_cast<std::size_t>(b)];
        parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(b)] = next;
    }
    std::array<int, 2 * kRldLitLenSymbols> depth{};
    const int root = next - 1;
    depth[static_cast<std::size_t>(root)] = 0;
    std::array<int, 2 * kRldLitLenSymbols> count{};
    for (int i = root - 1; i >= 0; --i) {
        depth[static_cast<std::size_t>(i)] =
            depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])] + 1;
        if (i < m) ++count[static_cast<std::size_t>(depth[static_cast<std::size_t>(i)])];
    }
    // Lengths above the limit are clamped, then the code is made whole again by moving leaves
    // down from shorter lengths (the depth counts keep the number of leaves).
    for (int i = maxBits + 1; i < 2 * kRldLitLenSymbols; ++i) {
        count[static_cast<std::size_t>(maxBits)] += count[static_cast<std::size_t>(i)];
        count[static_cast<std::size_t>(i)] = 0;
    }
    std::uint64_t total = 0;
    for (int i = 1; i <= maxBits; ++i)
        total += std::uint64_t(count[static_cast<std::size_t>(i)]) << (maxBits - i);
    while (total > (std::uint64_t(1) << maxBits)) {
        --count[static_cast<std::size_t>(maxBits)];
        for (int i = maxBits - 1; i > 0; --i)
            if (count[static_cast<std::size_t>(i)]) {
                --count[static_cast<std::size_t>(i)];
                count[static_cast<std::size_t>(i + 1)] += 2;
                break;
            }
        --total;
    }
    // The rarest symbols get the longest codes.
    int s = 0;
    for (int len = maxBits; len >= 1; --len)
        for (int k = 0; k < count[static_cast<std::size_t>(len)]; ++k)
            lens[sorted[static_cast<std::size_t>(s++)]] = static_cast<std::uint8_t>(len);
}

// Canonical codes, bit-reversed as deflate sends them.
void rldBuildCodes(const std::uint8_t* lens, int n, std::uint16_t* codes) {
    std::array<int, kRldMaxCodeBits + 2> blCount{}, nextCode{};
    for (int i = 0; i < n; ++i)
        ++blCount[lens[i]];
    blCount[0] = 0;
    int code = 0;
    for (int bits = 1; bits <= kRldMaxCodeBits; ++bits) {
        code = (code + blCount[static_cast<std::size_t>(bits - 1)]) << 1;
        nextCode[static_cast<std::size_t>(bits)] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int len = lens[i];
        if (!len) {
            codes[i] = 0;
            continue;
        }
        unsigned c = static_cast<unsigned>(nextCode[static_cast<std::size_t>(len)]++), r = 0;
        for (int b = 0; b < len; ++b, c >>= 1)
            r = (r << 1) | (c & 1);
        codes[i] = static_cast<std::uint16_t>(r);
    }
}

// An LSB-first bit writer into memory reserved ahead.
struct RldBits {
    std::uint8_t* p;
    std::uint64_t buf = 0;
    int n = 0;
    void put(std::uint32_t bits, int count) {
        buf |= std::uint64_t(bits) << n;
        n += count;
        if (n >= 32) {
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>(buf >> (8 * i));
            p += 4;
            buf >>= 32;
            n -= 32;
        }
    }
    // Pads with zero bits to the next byte boundary and writes out every whole byte.
    void align() {
        n = (n + 7) & ~7;
        while (n > 0) {
            *p++ = static_cast<std::uint8_t>(buf);
            buf >>= 8;
            n -= 8;
        }
        buf = 0;
        n = 0;
    }
};

struct RldCodeLengthSymbol {
    std::uint8_t symbol, extra;
};

// The run-length coded code lengths of a dynamic block's header.
int rldCodeLengthSymbols(const std::uint8_t* all, int total, RldCodeLengthSymbol* out) {
    int k = 0;
    for (int i = 0; i < total;) {
        const std::uint8_t cur = all[i];
        int run = 1;
        while (i + run < total && all[i + run] == cur)
            ++run;
        i += run;
        if (cur == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                out[k++] = {18, static_cast<std::uint8_t>(r - 11)};
                run -= r;
            }
            if (run >= 3) {
                out[k++] = {17, static_cast<std::uint8_t>(run - 3)};
                run = 0;
            }
            for (; run > 0; --run)
                out[k++] = {0, 0};
        } else {
            out[k++] = {cur, 0};
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                out[k++] = {16, static_cast<std::uint8_t>(r - 3)};
                run -= r;
            }
            for (; run > 0; --run)
                out[k++] = {cur, 0};
        }
    }
    return k;
}

constexpr int rldCodeLengthExtraBits(int symbol) {
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

// One block's tokens: a byte below 256, or 256 + a match length at distance 1.
struct RldBlock {
    const std::uint16_t* tokens;
    std::size_t tokenCount;
    const std::uint8_t* source; // the bytes the tokens stand for, for a stored block
    std::size_t sourceBytes;
    std::array<std::uint32_t, kRldLitLenSymbols> litFreq{};
    std::uint32_t matches = 0;
};

// Writes the block's tokens and its end code. Each token's whole bit pattern (code, extra
// bits, distance code) is looked up once per block: at most 15 + 5 + 15 bits, but a block's
// distance code is one bit (dynamic) or five (fixed, with literal/length codes of at most 9).
void rldEmitSymbols(RldBits& bits, const RldBlock& block, const std::uint8_t* lens,
                    const std::uint16_t* codes, std::uint32_t distCode, int distBits) {
    const auto& table = rldLengths();
    std::array<std::uint64_t, 256 + kRldMaxMatch + 1> pattern{};
    for (unsigned b = 0; b < 256; ++b)
        pattern[b] = codes[b] | (std::uint64_t(lens[b]) << 32);
    if (block.matches)
        for (unsigned len = 3; len <= kRldMaxMatch; ++len) {
            const unsigned c = table.code[len], sym = 257 + c;
            if (!lens[sym]) continue;
            std::uint64_t value = codes[sym];
            int count = lens[sym];
            value |= std::uint64_t(len - kRldLengthBase[c]) << count;
            count += kRldLengthExtra[c];
            value |= std::uint64_t(distCode) << count;
            count += distBits;
            pattern[256 + len] = value | (std::uint64_t(count) << 32);
        }
    for (std::size_t t = 0; t < block.tokenCount; ++t) {
        const std::uint64_t e = pattern[block.tokens[t]];
        bits.put(static_cast<std::uint32_t>(e), static_cast<int>(e >> 32));
    }
    bits.put(codes[256], lens[256]);
}

void rldEmitBlock(RldBits& bits, const RldBlock& block, bool final) {
    // Dynamic codes.
    std::array<std::uint8_t, kRldLitLenSymbols> lens{};
    rldBuildLengths(block.litFreq.data(), kRldLitLenSymbols, kRldMaxCodeBits, lens.data());
    std::uint32_t distFreq[kRldDistSymbols] = {};
    distFreq[0] = block.matches;
    std::uint8_t distLens[kRldDistSymbols] = {};
    rldBuildLengths(distFreq, kRldDistSymbols, kRldMaxCodeBits, distLens);
    if (!block.matches) distLens[0] = distLens[1] = 1; // a block without matches still has a distance code
    int hlit = kRldLitLenSymbols;
    while (hlit > 257 && !lens[static_cast<std::size_t>(hlit - 1)])
        --hlit;
    int hdist = kRldDistSymbols;
    while (hdist > 1 && !distLens[hdist - 1])
        --hdist;
    std::uint8_t all[kRldLitLenSymbols + kRldDistSymbols];
    std::memcpy(all, lens.data(), static_cast<std::size_t>(hlit));
    std::memcpy(all + hlit, distLens, static_cast<std::size_t>(hdist));
    RldCodeLengthSymbol clSymbols[kRldLitLenSymbols + kRldDistSymbols];
    const int clCount = rldCodeLengthSymbols(all, hlit + hdist, clSymbols);
    std::uint32_t clFreq[19] = {};
    for (int i = 0; i < clCount; ++i)
        ++clFreq[clSymbols[i].symbol];
    std::uint8_t clLens[19];
    rldBuildLengths(clFreq, 19, kRldMaxCodeLengthBits, clLens);
    int hclen = 19;
    while (hclen > 4 && !clLens[kRldCodeLengthOrder[hclen - 1]])
        --hclen;

    std::uint64_t dataBits = 0, fixedBits = 3;
    for (int s = 0; s < kRldLitLenSymbols; ++s) {
        const std::uint64_t f = block.litFreq[static_cast<std::size_t>(s)];
        if (!f) continue;
        const int extra = s >= 257 ? kRldLengthExtra[s - 257] : 0;
        dataBits += f * (lens[static_cast<std::size_t>(s)] + extra);
        fixedBits += f * ((s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8) + extra);
    }
    dataBits += std::uint64_t(block.matches) * distLens[0];
    fixedBits += std::uint64_t(block.matches) * 5;
    std::uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(hclen) + dataBits;
    for (int i = 0; i < clCount; ++i)
        dynamicBits += clLens[clSymbols[i].symbol] + rldCodeLengthExtraBits(clSymbols[i].symbol);
    // Stored blocks hold at most 65535 bytes each.
    const std::size_t storedChunks = std::max<std::size_t>(1, (block.sourceBytes + 65534) / 65535);
    const std::uint64_t storedBits =
        (3 + 7 + 32) * std::uint64_t(storedChunks) + 8 * std::uint64_t(block.sourceBytes);

    if (storedBits <= dynamicBits && storedBits <= fixedBits) {
        std::size_t done = 0;
        for (std::size_t k = 0; k < storedChunks; ++k) {
            const std::size_t size = std::min<std::size_t>(65535, block.sourceBytes - done);
            bits.put(final && k + 1 == storedChunks ? 1 : 0, 1);
            bits.put(0, 2);
            bits.align();
            const auto len = static_cast<std::uint16_t>(size);
            const std::uint8_t head[4] = {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                                          static_cast<std::uint8_t>(~len),
                                          static_cast<std::uint8_t>(~len >> 8)};
            std::memcpy(bits.p, head, 4);
            std::memcpy(bits.p + 4, block.source + done, size);
            bits.p += 4 + size;
            done += size;
        }
        return;
    }
    std::array<std::uint16_t, kRldLitLenSymbols> codes{};
    if (fixedBits < dynamicBits) {
        std::array<std::uint8_t, kRldLitLenSymbols> fixedLens{};
        for (int s = 0; s < kRldLitLenSymbols; ++s)
            fixedLens[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s < 144   ? 8
                                                                               : s < 256 ? 9
                                                                               : s < 280 ? 7
                                                                                         : 8);
        // The fixed literal/length code has 288 symbols; the two unused ones do not change the
        // codes of the others, but they count when the canonical codes are assigned.
        std::array<std::uint8_t, 288> full{};
        std::copy(fixedLens.begin(), fixedLens.end(), full.begin());
        full[286] = full[287] = 8;
        std::array<std::uint16_t, 288> fullCodes{};
        std::array<int, kRldMaxCodeBits + 2> blCount{}, nextCode{};
        for (auto l : full)
            ++blCount[l];
        int code = 0;
        for (int b = 1; b <= kRldMaxCodeBits; ++b) {
            code = (code + blCount[static_cast<std::size_t>(b - 1)]) << 1;
            nextCode[static_cast<std::size_t>(b)] = code;
        }
        for (std::size_t i = 0; i < full.size(); ++i) {
            unsigned c = static_cast<unsigned>(nextCode[full[i]]++), r = 0;
            for (int b = 0; b < full[i]; ++b, c >>= 1)
                r = (r << 1) | (c & 1);
            fullCodes[i] = static_cast<std::uint16_t>(r);
        }
        std::copy(fullCodes.begin(), fullCodes.begin() + kRldLitLenSymbols, codes.begin());
        bits.put(final ? 1 : 0, 1);
        bits.put(1, 2);
        rldEmitSymbols(bits, block, fixedLens.data(), codes.data(), 0, 5);
        return;
    }
    rldBuildCodes(lens.data(), kRldLitLenSymbols, codes.data());
    std::uint16_t distCodes[kRldDistSymbols];
    rldBuildCodes(distLens, kRldDistSymbols, distCodes);
    std::uint16_t clCodes[19];
    rldBuildCodes(clLens, 19, clCodes);
    bits.put(final ? 1 : 0, 1);
    bits.put(2, 2);
    bits.put(static_cast<std::uint32_t>(hlit - 257), 5);
    bits.put(static_cast<std::uint32_t>(hdist - 1), 5);
    bits.put(static_cast<std::uint32_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        bits.put(clLens[kRldCodeLengthOrder[i]], 3);
    for (int i = 0; i < clCount; ++i) {
        const int s = clSymbols[i].symbol;
        bits.put(clCodes[s], clLens[s]);
        if (const int extra = rldCodeLengthExtraBits(s)) bits.put(clSymbols[i].extra, extra);
    }
    rldEmitSymbols(bits, block, lens.data(), codes.data(), distCodes[0], distLens[0]);
}

} // namespace

std::size_t RunLengthDeflater::bound(std::size_t size) {
    // A block is never larger than stored: its bytes plus a header per 65535 bytes. Every
    // block but the last has kBlockSymbols symbols, so at least as many bytes. Then the
    // closing empty block and room for word writes.
    return size + (size / kBlockSymbols + size / 65535 + 2) * 8 + 32;
}

std::size_t RunLengthDeflater::compressPart(const std::uint8_t* data, std::size_t size, bool last,
                                            std::uint8_t* out) {
    RldBits bits{out};
    const auto& table = rldLengths();
    std::vector<std::uint16_t> tokens(std::min(size, kBlockSymbols) + 1);
    std::size_t i = 0;
    do {
        RldBlock block{};
        block.tokens = tokens.data();
        block.source = data + i;
        std::size_t t = 0;
        while (i < size && t < kBlockSymbols) {
            const std::uint8_t b = data[i];
            // A run of the byte before: a match at distance 1 of at least three bytes.
            if (i > 0 && b == data[i - 1] && i + 2 < size && data[i + 1] == b && data[i + 2] == b) {
                const std::size_t limit = std::min<std::size_t>(size - i, kRldMaxMatch);
                std::size_t run = 3;
                while (run < limit && data[i + run] == b)
                    ++run;
                tokens[t++] = static_cast<std::uint16_t>(256 + run);
                ++block.litFreq[257 + table.code[run]];
                ++block.matches;
                i += run;
            } else {
                tokens[t++] = b;
                ++block.litFreq[b];
                ++i;
            }
        }
        block.tokenCount = t;
        block.sourceBytes = static_cast<std::size_t>(data + i - block.source);
        block.litFreq[256] = 1;
        rldEmitBlock(bits, block, last && i == size);
    } while (i < size);
    if (!last) {
        // An empty stored block ends the part on a byte boundary, as a full flush does.
        bits.put(0, 3);
        bits.align();
        const std::uint8_t marker[4] = {0, 0, 0xFF, 0xFF};
        std::memcpy(bits.p, marker, 4);
        bits.p += 4;
    } else {
        bits.align();
    }
    return static_cast<std::size_t>(bits.p - out);
}

} // namespace platform::graphics
