#pragma once
// Hostile property lists built in memory, for the readers' tests.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform_test {

// A binary property list of `levels` + 1 objects: an integer, then arrays that each name the
// one below twice (a shared reference, not a cycle), the last one the root. Read naively it
// builds 2^levels integers.
inline platform::foundation::Data sharedReferenceChain(int levels) {
    using platform::foundation::Data;
    constexpr std::string_view magic = "bplist00";
    Data d(magic.begin(), magic.end());
    std::vector<std::uint16_t> offsets;
    offsets.push_back(static_cast<std::uint16_t>(d.size()));
    d.insert(d.end(), {0x10, 0x01}); // the integer 1
    for (int i = 1; i <= levels; ++i) {
        offsets.push_back(static_cast<std::uint16_t>(d.size()));
        const auto below = static_cast<std::uint8_t>(i - 1);
        d.insert(d.end(), {0xA2, below, below});
    }
    const auto table = static_cast<std::uint64_t>(d.size());
    for (auto offset : offsets)
        d.insert(d.end(), {static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset)});
    const std::uint64_t count = offsets.size(), top = count - 1;
    d.insert(d.end(), {0, 0, 0, 0, 0, 0, 2, 1}); // two-byte offsets, one-byte references
    for (std::uint64_t field : {count, top, table})
        for (int shift = 56; shift >= 0; shift -= 8)
            d.push_back(static_cast<std::uint8_t>(field >> shift));
    return d;
}

} // namespace platform_test
