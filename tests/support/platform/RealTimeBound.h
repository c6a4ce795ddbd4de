// Real-time bounds for tests that wait on other threads, servers or processes. They only stop
// a broken test from hanging; a sanitized build runs several times slower, so there they stretch
// while the ordinary build keeps its own.

#pragma once

#include <chrono>

namespace platform_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizedSlowdown = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kSanitizedSlowdown = 6;
#else
inline constexpr int kSanitizedSlowdown = 1;
#endif
#else
inline constexpr int kSanitizedSlowdown = 1;
#endif

// `seconds` in the ordinary build, stretched in a sanitized one.
inline std::chrono::steady_clock::duration realTimeBound(int seconds) {
    return std::chrono::seconds(seconds * kSanitizedSlowdown);
}

} // namespace platform_test
