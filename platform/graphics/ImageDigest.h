#pragma once
// A 128-bit fingerprint of an image's content (pixel size, scale, orientation and every
// pixel), for telling cheaply whether two images hold the same picture: equal images always
// give equal digests, different ones differ but for a chance too small to matter. Not a
// cryptographic hash. The rows are hashed on the global pool; the digest does not depend on
// the thread count.

#include "platform/graphics/Image.h"

#include <cstdint>

namespace platform::graphics {

struct ImageDigest {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const ImageDigest&) const = default;

    // The digest of `image`; all zero for none.
    static ImageDigest of(const ImagePtr& image);
};

} // namespace platform::graphics
