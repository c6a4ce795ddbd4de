// The run-length deflate coder against zlib's inflater: parts made independently and
// joined must inflate to exactly the input, whatever the data makes of the blocks (stored
// for noise, fixed codes for tiny inputs, own codes otherwise) and wherever runs meet block
// and part boundaries.

#include "platform/graphics/RunLengthDeflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using platform::graphics::RunLengthDeflater;

namespace {

std::vector<std::uint8_t> rldJoinedParts(const std::vector<std::uint8_t>& data, std::size_t parts) {
    std::vector<std::uint8_t> out;
    const std::size_t per = std::max<std::size_t>(1, (data.size() + parts - 1) / parts);
    std::size_t i = 0;
    do {
        const std::size_t n = std::min(per, data.size() - i);
        const std::size_t at = out.size();
        out.resize(at + RunLengthDeflater::bound(n));
        out.resize(
            at + RunLengthDeflater::compressPart(data.data() + i, n, i + n == data.size(), out.data() + at));
        i += n;
    } while (i < data.size());
    return out;
}

// Inflates a raw deflate stream; the stream must end exactly at its final block.
bool rldInflate(const std::vector<std::uint8_t>& stream, std::size_t expected,
                std::vector<std::uint8_t>& out) {
    out.assign(expected + 64, 0);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<std::uint8_t*>(stream.data());
    zs.avail_in = static_cast<uInt>(stream.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return ok;
}

struct RldCase {
    std::string name;
    std::vector<std::uint8_t> data;
};

std::vector<RldCase> rldCases() {
    std::mt19937 rng(4);
    std::vector<RldCase> cases;
    auto make = [&](const std::string& name, std::size_t n, auto byteAt) {
        RldCase c{name, std::vector<std::uint8_t>(n)};
        for (std::size_t i = 0; i < n; ++i)
            c.data[i] = static_cast<std::uint8_t>(byteAt(i));
        cases.push_back(std::move(c));
    };
    make("empty", 0, [](std::size_t) { return 0; });
    make("one byte", 1, [](std::size_t) { return 200; });
    make("three equal bytes", 3, [](std::size_t) { return 7; });
    make("noise", 140000, [&](std::size_t) { return rng(); });
    make("one long run", 100000, [](std::size_t) { return 0; });
    // Runs of every length around the match limits, crossing the block size.
    make("runs of 1 to 600", 3 * RunLengthDeflater::kBlockSymbols, [](std::size_t i) {
        std::size_t start = 0, len = 1, value = 0;
        while (start + len <= i) {
            start += len;
            len = len % 600 + 1;
            ++value;
        }
        return value % 3;
    });
    make("filtered photo rows", 250000, [&](std::size_t i) {
        return static_cast<int>(std::lround(6 * std::sin(i * 0.003))) + static_cast<int>(rng() % 5) - 2;
    });
    make("sparse", 90000, [&](std::size_t) { return rng() % 11 == 0 ? static_cast<int>(rng() % 256) : 0; });
    return cases;
}

} // namespace

TEST(RunLengthDeflater, JoinedPartsInflateToTheInputWithinTheBound) {
    for (const auto& c : rldCases())
        for (std::size_t parts : {1, 2, 5}) {
            SCOPED_TRACE(c.name + ", " + std::to_string(parts) + " parts");
            const auto stream = rldJoinedParts(c.data, parts);
            std::vector<std::uint8_t> back;
            ASSERT_TRUE(rldInflate(stream, c.data.size(), back));
            EXPECT_EQ(back, c.data);
            EXPECT_LE(stream.size(), RunLengthDeflater::bound(c.data.size()) * parts);
        }
}

// The files must stay as small as zlib makes them with the same kind of matching.
TEST(RunLengthDeflater, NoLargerThanZlibsRunLengthStrategy) {
    for (const auto& c : rldCases()) {
        SCOPED_TRACE(c.name);
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_RLE), Z_OK);
        std::vector<std::uint8_t> theirs(deflateBound(&zs, c.data.size()) + 16);
        zs.next_in = const_cast<std::uint8_t*>(c.data.data());
        zs.avail_in = static_cast<uInt>(c.data.size());
        zs.next_out = theirs.data();
        zs.avail_out = static_cast<uInt>(theirs.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        const std::size_t zlibSize = zs.total_out;
        deflateEnd(&zs);
        EXPECT_LE(rldJoinedParts(c.data, 1).size(), zlibSize + zlibSize / 50 + 8);
    }
}
