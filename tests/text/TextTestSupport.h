#pragma once
// What the text tests share: the app's shipped fonts registered once, scripted random
// sources, and a log capture.

#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace text_test {

inline void registerShippedFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto report = platform::graphics::Font::registerFontsInFolder(
            (std::filesystem::path(TINTORA_RESOURCES_DIR) / "Fonts").string());
        ASSERT_TRUE(report.ok());
    });
}

// The 32-bit value that makes randomIntegerFrom(a, b) answer a + offset.
inline std::uint32_t pick(std::uint32_t offset) {
    return offset;
}
// The 32-bit value that makes randomFloatFrom(a, b) answer a + (b - a) * fraction.
inline std::uint32_t fraction(double f) {
    return static_cast<std::uint32_t>(f * 4294967296.0);
}

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        platform::foundation::log::setSink(
            [this](platform::foundation::log::Level level, const std::string& line) {
                if (level >= platform::foundation::log::Level::Warning) lines.push_back(line);
            });
    }
    ~LogCapture() { platform::foundation::log::setSink({}); }
    bool contains(const std::string& needle) const {
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
};

} // namespace text_test
