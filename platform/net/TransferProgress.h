#pragma once
// Bytes moved in one direction of a transfer.

#include <cstdint>

namespace platform::net {

struct TransferProgress {
    std::int64_t completed = 0;
    std::int64_t expected = -1; // -1 while unknown

    // 0...1; 0 while the total is unknown.
    double fraction() const {
        if (expected <= 0) return expected == 0 && completed == 0 ? 1.0 : 0.0;
        double f = static_cast<double>(completed) / static_cast<double>(expected);
        return f > 1.0 ? 1.0 : f;
    }
};

} // namespace platform::net
