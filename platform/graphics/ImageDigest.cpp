/*
 * Reduces an image to a 128-bit value in two levels. Each row is hashed on its own, with its index
 * as the seed, into its own slot of a shared vector. A final DigestLanes then takes width, height,
 * scale and EXIF orientation, followed by the row digests in order. Rows write only their own slot
 * and the second level starts after parallelRows returns, so the way rows are split between
 * threads has no effect on the result.
 */
#include "platform/graphics/ImageDigest.h"

#include "platform/graphics/ImageUtils.h"

#include <bit>
#include <cstring>
#include <vector>

namespace platform::graphics {

namespace {

constexpr std::uint64_t kDigestP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kDigestP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kDigestP3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kDigestP4 = 0x85EBCA77C2B2AE63ull;

std::uint64_t digestRotl(std::uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}

// Copies through memcpy because p need not be aligned for a 64-bit read. Bytes are taken in the
// machine's own order, so digests can be compared only between machines of the same endianness.
std::uint64_t digestLoad(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t digestRound(std::uint64_t acc, std::uint64_t input) {
    return digestRotl(acc + input * kDigestP2, 31) * kDigestP1;
}

std::uint64_t digestAvalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= kDigestP2;
    h ^= h >> 29;
    h *= kDigestP3;
    h ^= h >> 32;
    return h;
}

// Four independent lanes over 32-byte stripes, folded into two 64-bit halves.
struct DigestLanes {
    std::uint64_t v[4];
    explicit DigestLanes(std::uint64_t seed)
        : v{seed + kDigestP1 + kDigestP2, seed + kDigestP2, seed, seed - kDigestP1} {}

    // A row 10 pixels wide is 40 bytes: one full stripe, then 8 bytes padded with 24 zeros.
    void consume(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32)
            for (int k = 0; k < 4; ++k)
                v[k] = digestRound(v[k], digestLoad(p + i + 8 * k));
        // The tail, zero-padded to a stripe, with its length mixed in below.
        if (i < n) {
            std::uint8_t tail[32] = {};
            std::memcpy(tail, p + i, n - i);
            for (int k = 0; k < 4; ++k)
                v[k] = digestRound(v[k], digestLoad(tail + 8 * k));
        }
        // Without the length, data ending in zeros would hash like shorter data padded with zeros
        // up to the same stripe.
        v[0] = digestRound(v[0], n);
    }

    ImageDigest fold() const {
        ImageDigest d;
        d.high = digestAvalanche(digestRotl(v[0], 1) + digestRotl(v[1], 7) + digestRotl(v[2], 12) +
                                 digestRotl(v[3], 18));
        d.low = digestAvalanche((v[0] * kDigestP4) ^ digestRotl(v[1] * kDigestP3, 23) ^
                                digestRotl(v[2] * kDigestP1, 41) ^ digestRotl(v[3] * kDigestP2, 53));
        return d;
    }
};

} // namespace

ImageDigest ImageDigest::of(const ImagePtr& image) {
    if (!image) return {};
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    // Each row on its own, then the rows' digests in order: the same whatever the banding.
    std::vector<ImageDigest> rows(static_cast<std::size_t>(h));
    ImageUtils::parallelRows(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                // Seeding with the row index makes equal rows at different heights give different
                // digests.
                DigestLanes lanes(static_cast<std::uint64_t>(y));
                lanes.consume(image->data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
                rows[static_cast<std::size_t>(y)] = lanes.fold();
            }
        },
        64);
    DigestLanes whole(0x5A17ull);
    const std::uint64_t header[4] = {static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                                     std::bit_cast<std::uint64_t>(image->scale()),
                                     static_cast<std::uint64_t>(exifValue(image->orientation()))};
    whole.consume(reinterpret_cast<const std::uint8_t*>(header), sizeof header);
    whole.consume(reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size() * sizeof(ImageDigest));
    return whole.fold();
}

} // namespace platform::graphics
