#pragma once
// A source of uniformly distributed 32-bit values. Code that draws at random takes one (the
// system source by default), so tests can pass a seeded source (repeatable streams) or a
// scripted one (exact values, to reach each branch on purpose).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::foundation {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next value, uniform over [0, 2^32).
    virtual std::uint32_t next32() = 0;

    // The system's cryptographic source (glibc's arc4random): one shared instance.
    static std::shared_ptr<RandomSource> system();
    // A repeatable stream for `seed` (the same seed gives the same values on every machine).
    static std::shared_ptr<RandomSource> seeded(std::uint64_t seed);
    // Returns `values` in order and then starts again from the first; an empty list gives 0s.
    static std::shared_ptr<RandomSource> scripted(std::vector<std::uint32_t> values);
};

using RandomSourcePtr = std::shared_ptr<RandomSource>;

} // namespace platform::foundation
