#pragma once
// Shared by the media tests: fixture paths, a main run loop on the virtual clock, and a
// colour check for decoded pictures.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace media_test {

inline std::string fixture(const std::string& name) {
    return std::string(MEDIA_FIXTURES_DIR) + "/" + name;
}
inline std::string launchVideo(const std::string& name) {
    return std::string(TINTORA_RESOURCES_DIR) + "/Videos/" + name;
}

struct MainLoopTest : ::testing::Test {
    platform::foundation::RunLoop& loop = platform::foundation::RunLoop::main();
    void SetUp() override {
        loop.reset();
        loop.useVirtualClock(0);
    }
    void TearDown() override {
        platform::foundation::dispatch::settle();
        loop.reset();
    }
    static void settle() { platform::foundation::dispatch::settle(); }
};

// The fixture clip is red for its first half and blue for the second; compression moves
// the colours a little, so channels are compared with a tolerance.
enum class Tint { Red, Blue, Green, White };
inline bool looksLike(const platform::graphics::Image& image, int x, int y, Tint tint) {
    const std::uint8_t* p = image.pixelAt(x, y); // B, G, R, A
    auto near = [](int v, int want) { return std::abs(v - want) <= 48; };
    if (p[3] != 255) return false;
    switch (tint) {
    case Tint::Red:
        return near(p[2], 255) && near(p[1], 0) && near(p[0], 0);
    case Tint::Blue:
        return near(p[2], 0) && near(p[1], 0) && near(p[0], 255);
    case Tint::Green:
        return near(p[2], 0) && near(p[1], 128) && near(p[0], 0);
    case Tint::White:
        return near(p[2], 255) && near(p[1], 255) && near(p[0], 255);
    }
    return false;
}

} // namespace media_test
