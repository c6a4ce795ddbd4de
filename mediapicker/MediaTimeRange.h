#pragma once
// A media time (a rational value in a timescale, with flags and an epoch) and a range of
// two of them, laid out as the platform's media time types are.

#include <cstdint>

namespace mediapicker {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;
    bool operator==(const MediaTime&) const = default;
};

struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
    bool operator==(const MediaTimeRange&) const = default;
};

} // namespace mediapicker
