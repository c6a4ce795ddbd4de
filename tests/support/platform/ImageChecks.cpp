/*
 * Walks the pixels directly, either stopping at the first that differs from the top-left one or
 * gathering packed colours in a set.
 */
#include "tests/support/platform/ImageChecks.h"

#include <cstdint>
#include <set>

namespace platform_test {

bool isNonBlank(const platform::graphics::ImagePtr& img) {
    if (!img || img->pixelWidth() == 0) return false;
    const std::uint8_t* first = img->pixelAt(0, 0);
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x) {
            const std::uint8_t* p = img->pixelAt(x, y);
            // Alpha is compared too, so a difference in opacity alone counts as not blank.
            for (int c = 0; c < 4; ++c)
                if (p[c] != first[c]) return true;
        }
    return false;
}

// The image must not be null, and sampleStep must be positive for the loops to advance.
int distinctColours(const platform::graphics::ImagePtr& img, int sampleStep) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < img->pixelHeight(); y += sampleStep)
        for (int x = 0; x < img->pixelWidth(); x += sampleStep) {
            const std::uint8_t* p = img->pixelAt(x, y);
            seen.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    return int(seen.size());
}

} // namespace platform_test
